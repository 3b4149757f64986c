/*
 * Drives the player's progress through a started game and checks three things after a change: the
 * values in memory, the values written to the store, and the events raised. Many tests put a value
 * into the store before StartGame, since loading happens during the start, and then use Restart to
 * prove that a value came back from the store and not from memory. Time moves through the engine's
 * clock, which reads 2026-12-23 10:00:00 at the start, so moments and durations can be checked
 * exactly. Log captures are opened before the start when the load itself is expected to complain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/Events.h"
#include "core/NumberManager.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "platform/ArrayPrefs.h"
#include "support/GameFixture.h"

namespace pelvora {
namespace {

using testing::EventRecorder;
using testing::GameFixture;

// The order matters: the first eleven are the events of a coin change, in the order they are
// raised, and a test below takes them by count. A recorder notes the names it is given, so an
// event missing from this list would go unnoticed there.
const std::vector<EventName> kAllEvents = {
    Events::kSetCoinFloat, Events::kUpdateCommodity, Events::kSetWorkbench, Events::kUpdateUICoin,
    Events::kUpdateFlyingCatinfo, Events::kUpdateTreasuryinfo, Events::kUpdateWorkbenchinfo,
    Events::kSetFlyingCarLevel, Events::kSetTreasuryLevel, Events::kSetSecurityLevel, Events::kSetShopItemInfo,
    Events::kUpdateUILevel, Events::kUpdateSecurityinfo, Events::kUpdateStarffInfo, Events::kShowCommodity};

class ProgressTest : public GameFixture {};

TEST_F(ProgressTest, FirstStartWritesTheStartingProgress) {
  StartGame();
  MyPlayerManager& p = progress();
  EXPECT_EQ(store->GetString("WorkbenchLevel"), "AQEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==");
  EXPECT_EQ(store->GetString("CommodityLevel"), "AQAAAAD//////////////////////////w==");
  EXPECT_EQ(p.coinFloat(), 100);
  EXPECT_EQ(p.Gold(), 1);
  EXPECT_EQ(p.TreasuryLevel(), 1);
  EXPECT_EQ(p.FlyingCarLevel(), 1);
  EXPECT_EQ(p.SecurityLevel(), 1);
  EXPECT_EQ(p.shopLevel(), 1);
  EXPECT_EQ(p.UnclockWorkbenchNum(), 1);
  EXPECT_EQ(p.A_UnclockWork(), 1);
  EXPECT_FALSE(p.isDouble());
  // The tolerance of 1 leaves room for the moment between writing the start time and reading it
  // back.
  EXPECT_NEAR(p.OfflineRewardGold(), 0, 1) << "a first start has been away for no time";
}

TEST_F(ProgressTest, EachUpdateRaisesItsEventsInOrder) {
  struct Case {
    const char* name;
    std::function<void(MyPlayerManager&)> op;
    std::vector<std::string> events;
  };
  std::vector<std::string> coinEvents;
  // Takes the first eleven names, SetCoinFloat to SetShopItemInfo. An event inserted among them or
  // moved changes what both coin cases expect.
  for (size_t i = 0; i < 11; ++i) coinEvents.emplace_back(kAllEvents[i].text());
  // The level calls take an index and then an amount, and the outcome depends on the starting
  // progress. Counter 0 starts open and counter 2 closed, so the same call with 1 is an upgrade
  // for one and an unlock for the other. Kind 0 starts at level 0 and kind 1 locked, which splits
  // the kind cases the same way. An empty list means that the call must raise none of the watched
  // events.
  const Case cases[] = {
      {"coin gain", [](MyPlayerManager& p) { p.UpdateCoin(10); }, coinEvents},
      {"coin spend", [](MyPlayerManager& p) { p.UpdateCoin(-10); }, coinEvents},
      {"gold", [](MyPlayerManager& p) { p.UpdateGold(1); }, {"UpdateUICoin", "SetShopItemInfo"}},
      {"exp", [](MyPlayerManager& p) { p.UpdateExp(0.5f); }, {"UpdateUILevel"}},
      {"exp zero", [](MyPlayerManager& p) { p.UpdateExp(0); }, {}},
      {"exp negative", [](MyPlayerManager& p) { p.UpdateExp(-3); }, {}},
      {"shop", [](MyPlayerManager& p) { p.UpdateShop(1); }, {"UpdateUILevel"}},
      {"treasury", [](MyPlayerManager& p) { p.UpdateTreasuryLevel(1); }, {"SetTreasuryLevel", "UpdateTreasuryinfo"}},
      {"courier", [](MyPlayerManager& p) { p.UpdateFlyingCarLevel(1); }, {"SetFlyingCarLevel", "UpdateFlyingCatinfo"}},
      {"security", [](MyPlayerManager& p) { p.UpdateSecurityLevel(1); }, {"SetSecurityLevel", "UpdateSecurityinfo"}},
      {"counter unlock", [](MyPlayerManager& p) { p.UpdateWorkbenchLevel(2, 1); },
       {"SetWorkbench", "SetTreasuryLevel", "UpdateStarffInfo"}},
      {"counter upgrade", [](MyPlayerManager& p) { p.UpdateWorkbenchLevel(0, 1); },
       {"UpdateWorkbenchinfo", "SetWorkbench", "SetTreasuryLevel", "UpdateStarffInfo"}},
      {"kind unlock", [](MyPlayerManager& p) { p.UpdateCommodityLevel(1, 1); }, {"UpdateCommodity", "SetTreasuryLevel"}},
      {"kind upgrade", [](MyPlayerManager& p) { p.UpdateCommodityLevel(0, 1); },
       {"ShowCommodity", "UpdateCommodity", "SetTreasuryLevel"}},
      {"income per second", [](MyPlayerManager& p) { p.UpdateAvgCoin(5); }, {"UpdateUICoin"}},
      {"income per second unchanged", [](MyPlayerManager& p) { p.UpdateAvgCoin(p.avgCoin()); }, {}},
      {"timed kind upgrade ends", [](MyPlayerManager& p) {
         // The end lies an hour after the fixture's start time, and the upgrade is finished by
         // hand. Starting it raises none of the watched events, so the expected list comes from
         // the finish alone.
         p.StartKindUpgrade(0, LocalDateTime::FromParts(2026, 12, 23, 11, 0, 0));
         p.FinishKindUpgrade(0);
       },
       {"ShowCommodity", "UpdateCommodity", "SetTreasuryLevel"}},
  };
  for (const Case& c : cases) {
    // The store is emptied before the new engine starts, so the case begins from first-start
    // values and not from what the case before it saved.
    store->DeleteAll();
    NewEngine();
    StartGame();
    // Created after StartGame so that events raised while the game starts are not counted as the
    // operation's.
    EventRecorder rec(kAllEvents);
    c.op(progress());
    EXPECT_EQ(rec.raised, c.events) << c.name;
  }
}

TEST_F(ProgressTest, StoredValuesFollowEveryChange) {
  StartGame();
  MyPlayerManager& p = progress();
  // From the starting 100 coins, 50 gained and 30 spent leave 120, while the total of coins gained
  // stands at 50.
  p.UpdateCoin(50);
  p.UpdateCoin(-30);
  EXPECT_EQ(store->GetFloat("CoinFloat"), 120);
  EXPECT_EQ(store->GetFloat("A_allCoin"), 50) << "spending does not count towards coins gained";
  // The level goes 1 + 2 = 3 and then 3 - 1 = 2, so the current level and the highest level part
  // ways.
  p.UpdateTreasuryLevel(2);
  p.UpdateTreasuryLevel(-1);
  EXPECT_EQ(store->GetInt("TreasuryLevel"), 2);
  EXPECT_EQ(store->GetInt("A_BossLevel"), 3) << "the highest level reached stays";
  // Counter 3 goes from 0 to 1. Together with counter 0, open from the start, that makes two,
  // which is what both unlock counts must read.
  p.UpdateWorkbenchLevel(3, 1);
  EXPECT_EQ(ArrayPrefs::GetIntArray(*store, "WorkbenchLevel", 0, 6), (std::vector<int>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(store->GetInt("A_UnclockWork"), 2);
  EXPECT_EQ(p.UnclockWorkbenchNum(), 2);
  EXPECT_EQ(store->GetInt("A_WorkLevel"), 2);
  using Op = void (MyPlayerManager::*)(int);
  // The four methods share one signature, so a member pointer can stand for them in turn. They get
  // the same amount, which lets the keys be read back in one loop afterwards.
  for (Op op : {&MyPlayerManager::UpdateGuestNum, &MyPlayerManager::UpdateClickDoor,
                   &MyPlayerManager::UpdateAccelerate, &MyPlayerManager::UpdateWatchTime}) {
    (p.*op)(2);
  }
  for (const char* key : {"A_GuestNum", "A_ClickDoor", "A_Accelerate", "A_WatchTime"}) {
    EXPECT_EQ(store->GetInt(key), 2) << key;
  }
  p.UpdateAvgCoin(12.5f);
  EXPECT_EQ(store->GetFloat("avgCoin"), 12.5f);
  p.UpdateAvgCoin(0);
  EXPECT_EQ(store->GetFloat("avgCoin"), 1) << "a shop that makes nothing yet still earns a little away";
  // The count starts at 1 on a new save, so adding one stores 2.
  p.UpdateFlyCatNum(1);
  EXPECT_EQ(store->GetInt("FlyCatNum"), 2);
}

TEST_F(ProgressTest, ATimedKindUpgradeRunsOneAtATimeAndEndsOnce) {
  StartGame();
  MyPlayerManager& p = progress();
  // The 90 seconds do not have to pass in this test: the finish is called directly.
  LocalDateTime end = engine->Now().AddSeconds(90);
  EXPECT_FALSE(p.StartKindUpgrade(3, end)) << "a locked kind cannot upgrade";
  ASSERT_TRUE(p.StartKindUpgrade(0, end));
  // The key holds the index of the kind being upgraded, with -1 for none. Index 0 is therefore a
  // running upgrade and must not be read as "no".
  EXPECT_EQ(store->GetInt("CommodityIsUpgrade"), 0);
  EXPECT_EQ(store->GetString("Commodity0EndUpgradeTime"), end.ToText());
  // Kind 1 is unlocked first, so the refusal on the next line can come from the running upgrade
  // and not from the lock tested above.
  p.UpdateCommodityLevel(1, 1);
  EXPECT_FALSE(p.StartKindUpgrade(1, end)) << "only one upgrade runs";
  Restart();
  // Fetched again because p was taken before the restart; the checks from here on must read the
  // progress loaded from the store.
  MyPlayerManager& again = progress();
  EXPECT_TRUE(again.CommodityIsUpgrade()) << "a restart keeps the running upgrade";
  // Finishing a kind that is not the running one is refused and leaves the running upgrade alone,
  // as the success for kind 0 right after it shows.
  EXPECT_FALSE(again.FinishKindUpgrade(1));
  ASSERT_TRUE(again.FinishKindUpgrade(0));
  EXPECT_FALSE(again.FinishKindUpgrade(0)) << "it ends once";
  EXPECT_FALSE(again.CommodityIsUpgrade());
  EXPECT_EQ(store->GetInt("CommodityIsUpgrade"), -1);
  EXPECT_EQ(again.CommodityLevel()[0], 1);
}

TEST_F(ProgressTest, AMomentOfLeavingInTheFutureCountsNoTimeAwayAndIsLoggedOnce) {
  // As a fast run ahead of the wall clock, or a clock set back, leaves it.
  store->SetString("lastTimeGetReward", "2026-12-23 10:10:00");
  // A high income per second makes any time counted by mistake show up as a reward.
  store->SetFloat("avgCoin", 50);
  LogCapture log;
  StartGame();
  EXPECT_EQ(progress().OfflineRewardGold(), 0);
  EXPECT_EQ(progress().SecondsAway(), 0);
  EXPECT_FALSE(controller().panel_OfflineReward->activeSelf()) << "no offline reward for negative time";
  // Coming back from a pause looks at the time away again; the count of 1 below covers both this
  // and the start.
  engine->Pause(false);
  EXPECT_EQ(log.Count("The stored moment of leaving (2026-12-23 10:10:00) is later than now (2026-12-23 10:00:00); "
                      "counting no time away."),
            1);
  // 700 seconds after 10:00:00 is 10:11:40, which is 100 seconds past the stored 10:10:00. The
  // stored moment must therefore have been kept, not replaced by the time of the start.
  engine->Advance(700);
  EXPECT_NEAR(progress().SecondsAway(), 100, 1) << "once the moment has passed, time away counts from it";
}

TEST_F(ProgressTest, AnUnreadableMomentOfLeavingIsLoggedAndCountsNoTimeAway) {
  // Written before StartGame, since the moment is read during the start. The income stored with it
  // would turn wrongly counted time into a visible reward.
  store->SetString("lastTimeGetReward", "soon");
  store->SetFloat("avgCoin", 50);
  LogCapture log;
  StartGame();
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "The stored moment lastTimeGetReward (\"soon\") is not a date and time; using now, "
                           "no time away."));
  EXPECT_NEAR(progress().OfflineRewardGold(), 0, 1);
}

TEST_F(ProgressTest, KindLevelStopsAtFiveButStillSoundsAndRefreshes) {
  StartGame();
  // Kind 0 starts at level 0, so five steps bring it exactly to the limit. The recorder is created
  // afterwards and sees just the sixth call, which changes no level.
  for (int i = 0; i < 5; ++i) progress().UpdateCommodityLevel(0, 1);
  EventRecorder rec({Events::kShowCommodity});
  progress().UpdateCommodityLevel(0, 1);
  EXPECT_EQ(progress().CommodityLevel()[0], 5);
  EXPECT_EQ(rec.raised.size(), 1u);
  EXPECT_EQ(SourceBase::instance->recent().back(), "Upgrade");
}

TEST_F(ProgressTest, ExperienceIsCappedAndALevelUpResetIsStoredAtOnce) {
  // Set before StartGame so that the requirement is in place when the progress loads. Level 1 then
  // needs 100 and level 2 needs 200, so a gain of 250 at level 1 is cut to 100.
  MyPlayerManager::costShopExp = [](int lv) { return 100.0f * static_cast<float>(lv); };
  StartGame();
  progress().UpdateExp(250);
  EXPECT_EQ(progress().shopExp(), 100) << "the surplus over the requirement is lost";
  progress().UpdateShop(1);
  EXPECT_EQ(progress().shopMaxExp(), 200);
  // The new run reads the store alone, so an experience reset that had been made just in memory
  // would come back as 100 here.
  Restart();
  EXPECT_EQ(progress().shopLevel(), 2);
  EXPECT_EQ(progress().shopExp(), 0) << "a restart after a level-up does not bring the spent experience back";
}

TEST_F(ProgressTest, DoubleIncomeSurvivesARestartInsideItsTime) {
  StartGame();
  progress().StartDouble();
  // Double income must still run at 120 seconds and be over at 320, so the two advances lie on
  // either side of its end. The restart in between shows that the end time is read from the store.
  engine->Advance(120);
  Restart();
  EXPECT_TRUE(progress().isDouble());
  engine->Advance(200);
  EXPECT_FALSE(progress().isDouble()) << "it ends at its time, without a restart";
  Restart();
  EXPECT_FALSE(progress().isDouble());
}

TEST_F(ProgressTest, LeavingStoresTheMomentOnQuitAndOnPause) {
  StartGame();
  engine->Advance(30);
  // The pause writes the moment 30 seconds after the start. Quitting 15 seconds later must replace
  // it with 10:00:45, so both ways of leaving are seen to write.
  engine->Pause(true);
  EXPECT_EQ(store->GetString("lastTimeGetReward"), "2026-12-23 10:00:30");
  engine->Pause(false);
  engine->Advance(15);
  engine->Quit();
  EXPECT_EQ(store->GetString("lastTimeGetReward"), "2026-12-23 10:00:45");
}

TEST_F(ProgressTest, ACorruptSaveIsReportedAndDoesNotCrash) {
  // Text that cannot be decoded as an array leaves the level list empty; the damaged end of the
  // double income just counts as not running.
  store->SetString("WorkbenchLevel", "%%%");
  store->SetString("endDoubleTime", "yesterday");
  LogCapture log;
  StartGame();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Corrupt preference file for WorkbenchLevel"));
  EXPECT_TRUE(progress().WorkbenchLevel().empty());
  EXPECT_FALSE(progress().isDouble());
  EXPECT_EQ(store->GetString("WorkbenchLevel"), "%%%") << "the progress does not overwrite what it cannot read";
  // The list is empty, so index 1 does not exist in it. The call has to return without reaching
  // into the list, and the coins stay at their starting 100.
  progress().UpdateWorkbenchLevel(1, 1);
  EXPECT_EQ(progress().coinFloat(), 100);
}

TEST_F(ProgressTest, StoredLevelsOutOfRangeAreClampedLoggedAndTheGamePlays) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Encodes the levels as the game stores them, so the case is about values out of range and not
  // about damaged text.
  auto levels = [](std::vector<int32_t> v) { return StoredValue(ArrayPrefs::EncodeIntArray(v)); };
  struct Case {
    const char* key;
    StoredValue stored;
    std::string logged;
    std::function<int(MyPlayerManager&)> loaded;
    int expected;
  };
  // Values are clamped to the nearest end of their range: 9 becomes 5 and -7 becomes -1 for a
  // kind. In an array the message names the element, and its neighbours are left alone. Element 0
  // of WorkbenchLevel is a special case: it is logged as clamped to 0 but loads as 1, so the first
  // counter is open. The guest count is compared with >= and gives 1 for true, because guests may
  // already have raised it.
  const Case cases[] = {
      {"CommodityLevel", levels({0, 9, -1, -1, -1, -1}),
       "The stored CommodityLevel[1] (9) is out of range -1..5; using 5.",
       [](MyPlayerManager& p) { return p.CommodityLevel()[1]; }, 5},
      {"CommodityLevel", levels({0, -7, -1, -1, -1, -1}),
       "The stored CommodityLevel[1] (-7) is out of range -1..5; using -1.",
       [](MyPlayerManager& p) { return p.CommodityLevel()[1]; }, -1},
      {"CommodityLevel", levels({kMax, -1, -1, -1, -1, -1}),
       "The stored CommodityLevel[0] (2147483647) is out of range -1..5; using 5.",
       [](MyPlayerManager& p) { return p.CommodityLevel()[0]; }, 5},
      {"WorkbenchLevel", levels({1, kMax, 0, 0, 0, 0}),
       "The stored WorkbenchLevel[1] (2147483647) is out of range 0..1250; using 1250.",
       [](MyPlayerManager& p) { return p.WorkbenchLevel()[1]; }, 1250},
      {"WorkbenchLevel", levels({kMin, 0, 0, 0, 0, 0}),
       "The stored WorkbenchLevel[0] (-2147483648) is out of range 0..1250; using 0.",
       [](MyPlayerManager& p) { return p.WorkbenchLevel()[0]; }, 1},
      {"TreasuryLevel", StoredValue(kMax), "The stored TreasuryLevel (2147483647) is out of range 1..1250; using 1250.",
       [](MyPlayerManager& p) { return p.TreasuryLevel(); }, 1250},
      {"FlyingCarLevel", StoredValue(kMin), "The stored FlyingCarLevel (-2147483648) is out of range 1..1250; using 1.",
       [](MyPlayerManager& p) { return p.FlyingCarLevel(); }, 1},
      {"SecurityLevel", StoredValue(int32_t{5000}),
       "The stored SecurityLevel (5000) is out of range 1..1000; using 1000.",
       [](MyPlayerManager& p) { return p.SecurityLevel(); }, 1000},
      {"shopLevel", StoredValue(int32_t{0}), "The stored shopLevel (0) is out of range 1..400; using 1.",
       [](MyPlayerManager& p) { return p.shopLevel(); }, 1},
      {"shopLevel", StoredValue(kMax), "The stored shopLevel (2147483647) is out of range 1..400; using 400.",
       [](MyPlayerManager& p) { return p.shopLevel(); }, 400},
      // Guests keep coming while it plays: the count goes on from the clamp without overflowing.
      {"A_GuestNum", StoredValue(kMax),
       "The stored A_GuestNum (2147483647) is out of range 0..1000000000; using 1000000000.",
       [](MyPlayerManager& p) { return p.A_GuestNum() >= 1000000000; }, 1},
      {"Workbench0Type", StoredValue(int32_t{99}), "The stored Workbench0Type (99) is out of range 0..5; using 5.",
       [this](MyPlayerManager&) { return store->GetInt("Workbench0Type"); }, 5},
      {"Workbench0Level", StoredValue(kMin), "The stored Workbench0Level (-2147483648) is out of range 0..2; using 0.",
       [this](MyPlayerManager&) { return store->GetInt("Workbench0Level"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    store->DeleteAll();
    // The save holds this one bad key and nothing else, so the other values take their starting
    // state and cannot cause the message.
    ASSERT_TRUE(store->ReplaceAll({{c.key, c.stored}}));
    // Opened before the engine and the game start, because the clamping is logged while loading.
    LogCapture log;
    NewEngine();
    StartGame();
    EXPECT_EQ(log.Count(c.logged), 1);
    EXPECT_EQ(c.loaded(progress()), c.expected);
    // Running for a few seconds lets game code work with the clamped value, so a level that loads
    // but breaks play would show here.
    engine->Advance(5);
    EXPECT_TRUE(progress().started());
    // The first start's message has to be dropped, or the count after the restart would still find
    // it.
    log.Clear();
    Restart();
    EXPECT_EQ(log.Count(c.logged), 0) << "the clamped value was stored";
    engine->Advance(1);
  }
}

TEST_F(ProgressTest, TheCounterPriceLookAheadStopsAtTheIntegerLimit) {
  StartGame();
  const NumberManager& n = *NumberManager::Instance();
  constexpr int kMax = std::numeric_limits<int>::max();
  // The look-ahead adds up the prices of the levels after the given one. After the largest int
  // there is no next level, and counting on would overflow a signed int, so the sum is 0.
  EXPECT_EQ(n.costWorkbenchCoinAhead(0, kMax, 10), 0) << "no level after the last one is priced";
  // Ten levels are asked for but just one fits, the largest int itself, so the sum is the price of
  // that level.
  EXPECT_EQ(n.costWorkbenchCoinAhead(0, kMax - 1, 10), n.costWorkbenchCoin(0, kMax));
  // The ordinary case: two levels ahead of 4 are 5 and 6, and the current level is not priced.
  EXPECT_EQ(n.costWorkbenchCoinAhead(0, 4, 2), n.costWorkbenchCoin(0, 5) + n.costWorkbenchCoin(0, 6));
}

TEST_F(ProgressTest, DevelopmentKeyAddsCoinsOnlyWhenAskedFor) {
  StartGame();
  // The key is handled during a step, so the press comes first. With the switch still off the
  // coins stay at 100.
  engine->input().KeyDown("B");
  engine->Step(0.016);
  EXPECT_EQ(progress().coinFloat(), 100);
  MyPlayerManager::devShortcuts = true;
  // The key is pressed again after the switch is turned on, and 100 + 100000 gives 100100.
  engine->input().KeyDown("B");
  engine->Step(0.016);
  EXPECT_EQ(progress().coinFloat(), 100100);
}

}  // namespace
}  // namespace pelvora
