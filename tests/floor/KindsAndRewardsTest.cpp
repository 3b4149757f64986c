/*
 * Checks how commodity kinds are unlocked, upgraded and chosen for a counter, and how coin and
 * gold rewards reach the player. The tests press the buttons' handlers directly or send pointer
 * input, let engine time pass, and then compare the progress, the visible objects and the stored
 * values with each other. A second fixture reuses the same quiet floor for the rewards, where
 * guests would otherwise bring in money of their own. Rewards travel as flying pieces, so those
 * tests must either let time pass before reading the balance or show that an interruption still
 * pays.
 */
#include <gtest/gtest.h>

#include "core/Events.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "floor/CommodityItem.h"
#include "floor/FloorFixture.h"
#include "floor/RewardEffects.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

class KindsTest : public testing::FloorFixture {
 protected:
  void SetUp() override {
    StartGame();
    StopSpawner();
  }
  // Throws when no item has the kind, so a missing board entry ends the test with a message
  // instead of a null reference being handed back.
  CommodityItem& item(int kind) {
    for (auto* i : engine->FindObjectsOfType<CommodityItem>()) {
      if (i->CommodityId == kind) return *i;
    }
    throw std::runtime_error("no board item");
  }
};

TEST_F(KindsTest, TheBoardShowsEveryKindAndUnlocksForItsPrice) {
  EXPECT_EQ(engine->FindObjectsOfType<CommodityItem>().size(), 6u);
  CommodityItem& k1 = item(1);
  EXPECT_TRUE(k1.Unclock->activeSelf());
  float price = k1.needCoin;
  // A locked kind has level -1 and its price is entry 0, so the price index is the level plus one.
  EXPECT_EQ(price, balance().costUpgradeCommodity(1).coin[0]);
  k1.UnclockCommodity();
  EXPECT_EQ(progress().CommodityLevel()[1], -1) << "too few coins";
  // Exactly the price is enough: the balance must then come out at 0, which also shows that it is
  // charged once.
  SetCoins(price);
  k1.UnclockCommodity();
  EXPECT_EQ(progress().CommodityLevel()[1], 0);
  EXPECT_EQ(progress().coinFloat(), 0);
  EXPECT_TRUE(k1.Upgrade->activeSelf());
  EXPECT_EQ(store->GetInt("1CommodityIsUnclock"), 1);
}

TEST_F(KindsTest, NextPriceAtTheTopLevelsIsTheLastEntry) {
  CommodityItem& k0 = item(0);
  // Level 4 points at entry 5, the last one. Level 5 would point at entry 6, so the index has to
  // stop at 5.
  for (int level : {4, 5}) {
    progress().UpdateCommodityLevel(0, level - progress().CommodityLevel()[0]);
    EXPECT_EQ(k0.needCoin, balance().costUpgradeCommodity(0).coin[5]) << level;
  }
}

TEST_F(KindsTest, ARunningUpgradeCompletesOnceAndBlocksTheOtherBuyButtons) {
  // Kind 2 starts locked at -1; one step brings it to 0, and the upgrade below then ends at 1.
  progress().UpdateCommodityLevel(2, 1);
  ASSERT_TRUE(progress().StartKindUpgrade(2, engine->Now().AddSeconds(90)));
  EXPECT_TRUE(item(2).TimeBtn->activeSelf());
  EXPECT_EQ(item(0).buyBtn->sprite, item(0).cantBuy) << "while kind 2 upgrades, the others cannot";
  engine->Advance(30);
  EXPECT_EQ(item(2).txt_UpgradeTime->text, "01m:00s");
  // 30 + 61 = 91 s have now passed, one more than the 90 s the upgrade takes.
  engine->Advance(61);
  EXPECT_EQ(progress().CommodityLevel()[2], 1);
  EXPECT_EQ(store->GetInt("CommodityIsUpgrade"), -1);
  EXPECT_FALSE(progress().CommodityIsUpgrade());
  engine->Advance(5);
  EXPECT_EQ(progress().CommodityLevel()[2], 1) << "completed once";
}

TEST_F(KindsTest, AnUpgradeEndedWhileClosedCompletesAtTheFirstFrame) {
  store->SetInt("CommodityIsUpgrade", 0);
  // The upgrade ends 30 s from now and the clock moves on by 3600 s between the two engines, so it
  // is long over when the new game loads.
  store->SetString(StoreKeys::CommodityEndUpgradeTime(0), engine->Now().AddSeconds(30).ToText());
  engine->Quit();
  clock->Shift(3600);
  NewEngine();
  StartGame();
  engine->Step(1.0 / 60);
  EXPECT_EQ(progress().CommodityLevel()[0], 1);
}

TEST(CountdownTextTest, RemainingTimeText) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Hours show up only from a full hour on: 3723 = 3600 + 2 * 60 + 3 gives three parts, while 3599
  // s still gives two.
  for (Case c : {Case{59 * 60 + 59, "59m:59s"}, Case{3723, "01h:02m:03s"}, Case{270, "04m:30s"}, Case{0, "00m:00s"}}) {
    EXPECT_EQ(CommodityItem::RemainingText(c.seconds), c.text);
  }
}

