#include <gtest/gtest.h>

#include "core/StoreKeys.h"
#include "floor/FloorFixture.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

class MoneyChainTest : public testing::FloorFixture {
 protected:
  void SetUp() override {
    StartGame();
    StopSpawner();
  }
  // Plays until the predicate holds or the time runs out; returns whether it held.
  bool PlayUntil(const std::function<bool()>& done, double seconds) {
    double end = engine->time().time() + seconds;
    while (!done() && engine->time().time() < end) engine->Step(1.0 / 60);
    return done();
  }
};

TEST_F(MoneyChainTest, TheManagerTurnsBackAsSoonAsHeIsFull) {
  Open(1);
  Open(2);
  float cap = boss().maxMoney;
  counter(0).UpdateCurrentCoin(cap * 0.6f);
  counter(1).UpdateCurrentCoin(cap * 0.7f);
  counter(2).UpdateCurrentCoin(cap * 0.5f);
  ASSERT_TRUE(PlayUntil([&] { return boss().money >= cap; }, 60));
  EXPECT_FLOAT_EQ(counter(0).currentCoin, 0);
  EXPECT_FLOAT_EQ(counter(1).currentCoin, cap * 0.3f);
  EXPECT_LE(boss().index, 0) << "full: heading for the treasury";
  ASSERT_TRUE(PlayUntil([&] { return boss().money == 0; }, 60));
  EXPECT_FLOAT_EQ(counter(2).currentCoin, cap * 0.5f) << "counter 2 was not visited on that trip";
  EXPECT_FLOAT_EQ(treasury().money, cap);
  EXPECT_FLOAT_EQ(store->GetFloat("TreasuryMoney"), cap);
  EXPECT_FLOAT_EQ(store->GetFloat("BossMoney"), 0);
}

TEST_F(MoneyChainTest, ACounterOpenedOutOfOrderIsVisitedToo) {
  Open(3);
  counter(3).UpdateCurrentCoin(40);
  counter(0).UpdateCurrentCoin(10);
  ASSERT_TRUE(PlayUntil([&] { return counter(3).currentCoin == 0; }, 120)) << "counter 3 is on the circuit";
  EXPECT_FLOAT_EQ(counter(0).currentCoin, 0);
  ASSERT_TRUE(PlayUntil([&] { return boss().money == 0 && treasury().money >= 50; }, 120));
}

TEST_F(MoneyChainTest, BossCoinsShowTheShareOfTheLoad) {
  boss().maxMoney = 100;
  ASSERT_EQ(boss().moneyObj.size(), 4u);
  struct Case {
    float load;
    int shown;
  };
  for (Case c : {Case{0, 0}, Case{25, 1}, Case{25.01f, 2}, Case{99, 4}}) {
    boss().GetMoney(c.load - boss().money);
    int shown = 0;
    for (auto& coin : boss().moneyObj) shown += coin->activeSelf();
    EXPECT_EQ(shown, c.shown) << c.load;
  }
}

TEST_F(MoneyChainTest, ACourierWaitsAtAnEmptyTreasuryThenTakesUpToItsCapacity) {
  FlyingCat* cat = map().starff_FlyingCat.at(0).Get();
  ASSERT_NE(cat, nullptr);
  ASSERT_TRUE(PlayUntil([&] { return cat->index == 2 || treasury().TresuryNullEffect->activeSelf(); }, 120));
  EXPECT_TRUE(treasury().TresuryNullEffect->activeSelf()) << "the empty sign is up while it waits";
  float coinsBefore = progress().coinFloat();
  cat->Capacity = 500;
  treasury().AddMoney(800);
  ASSERT_TRUE(PlayUntil([&] { return cat->currentMoney > 0; }, 30));
  EXPECT_FALSE(treasury().TresuryNullEffect->activeSelf());
  EXPECT_FLOAT_EQ(cat->currentMoney, 500);
  EXPECT_FLOAT_EQ(treasury().money, 300);
  EXPECT_EQ(progress().coinFloat(), coinsBefore) << "coins appear only at the exit";
  EXPECT_FLOAT_EQ(store->GetFloat("FlyCat0Money"), 500) << "the load in flight is stored";
  ASSERT_TRUE(PlayUntil([&] { return cat->currentMoney == 0; }, 60));
  EXPECT_FLOAT_EQ(progress().coinFloat(), coinsBefore + 500);
}

