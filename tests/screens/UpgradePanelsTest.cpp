/*
 * Plays the upgrade panels through taps in the world and on the UI, then compares levels, coins
 * and shown texts with prices taken straight from NumberManager. The three facility panels share
 * one set of helpers: a Member bundles how to open a panel, price a level and read or raise the
 * level, and the fixture turns it into taps and UI paths. The counter panel is driven by its own
 * paths. Tests set levels and coins first and then open the panel, except where they check that an
 * open panel follows a change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/MathUtil.h"
#include "core/StoreKeys.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "screens/ScreensFixture.h"
#include "screens/UpgradeCashTruck.h"
#include "screens/UpgradeSecurity.h"
#include "screens/UpgradeTreasury.h"
#include "screens/UpgradeWorkbench.h"

namespace pelvora {
namespace {

using testing::ScreensFixture;

// One of the three facility panels: how a player opens it and what it sells.
struct Member {
  // Name of the panel's UI object and the first part of the paths that Path() builds.
  const char* panel;
  // A function, so the position is read at the moment of the tap.
  std::function<Vec3()> worldButton;
  // Price of the step that ends at level n: going from level 1 to 2 costs price(2).
  std::function<float(int)> price;
  std::function<int()> level;
  // Adds n levels to the current one and does not set it: raise(8) at level 1 gives level 9.
  std::function<void(int)> raise;
};

// Each helper takes the Member it works on, so the same steps serve the treasury, courier and
// security panels.
class UpgradePanelsTest : public ScreensFixture {
 protected:
  Member Treasury() {
    return {"panel_UpgradeTreasury", [this] { return map().starff_Treasury->transform().position(); },
            [](int n) { return NumberManager::Instance()->costUpgradeTreasury(n, 0); },
            [this] { return progress().TreasuryLevel(); }, [this](int n) { progress().UpdateTreasuryLevel(n); }};
  }
  // The tap goes to the parent of the level text, not to the text itself.
  Member Courier() {
    return {"panel_CashTruckUpgrade",
            [this] { return map().FlyingCatLevelText->gameObject().parent()->transform().position(); },
            [](int n) { return NumberManager::Instance()->costUpgradeFlying(n, 0); },
            [this] { return progress().FlyingCarLevel(); }, [this](int n) { progress().UpdateFlyingCarLevel(n); }};
  }
  Member Security() {
    return {"panel_SucurityUpgrade", [this] { return map().starff_Security->transform().position(); },
            [](int n) { return NumberManager::costUpgradeSecurity(static_cast<float>(n)); },
            [this] { return progress().SecurityLevel(); }, [this](int n) { progress().UpdateSecurityLevel(n); }};
  }
  // The price of `count` levels after L, summed apart from the panel.
  static double Sum(const Member& m, int L, int count) {
    // Added up in double, so that up to fifty float prices don't pile up rounding errors. With L =
    // 1 and count = 7 it adds price(2) to price(8).
    double s = 0;
    for (int i = 1; i <= count; ++i) s += m.price(L + i);
    return s;
  }
  // The panel object must exist and carry an UpgradePanel, because the pointers are followed
  // without a check.
  UpgradePanel& Panel(const Member& m) { return *Ui(m.panel)->GetComponent<UpgradePanel>(); }
  std::string Path(const Member& m, const std::string& part) { return std::string(m.panel) + "/window/" + part; }
  // Opens the panel the way a player does: a tap on the facility.
  void OpenByTap(const Member& m) {
    TapWorld(m.worldButton());
    // A failed ASSERT leaves only this helper; the calling test runs on, and the message names the
    // panel.
    ASSERT_TRUE(Shown(Ui(m.panel))) << m.panel << " did not open";
  }
  static std::string Tab(int tab) {
    std::string s = "tabs/tab";
    s += std::to_string(tab);
    return s;
  }
  void ChooseTab(const Member& m, int tab) { Tap(Path(m, Tab(tab))); }
  // Asks the button itself, not its sprite; the sprite is checked separately where it matters.
  bool Buyable(const Member& m) { return Ui(Path(m, "buy"))->GetComponent<Button>()->interactable; }
};

TEST_F(UpgradePanelsTest, EachFacilityOpensByTapAndItsTabsSumTheirPrices) {
  Start();
  NoIncome();
  SetCoins(1e12f);
  for (const Member& m : {Treasury(), Courier(), Security()}) {
    SCOPED_TRACE(m.panel);
    OpenByTap(m);
    // The level is read once before the loop. Choosing a tab buys nothing, so each sum starts from
    // the same level.
    int L = m.level();
    // Pairs of tab index and levels sold. The single-level tab comes last, so it is reached by
    // switching back from the tab of 50.
    for (auto [tab, amount] : {std::pair{1, 10}, std::pair{2, 50}, std::pair{0, 1}}) {
      ChooseTab(m, tab);
      engine->Advance(1);
      EXPECT_EQ(Panel(m).upgradeNumber, amount);
      std::string shown(1, '+');
      shown += std::to_string(amount);
      EXPECT_EQ(TextAt(Path(m, "amount")), shown);
      // The tolerance is a millionth of the sum, since the panel's own adding up may round
      // differently.
      EXPECT_NEAR(Panel(m).needCoin, Sum(m, L, amount), Sum(m, L, amount) * 1e-6);
      EXPECT_EQ(TextAt(Path(m, "buy/price")), MathUtil::ReadLongNumber(Panel(m).needCoin));
      EXPECT_TRUE(Shown(Ui(Path(m, Tab(tab) + "/select"))));
    }
    Tap(Path(m, "close"));
    EXPECT_FALSE(Shown(Ui(m.panel)));
  }
}

TEST_F(UpgradePanelsTest, OneCoinShortBuysNothingAndExactlyEnoughBuysLeavingNothing) {
  Start();
  NoIncome();
  Member m = Treasury();
  // The level is 1 here, so the next one costs price(2), and these coins are one short of it.
  SetCoins(m.price(2) - 1);
  OpenByTap(m);
  EXPECT_FALSE(Buyable(m));
  EXPECT_FALSE(Shown(Ui(Path(m, "buy/marker"))));
  EXPECT_EQ(Ui(Path(m, "buy"))->GetComponent<Image>()->sprite, Panel(m).cantBuy);
  // The tap on the disabled button must leave both level and coins as they were.
  Tap(Path(m, "buy"));
  EXPECT_EQ(m.level(), 1);
  EXPECT_FLOAT_EQ(progress().coinFloat(), m.price(2) - 1);
  // The coin that was missing arrives: the look follows at once.
  progress().UpdateCoin(1);
  EXPECT_TRUE(Buyable(m));
  EXPECT_TRUE(Shown(Ui(Path(m, "buy/marker"))));
  Tap(Path(m, "buy"));
  EXPECT_EQ(m.level(), 2);
  // An exact comparison: the price taken must equal price(2) to the last digit, with no coin left
  // over.
  EXPECT_EQ(progress().coinFloat(), 0);
}

TEST_F(UpgradePanelsTest, TheMaxTabBuysAsManyLevelsAsTheCoinsPayFor) {
  Start();
  NoIncome();
  Member m = Treasury();
  // Below the price of one level: one level, not affordable.
  SetCoins(m.price(2) / 2);
  OpenByTap(m);
  ChooseTab(m, UpgradePanel::kMaxTab);
  // Even with too few coins for one level the tab offers one, so the panel still has a price to
  // show.
  EXPECT_EQ(Panel(m).upgradeNumber, 1);
  EXPECT_FALSE(Buyable(m));
  // Exactly seven levels, and one coin short of them.
  float seven = static_cast<float>(Sum(m, 1, 7));
  // The panel stays open and no tab is tapped again, so the number must follow the coins by
  // itself.
  SetCoins(seven - 1);
  EXPECT_EQ(Panel(m).upgradeNumber, 6);
  SetCoins(seven);
  EXPECT_EQ(Panel(m).upgradeNumber, 7);
  EXPECT_TRUE(Buyable(m));
  Tap(Path(m, "buy"));
  EXPECT_EQ(m.level(), 8);
  // Near zero rather than equal, as seven float prices were added and then taken away.
  EXPECT_NEAR(progress().coinFloat(), 0, seven * 1e-6);
  // The tab stays chosen, and at the cap's doorstep it offers the last level only.
  m.raise(1199 - m.level());
  SetCoins(1e30f);
  ChooseTab(m, UpgradePanel::kMaxTab);
  EXPECT_EQ(Panel(m).upgradeNumber, 1);
}

TEST_F(UpgradePanelsTest, AtTheCapThePanelShowsItsMaximumForGood) {
  Start();
  NoIncome();
  Member m = Treasury();
  // Level 1 plus 1198 is 1199, so the single purchase below lands exactly on kCap.
  m.raise(1198);
  SetCoins(1e30f);
  OpenByTap(m);
  Tap(Path(m, "buy"));
  ASSERT_EQ(m.level(), UpgradeTreasury::kCap);
  EXPECT_FALSE(Shown(Ui(Path(m, "buy"))));
  EXPECT_TRUE(Shown(Ui(Path(m, "max"))));
  EXPECT_EQ(TextAt(Path(m, "amount")), "");
  EXPECT_EQ(Panel(m).upgradeNumber, 0);
  // Choosing the tab of 50 and reopening the panel must not bring the purchase back; the level is
  // checked again at the end.
  ChooseTab(m, 2);
  Tap(Path(m, "close"));
  OpenByTap(m);
  EXPECT_TRUE(Shown(Ui(Path(m, "max"))));
  EXPECT_EQ(m.level(), UpgradeTreasury::kCap);
}

TEST_F(UpgradePanelsTest, FiftyLevelsPastTheCapStillPlay) {
  Start();
  Member m = Security();
  // Level 1 plus 598 is 599, and buying 50 gives 649. A block bought just below the maximum is
  // granted whole and not cut off.
  m.raise(598);
  SetCoins(1e30f);
  OpenByTap(m);
  ChooseTab(m, 2);
  Tap(Path(m, "buy"));
  EXPECT_EQ(m.level(), 649);
  EXPECT_TRUE(Shown(Ui(Path(m, "max"))));
  Tap(Path(m, "close"));
  // The shop goes on: guests keep coming at a sound pace, and the panel opens again.
  int guests = spawner().spawned;
  engine->Advance(30);
  EXPECT_GT(spawner().spawned, guests);
  OpenByTap(m);
  EXPECT_EQ(TextAt(Path(m, "level/text")), "LV.649");
}

TEST_F(UpgradePanelsTest, TheLevelBarShowsTheBlockOfLevels) {
  Start();
  NoIncome();
  Member m = Treasury();
  struct Case {
    int level;
    float fill;
  };
  // Blocks of 25 levels below 150, of 50 from there on.
  for (Case c : {Case{1, 1 / 25.0f}, Case{149, 24 / 25.0f}, Case{150, 0}, Case{175, 0.5f}}) {
    // raise() adds levels, so it gets the difference. The cases are in rising order, which keeps
    // that difference from going negative.
    m.raise(c.level - m.level());
    OpenByTap(m);
    EXPECT_FLOAT_EQ(Ui(Path(m, "level/bar/fill"))->GetComponent<Image>()->fillAmount, c.fill) << c.level;
    Tap(Path(m, "close"));
  }
  // The security bar fills over its whole range.
  Member s = Security();
  // Level 1 plus 299 is 300. Half a bar there means the whole range is 600 levels.
  s.raise(299);
  OpenByTap(s);
  EXPECT_FLOAT_EQ(Ui(Path(s, "level/bar/fill"))->GetComponent<Image>()->fillAmount, 0.5f);
}

TEST_F(UpgradePanelsTest, ValueRowsShowTheFloorsValuesNowAndAfter) {
  Start();
  NoIncome();
  Member m = Treasury();
  m.raise(8);  // level 9: the next level is the first faster one
  OpenByTap(m);
  engine->Advance(1);
  EXPECT_EQ(TextAt(Path(m, "body/treasury/rows/MoveTime/now")), "3S");
  // Time rows show the new value after "Next:", while the capacity row below shows the gain with a
  // plus sign.
  EXPECT_EQ(TextAt(Path(m, "body/treasury/rows/MoveTime/next")), "Next: 2.99S");
  EXPECT_EQ(TextAt(Path(m, "body/treasury/rows/MoneyTime/next")), "Next: 1.99S");
  NumberManager* n = NumberManager::Instance();
  EXPECT_EQ(TextAt(Path(m, "body/treasury/rows/Capacity/now")), MathUtil::ReadLongNumber(n->costUpgradeTreasury(9, 1)));
  EXPECT_EQ(TextAt(Path(m, "body/treasury/rows/Capacity/next")),
            "Next:+" + MathUtil::ReadLongNumber(n->costUpgradeTreasury(10, 1) - n->costUpgradeTreasury(9, 1)));
  Tap(Path(m, "close"));
  Member s = Security();
  s.raise(4);  // level 5; +1 reaches the first step of both rows
  OpenByTap(s);
  engine->Advance(1);
  EXPECT_EQ(TextAt(Path(s, "body/security/rows/RefreshTime/now")), "1.7S");
  EXPECT_EQ(TextAt(Path(s, "body/security/rows/RefreshTime/next")), "Next: 1.69S");
  EXPECT_EQ(TextAt(Path(s, "body/security/rows/MoveSpeed/now")), "5.01");
}

TEST_F(UpgradePanelsTest, TheSecondCourierComesAtLevel250) {
  Start();
  NoIncome();
  Member m = Courier();
  // Ten levels below 250, so the tab of 10 chosen below crosses the step in one purchase.
  m.raise(239);  // level 240
  SetCoins(1e30f);
  OpenByTap(m);
  ChooseTab(m, 1);
  engine->Advance(1);
  const std::string rows = "body/courier/rows/TrucksNumber/";
  EXPECT_EQ(TextAt(Path(m, rows + "now")), "1 truck(s)");
  EXPECT_EQ(TextAt(Path(m, rows + "next")), "Next:+1 truck(s)");
  Tap(Path(m, "buy"));
  engine->Advance(1);
  EXPECT_EQ(m.level(), 250);
  EXPECT_EQ(progress().FlyCatNum(), 2);
  int couriers = 0;
  // Places in this list may be empty, so only the filled ones are counted.
  for (auto& c : map().starff_FlyingCat) couriers += static_cast<bool>(c);
  EXPECT_EQ(couriers, 2);
  EXPECT_EQ(TextAt(Path(m, rows + "now")), "2 truck(s)");
  // The tab of 10 is still chosen; levels 251 to 260 bring no further truck.
  EXPECT_EQ(TextAt(Path(m, rows + "next")), "Next:+0 truck(s)");
}

TEST_F(UpgradePanelsTest, ACountersUpgradeSignOpensItsPanelAndTheKindButtonTheChooser) {
  Start();
  NoIncome();
  Workbench& w = counter(0);
  SetCoins(1e9f);
  TapWorld(w.upgradeRender->transform().position());
  ASSERT_TRUE(Shown(Ui("panel_WorkbenchUpgrade")));
  auto& panel = *Ui("panel_WorkbenchUpgrade")->GetComponent<UpgradeWorkbench>();
  EXPECT_EQ(panel.id, 0);
  EXPECT_EQ(TextAt("panel_WorkbenchUpgrade/window/body/counter/label"), "No.1");
  EXPECT_EQ(TextAt("panel_WorkbenchUpgrade/window/body/counter/evolution/text"), "Full upgrade after level 200");
  // Counter 0 goes from level 1 to 2. Price and coins are both read before the tap, because the
  // purchase changes the coins.
  float price = NumberManager::Instance()->costWorkbenchCoin(0, 2);
  float coins = progress().coinFloat();
  Tap("panel_WorkbenchUpgrade/window/buy");
  EXPECT_EQ(progress().WorkbenchLevel()[0], 2);
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins - price);
  EXPECT_GT(panel.nowProfit, 0);
  // This one tap must both close the upgrade panel and open the chooser.
  Tap("panel_WorkbenchUpgrade/window/body/counter/kind");
  EXPECT_FALSE(Shown(Ui("panel_WorkbenchUpgrade")));
  EXPECT_TRUE(Shown(Ui("panel_IceCreamKind")));
}

TEST_F(UpgradePanelsTest, TheCounterPanelNamesItsCounterInChinese) {
  Start();
  NoIncome();
  Open(2);
  // The language is switched before the panel opens, so its label is written in Chinese from the
  // start.
  XLocalization::language("Chinese");
  TapWorld(counter(2).upgradeRender->transform().position());
  ASSERT_TRUE(Shown(Ui("panel_WorkbenchUpgrade")));
  // Counters are indexed from 0 but shown from 1, so counter 2 reads as 3.
  std::string expected(1, '3');
  expected += XLocalization::Get("号柜台");
  EXPECT_EQ(TextAt("panel_WorkbenchUpgrade/window/body/counter/label"), expected);
}

TEST_F(UpgradePanelsTest, ALevelTheDamagedSaveCannotGiveCostsNothing) {
  Start();
  NoIncome();
  Open(1);
  SetCoins(1e9f);
  TapWorld(counter(1).upgradeRender->transform().position());
  ASSERT_TRUE(Shown(Ui("panel_WorkbenchUpgrade")));
  // The stored counter levels lose every entry but the first (one integer: 01 01000000).
  store->SetString(StoreKeys::kWorkbenchLevel, "AQEAAAA=");
  float coins = progress().coinFloat();
  Tap("panel_WorkbenchUpgrade/window/buy");
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins);
}

}  // namespace
}  // namespace pelvora