TEST_F(KindsTest, TheChooserOpensFromTheKindSignAndSetsWhatTheCounterSells) {
  GameObject* chooser = engine->FindObjectOfType<GameManager>()->panel_IceCreamKind.Get();
  ASSERT_NE(chooser, nullptr);
  // Kind 1 becomes selectable while kind 2 stays locked, so both outcomes of a choice can be tried
  // in one open chooser.
  progress().UpdateCommodityLevel(1, 1);
  counter(0).ClickWorkbenchSprite();
  ASSERT_TRUE(chooser->activeSelf());
  auto entries = std::vector<IceItem*>();
  GameObject* ground = chooser->GetComponent<SelectIceCreamKind>()->ground.Get();
  for (size_t i = 0; i < ground->childCount(); ++i) entries.push_back(ground->child(i)->GetComponent<IceItem>());
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_TRUE(entries[0]->Click->activeSelf()) << "the kind it sells now is marked";
  EXPECT_TRUE(entries[2]->Unclock->activeSelf());
  entries[2]->SelectIceItem();
  EXPECT_EQ(counter(0).commodityId, 0) << "a locked kind changes nothing";
  EXPECT_TRUE(chooser->activeSelf());
  entries[1]->SelectIceItem();
  EXPECT_EQ(counter(0).commodityId, 1);
  EXPECT_EQ(store->GetInt("Workbench0Type"), 1);
  EXPECT_FALSE(chooser->activeSelf()) << "choosing closes the panels";
}

TEST_F(KindsTest, ATapBesideTheEntriesClosesTheChooserItsOwnWay) {
  GameObject* chooser = controller().panel_IceCreamKind.Get();
  ASSERT_NE(chooser, nullptr);
  counter(0).ClickWorkbenchSprite();
  ASSERT_TRUE(chooser->activeSelf());
  // Set by hand, so that the last check can see the closing clear it.
  TutorialFlags::isTutorial = true;
  // High on the screen: the dimmed panel, above the row of entries.
  Vec2 beside{engine->screenWidth() / 2.0f, engine->screenHeight() * 0.9f};
  engine->input().PointerDown(beside);
  engine->Step(1.0 / 60);
  engine->input().PointerUp(beside);
  engine->Step(1.0 / 60);
  EXPECT_FALSE(chooser->activeSelf());
  EXPECT_EQ(SourceBase::instance->recent().back(), "ClosePanel");
  EXPECT_FALSE(TutorialFlags::isTutorial) << "the tutorial stops waiting for a choice";
}

class RewardTest : public KindsTest {};

TEST_F(RewardTest, ABurstSplitsItsRewardOverTheArrivingCoins) {
  struct Case {
    bool money;
    float pieces, reward, perCoin;
  };
  for (Case c : {Case{true, 5, 100, 20}, Case{false, 3.7f, 30, 10}}) {
    float coins = progress().coinFloat(), gold = progress().Gold();
    map().generateCoin(c.money, c.pieces, c.reward);
    engine->Advance(4);
    // Just the currency named by the flag may grow, and by the whole reward, also when the number
    // of pieces is a fraction such as 3.7.
    EXPECT_NEAR(progress().coinFloat() - coins, c.money ? c.reward : 0, 1e-3);
    EXPECT_NEAR(progress().Gold() - gold, c.money ? 0 : c.reward, 1e-3);
  }
}

TEST_F(RewardTest, CoinsStillFlyingWhenTheBurstGoesArePaidAnyway) {
  float coins = progress().coinFloat();
  map().generateCoin(true, 5, 100);
  engine->Step(1.0 / 60);
  auto* burst = engine->FindObjectOfType<burstCoinMove>();
  ASSERT_NE(burst, nullptr);
  // The burst goes one frame after it was made, so the full 100 has to come from its removal and
  // not from coins that landed.
  engine->Destroy(&burst->gameObject());
  engine->Step(1.0 / 60);
  EXPECT_NEAR(progress().coinFloat() - coins, 100, 1e-3);
}

TEST_F(RewardTest, AQuitPaysTheCoinsInFlight) {
  float coins = progress().coinFloat();
  map().generateCoin(true, 5, 100);
  engine->Advance(0.7);  // the coins are on their way
  engine->Quit();
  // Read from the store and not from the progress, since what counts after a quit is what the next
  // game will load.
  EXPECT_NEAR(store->GetFloat("CoinFloat") - coins, 100, 1e-3);
}

TEST_F(RewardTest, APigTapPaysThirtySecondsOfIncome) {
  // An empty handler stands in for the reward panel, so an outcome that opens it does not
  // interrupt the loop.
  FeiZhu::openRewardPanel = [](bool) {};
  float income = progress().avgCoin() * 30;
  float paid = 0;
  int coinOutcomes = 0;
  // A tap does not have to pay coins, so twelve pigs are tried and just those that raised the
  // balance are compared with the income.
  for (int i = 0; i < 12; ++i) {
    GameObject* pig = engine->Instantiate("FeiZhu");
    float before = progress().coinFloat();
    pig->GetComponent<FeiZhu>()->OnClick();
    engine->Advance(4);
    float gain = progress().coinFloat() - before;
    if (gain > 0) {
      ++coinOutcomes;
      paid = gain;
    }
  }
  ASSERT_GT(coinOutcomes, 0);
  EXPECT_NEAR(paid, income, income * 1e-4);
}

}  // namespace
}  // namespace pelvora