TEST_F(MoneyChainTest, ALoadInFlightSurvivesAQuit) {
  FlyingCat* cat = map().starff_FlyingCat.at(0).Get();
  treasury().AddMoney(50);
  ASSERT_TRUE(PlayUntil([&] { return cat->currentMoney > 0; }, 120));
  float load = cat->currentMoney;
  float coins = progress().coinFloat();
  Restart();
  StopSpawner();
  FlyingCat* again = map().starff_FlyingCat.at(0).Get();
  EXPECT_FLOAT_EQ(again->currentMoney, load);
  ASSERT_TRUE(PlayUntil([&] { return progress().coinFloat() > coins; }, 120));
  EXPECT_FLOAT_EQ(progress().coinFloat(), coins + load) << "the restored load is credited, once";
}

TEST_F(MoneyChainTest, WithTwoCouriersTheReturningOneWaitsForTheOtherToLoad) {
  progress().UpdateFlyCatNum(1);
  engine->Advance(8);
  map().generateFlyCat();
  ASSERT_EQ(map().starff_FlyingCat.size(), 2u);
  map().generateFlyCat();
  EXPECT_EQ(map().starff_FlyingCat.size(), 2u) << "no more than wanted";
  treasury().AddMoney(1e6f);
  FlyingCat* a = map().starff_FlyingCat[0].Get();
  FlyingCat* b = map().starff_FlyingCat[1].Get();
  // Whenever a courier stands at its entry after a delivery, the other one is loading.
  int checked = 0;
  for (int i = 0; i < 60 * 180; ++i) {
    engine->Step(1.0 / 60);
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      if (x->index == 1 && (x->transform().position().xy() - map().FlyingMoveTarget[0].xy()).Length() < 0.01f &&
          progress().coinFloat() > 100) {
        EXPECT_TRUE(y->isWaiting || y->index >= 2 || y->index == 1);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(progress().coinFloat(), 100) << "both deliver";
}

TEST_F(MoneyChainTest, FacilityLevelsTurnIntoSpeedsAndPauses) {
  struct Case {
    int level;
    float speed, pause;
  };
  const NumberInfo& d = balance().NumberData;
  for (Case c : {Case{1, 2.0f, 2.0f}, Case{100, 6.0f / (3 - 0.01f * static_cast<float>(100 / d.bossMoveTime)),
                                             2 - 0.01f * static_cast<float>(100 / d.bossLoadingMoney)}}) {
    progress().UpdateTreasuryLevel(c.level - progress().TreasuryLevel());
    EXPECT_FLOAT_EQ(boss().speed, c.speed) << c.level;
    EXPECT_FLOAT_EQ(boss().time, c.pause) << c.level;
    EXPECT_FLOAT_EQ(boss().maxMoney, balance().costUpgradeTreasury(c.level, 1));
  }
}

TEST_F(MoneyChainTest, TreasuryHintsAndTheirCap) {
  float next = balance().costUpgradeTreasury(2, 0);
  float ten = 0;
  for (int i = 2; i <= 11; ++i) ten += balance().costUpgradeTreasury(i, 0);
  SetCoins(ten);
  EXPECT_TRUE(map().TreasuryUp[0]->activeSelf());
  EXPECT_TRUE(map().TreasuryUp[1]->activeSelf());
  SetCoins(next);
  EXPECT_TRUE(map().TreasuryUp[0]->activeSelf());
  EXPECT_FALSE(map().TreasuryUp[1]->activeSelf());
  progress().UpdateTreasuryLevel(1199);
  progress().UpdateCoin(1e30f);
  EXPECT_FALSE(map().TreasuryUp[0]->activeSelf());
  EXPECT_FALSE(map().TreasuryUp[1]->activeSelf());
}

TEST_F(MoneyChainTest, DoubleIncomeCountsDownAndSwitchesTheLooksOff) {
  progress().StartDouble(61);
  map().SetDouble();
  EXPECT_TRUE(map().DoubleCoinEffect->activeSelf());
  engine->Advance(2);
  EXPECT_EQ(map()._time->text, "00:59");
  engine->Advance(59.5);
  EXPECT_FALSE(progress().isDouble());
  EXPECT_FALSE(map().DoubleCoinEffect->activeSelf());
  EXPECT_FALSE(counter(0).doubleEffect->activeSelf());
  EXPECT_FALSE(map()._time->gameObject().parent()->activeSelf());
}

}  // namespace
}  // namespace pelvora
