/*
 * Follows the upgrade of a kind from purchase to completion, with the panel, the board item and
 * the stored progress checked against each other. At most one kind upgrades at a time: Running()
 * gives its id, or -1 when none does, and its end is stored as text. Time passing, gold bars or a
 * video bring that end nearer or past, and the level then rises on a following frame. Tests set up
 * a state through the fixture, open the panel, act, and advance the engine by hand. NoIncome()
 * comes before coin checks so that earnings cannot blur the sums.
 */
#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/MathUtil.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "shop/ShopFixture.h"

namespace pelvora {
namespace {

using testing::ShopFixture;

class KindUpgradeTest : public ShopFixture {
 protected:
  // The lists in this record are indexed by the level being reached: coin[1] and UpgradeTime[1]
  // belong to the step from level 0 to 1. UpgradeTime is in minutes, hence the factor 60 wherever
  // it meets seconds.
  const CommodityInfo& Balance(int id) { return balance().costUpgradeCommodity(id); }
};

// Bought in the panel, the upgrade runs on while the game is closed; after the restart it
// completes once, whether the board item alone watches it or the panel is open too.
TEST_F(KindUpgradeTest, AnUpgradeBoughtBeforeAQuitCompletesOnceAfterIt) {
  for (bool panelOpen : {false, true}) {
    SCOPED_TRACE(panelOpen ? "the panel is open when it ends" : "only the board item watches");
    // Both passes need the same beginning, so the store is emptied and the clock set back before a
    // new engine is made; otherwise the second pass would find the level gained in the first.
    store->DeleteAll();
    clock->Set(StartMoment());
    NewEngine();
    Start();
    NoIncome();
    SetCoins(1000);
    OpenKind(0);
    ASSERT_TRUE(Shown(Ui(KindPart("start"))));
    Tap(KindPart("start"));
    float price = Balance(0).coin[1];
    EXPECT_EQ(progress().coinFloat(), 1000 - price);
    EXPECT_EQ(Running(), 0);
    EXPECT_TRUE(progress().CommodityIsUpgrade());
    EXPECT_TRUE(Kind(0).isUpgrade) << "the board item is told at once";
    EXPECT_TRUE(Shown(Ui(KindPart("promote"))));
    EXPECT_FALSE(Shown(Ui(KindPart("start"))));

    controller().OnClose(nullptr);
    Restart();
    // Needed again after the restart, because the coins are compared with 1000 - price at the end.
    NoIncome();
    EXPECT_EQ(KindLevel(0), 0) << "not before its end";
    EXPECT_TRUE(Kind(0).isUpgrade);
    if (panelOpen) OpenKind(0);
    // One second more than the full duration, so the end is passed whatever little time the
    // restart took.
    engine->Advance(Balance(0).UpgradeTime[1] * 60 + 1);
    EXPECT_EQ(KindLevel(0), 1);
    EXPECT_EQ(Running(), -1);
    EXPECT_FALSE(progress().CommodityIsUpgrade());
    EXPECT_FALSE(Kind(0).isUpgrade);
    EXPECT_FALSE(kindPanel().isUpgrade);
    // Further frames give the board item and the panel a chance to complete the same upgrade a
    // second time.
    engine->Advance(5);
    EXPECT_EQ(KindLevel(0), 1) << "completed once";
    EXPECT_EQ(progress().coinFloat(), 1000 - price) << "charged once";
    if (panelOpen) {
      EXPECT_TRUE(Shown(Ui(KindPart("start")))) << "the next upgrade can start";
      EXPECT_EQ(TextAt(KindPart("rows/profit/now")), MathUtil::ReadLongNumber(Balance(0).profit[1]));
    }
  }
}

TEST_F(KindUpgradeTest, TheStartButtonFollowsTheCoinsAndANewRefreshAfterEveryCoinChange) {
  Start();
  NoIncome();
  float price = Balance(0).coin[1];
  SetCoins(price - 1);
  OpenKind(0);
  auto* start = Ui(KindPart("start"))->GetComponent<Button>();
  EXPECT_FALSE(start->interactable);
  Tap(KindPart("start"));
  EXPECT_EQ(Running(), -1);
  EXPECT_EQ(progress().coinFloat(), price - 1);
  // The panel stays open and is not touched: the coin change alone must enable the button. With
  // price - 1 before, this makes exactly the price, and buying then leaves 0.
  progress().UpdateCoin(1);
  EXPECT_TRUE(start->interactable) << "exactly the price is enough";
  kindPanel().OnUpgrade();
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(progress().coinFloat(), 0);
}

// One bar per started five minutes; while it runs never less than one, even once its end has
// passed (the price would otherwise be 0 or negative and a promotion would add bars).
TEST_F(KindUpgradeTest, TheGoldPriceIsOneBarPerStartedFiveMinutesAndNeverBelowOne) {
  struct Case {
    double seconds;
    int bars;
  };
  // 600 s is exactly two blocks of 300 and costs 2, while 612 s has started a third and costs 3.
  // 25 hours are 90,000 s, so 300 bars: there is no upper limit at a day.
  for (Case c : {Case{600, 2}, Case{612, 3}, Case{420, 2}, Case{300, 1}, Case{1, 1}, Case{0, 1}, Case{-3600, 1},
                 Case{25 * 3600, 300}}) {
    EXPECT_EQ(UpgradeCommodity::GoldPrice(c.seconds), c.bars) << c.seconds;
  }
}

TEST_F(KindUpgradeTest, PromotingTakesExactlyTheShownBarsAndCompletesOnTheNextFrame) {
  Start();
  NoIncome();
  KindAt(0, 2);
  // Ten minutes are two blocks of five, which gives the price of 2 bars checked below.
  Running(0, 10 * 60);
  OpenKind(0);
  EXPECT_EQ(kindPanel().needGold, 2);
  std::string shown = "2";
  shown += XLocalization::Get("完成");
  EXPECT_EQ(TextAt(KindPart("promote/price")), shown);
  SetGold(1);
  Tap(KindPart("promote"));
  EXPECT_EQ(progress().Gold(), 1) << "one bar short: nothing happens";
  EXPECT_EQ(KindLevel(0), 2);
  EXPECT_EQ(Running(), 0);
  SetGold(2);
  Tap(KindPart("promote"));
  // The tap takes the bars, but the level rises only when a frame runs.
  engine->Step(1.0 / 60);
  EXPECT_EQ(progress().Gold(), 0);
  EXPECT_EQ(KindLevel(0), 3);
  EXPECT_EQ(Running(), -1);
  // Pips count from 0, so pip2 stands for level 3.
  EXPECT_TRUE(Shown(Ui(KindPart("pips/pip2/lit/flash")))) << "the new level's pip flashes";
}

TEST_F(KindUpgradeTest, PromotingAnUpgradePastItsEndCostsOneBarAndNeverPaysBars) {
  Start();
  NoIncome();
  // Open with a long time left, then let the clock run past the end while the panel shows a
  // stale price: the click prices what is left now.
  Running(0, 30);
  OpenKind(0);
  SetGold(5);
  // Only the panel's own copy of the end is moved, to ten minutes ago. Divided by 300 that would
  // be -2 bars; the minimum of one makes it 5 - 1 = 4.
  kindPanel().UpgradeEndTime = engine->Now().AddSeconds(-600);
  kindPanel().OnPromote();
  EXPECT_EQ(progress().Gold(), 4);
  engine->Step(1.0 / 60);
  EXPECT_EQ(KindLevel(0), 1);
}

TEST_F(KindUpgradeTest, AVideoCutsThirtyMinutesAndTellsTheBoardAtOnce) {
  Start();
  NoIncome();
  KindAt(0, 3);
  Running(0, 60 * 60);
  OpenKind(0);
  Tap(KindPart("video"));
  ASSERT_EQ(ads.waiting.size(), 1u);
  EXPECT_FALSE(Ui(KindPart("video"))->GetComponent<Button>()->interactable) << "one video at a time";
  ads.Answer(true);
  double left = LocalDateTime::Parse(End(0))->SecondsSince(engine->Now());
  EXPECT_NEAR(left, 30 * 60, 1.5);
  // The board item keeps its own end time, so it has to be told of the cut; otherwise it would
  // still wait for the full hour.
  EXPECT_NEAR(Kind(0).UpgradeEndTime.SecondsSince(engine->Now()), 30 * 60, 1.5) << "the board item reads the new end";
  EXPECT_EQ(progress().A_WatchTime(), 0) << "this video is not counted";
  // The 30 minutes left are 1,800 s, or six blocks of 300, so the promotion price falls along with
  // the time.
  EXPECT_EQ(kindPanel().needGold, 6);

  // Given up: nothing changes. Not available: unmuted at once and the notice.
  Tap(KindPart("video"));
  ads.Answer(false);
  EXPECT_NEAR(LocalDateTime::Parse(End(0))->SecondsSince(engine->Now()), 30 * 60, 1.5);
  ads.ready = false;
  Tap(KindPart("video"));
  EXPECT_EQ(notices.back(), XLocalization::Get("视频加载失败。"));
  EXPECT_FALSE(SourceBase::instance->videoMute());

  // With 20 minutes left the cut ends it: it completes on the next frame, once.
  ads.ready = true;
  // Writing to the store does not inform anyone by itself; the event that follows makes the game
  // read the new end. Cutting 30 minutes from these 20 puts the end in the past.
  store->SetString(StoreKeys::CommodityEndUpgradeTime(0), engine->Now().AddSeconds(20 * 60).ToText());
  EventManager::TriggerEvent(Events::kUpdateUpgradeInfo);
  Tap(KindPart("video"));
  ads.Answer(true);
  engine->Step(1.0 / 60);
  EXPECT_EQ(KindLevel(0), 4);
  EXPECT_EQ(Running(), -1);
  // Gives the answer to the same video a second time, which must not count as another one watched.
  ads.Repeat(true);
  engine->Step(1.0 / 60);
  EXPECT_EQ(KindLevel(0), 4) << "a repeated answer cuts nothing more";
}

TEST_F(KindUpgradeTest, WhileAnotherKindUpgradesThisOneOffersNothingAndCannotStart) {
  Start();
  NoIncome();
  KindAt(1, 0);
  // Far more than the upgrade costs, so a refusal can only come from the other kind's running
  // upgrade.
  SetCoins(1e9f);
  Running(0, 3600);
  OpenKind(1);
  EXPECT_FALSE(Shown(Ui(KindPart("start"))));
  EXPECT_FALSE(Shown(Ui(KindPart("promote"))));
  EXPECT_FALSE(Shown(Ui(KindPart("video"))));
  EXPECT_EQ(TextAt(KindPart("rows/time/value")),
            NumberManager::formatDateTime(std::to_string(std::llround(Balance(1).UpgradeTime[1] * 60))));
  // Asked anyway (a stale button), the start is refused: the first upgrade is kept.
  kindPanel().OnUpgrade();
  EXPECT_EQ(Running(), 0);
  EXPECT_EQ(progress().coinFloat(), 1e9f);
  // A kind that was never started may have no end stored; "none" then stands in for it. The check
  // fails if kind 1 was given the end of kind 0.
  EXPECT_NE(End(1).empty() ? std::string("none") : End(1), End(0));
}

TEST_F(KindUpgradeTest, LevelFourCompletesToTheTopWhereNothingMoreCanBeBought) {
  Start();
  NoIncome();
  KindAt(0, 4);
  SetCoins(1e30f);
  // Two seconds are left and three pass below, so level 5 is reached while the panel is open and
  // must redraw itself.
  Running(0, 2);
  OpenKind(0);
  engine->Advance(3);
  EXPECT_EQ(KindLevel(0), 5);
  EXPECT_TRUE(Shown(Ui(KindPart("max"))));
  EXPECT_FALSE(Shown(Ui(KindPart("start"))));
  EXPECT_FALSE(Shown(Ui(KindPart("promote"))));
  // At the top there is no next level, so the next profit repeats the current one.
  EXPECT_EQ(TextAt(KindPart("rows/profit/next")), TextAt(KindPart("rows/profit/now")));
  EXPECT_EQ(TextAt(KindPart("rows/profit/now")), MathUtil::ReadLongNumber(Balance(0).profit[5]));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Shown(Ui(KindPart("pips/pip" + std::to_string(i) + "/lit")))) << i;
  // Level 6 is not for sale, even to a stale click.
  float coins = progress().coinFloat();
  kindPanel().OnUpgrade();
  EXPECT_EQ(Running(), -1);
  EXPECT_EQ(progress().coinFloat(), coins);
  EXPECT_EQ(KindLevel(0), 5);
}

// A running upgrade whose end is lost would complete at once for nothing: it runs its full
// duration again from the start, and the new end is stored.
TEST_F(KindUpgradeTest, AMissingOrUnreadableEndKeepsTheUpgradeRunning) {
  // Covers a missing key, plain words, and a text shaped like a date whose month, day and hour are
  // out of range. The empty string is not written at all, which leaves the key absent.
  for (const char* stored : {"", "soon", "2026-13-40 99:00:00"}) {
    SCOPED_TRACE(stored);
    store->DeleteAll();
    clock->Set(StartMoment());
    NewEngine();
    // The value is the id of the kind that is upgrading, so 0 marks kind 0 as running. It is set
    // before Start() so that the game meets the broken end while loading.
    store->SetInt(StoreKeys::kCommodityIsUpgrade, 0);
    if (*stored) store->SetString(StoreKeys::CommodityEndUpgradeTime(0), stored);
    // Must exist before Start(), or the error logged during loading would be missed.
    LogCapture log;
    Start();
    NoIncome();
    engine->Advance(2);
    EXPECT_EQ(KindLevel(0), 0);
    EXPECT_EQ(Running(), 0);
    bool logged = false;
    for (const LogLine& line : log.Lines()) {
      logged |= line.level == LogLevel::Error && line.text.find("is missing or not a date and time") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    auto end = LocalDateTime::Parse(End(0));
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->SecondsSince(StartMoment()), Balance(0).UpgradeTime[1] * 60, 1.5);
    // Two seconds have already passed, so the full duration from here goes beyond the new end.
    engine->Advance(Balance(0).UpgradeTime[1] * 60);
    EXPECT_EQ(KindLevel(0), 1);
  }
}

TEST_F(KindUpgradeTest, TheCountdownShowsHoursMinutesAndSecondsWithoutWholeDays) {
  struct Case {
    double seconds;
    const char* text;
  };
  // 25 hours and 3 minutes show as 01h:03m because whole days are dropped, and 59.6 s shows as 59
  // because fractions are cut off, not rounded.
  for (Case c : {Case{3600 + 5 * 60 + 9, "01h:05m:09s"}, Case{25 * 3600 + 3 * 60, "01h:03m:00s"},
                 Case{59.6, "00h:00m:59s"}, Case{0, "00h:00m:00s"}}) {
    EXPECT_EQ(UpgradeCommodity::CountdownText(c.seconds), c.text) << c.seconds;
  }
  Start();
  NoIncome();
  // 7,261 s is 2 h, 1 min and 1 s; after one frame slightly less is left, so the seconds show 00.
  Running(0, 2 * 3600 + 61);
  OpenKind(0);
  engine->Step(1.0 / 60);
  EXPECT_EQ(TextAt(KindPart("rows/time/value")), "02h:01m:00s");
  EXPECT_EQ(TextAt(KindPart("name")), XLocalization::Get("韭菜火炬冰淇淋"));
  EXPECT_EQ(TextAt(KindPart("rows/made/value")),
            XLocalization::Get("制作一支需要") + "3" + XLocalization::Get("秒"));
}

TEST_F(KindUpgradeTest, ClosingClearsTheTutorialsWaitAndPlaysItsSound) {
  Start();
  OpenKind(0);
  // Set by hand after the panel opens, so that only closing it can be what clears the flag.
  TutorialFlags::isTutorial = true;
  Tap(KindPart("close"));
  EXPECT_FALSE(Shown(controller().panel_CommodityUpgrade.Get()));
  EXPECT_FALSE(TutorialFlags::isTutorial);
  EXPECT_EQ(SourceBase::instance->recent().back(), "ClosePanel");
}

}  // namespace
}  // namespace pelvora
