/*
 * Follows the money from the counters through the manager and the treasury to the couriers, who
 * turn it into the player's coins at the exit. The tests put amounts in by hand, with the guest
 * spawner stopped, and step the engine until a condition holds, so that each hand-over can be
 * checked for the exact sum moved, left behind and stored. Further tests cover the levels behind
 * speeds and loads, the upgrade hints and the countdown of double income. Progress, treasury and
 * couriers are shared by the whole chain, so balances are compared with a value read just before.
 */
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
    // The limit counts engine time, so it is a number of simulated seconds and does not depend on
    // how fast the machine is.
    double end = engine->time().time() + seconds;
    while (!done() && engine->time().time() < end) engine->Step(1.0 / 60);
    // Asked once more after the loop, so a condition met by the very last step still counts.
    return done();
  }
};

TEST_F(MoneyChainTest, TheManagerTurnsBackAsSoonAsHeIsFull) {
  Open(1);
  Open(2);
  float cap = boss().maxMoney;
  // Counter 0 gives its 0.6 of the load, which leaves room for 0.4: counter 1 drops from 0.7 to
  // 0.3 and counter 2 keeps its 0.5.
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
  // Counters 1 and 2 stay closed, so the round has a gap between 0 and 3 that must not end it
  // early.
  Open(3);
  counter(3).UpdateCurrentCoin(40);
  counter(0).UpdateCurrentCoin(10);
  ASSERT_TRUE(PlayUntil([&] { return counter(3).currentCoin == 0; }, 120)) << "counter 3 is on the circuit";
  EXPECT_FLOAT_EQ(counter(0).currentCoin, 0);
  // Both takings arrive together: 40 + 10 = 50.
  ASSERT_TRUE(PlayUntil([&] { return boss().money == 0 && treasury().money >= 50; }, 120));
}

TEST_F(MoneyChainTest, BossCoinsShowTheShareOfTheLoad) {
  // With four coins and a load of 100 a coin stands for 25, and a started quarter counts: 25 shows
  // one, 25.01 shows two, 99 shows four.
  boss().maxMoney = 100;
  ASSERT_EQ(boss().moneyObj.size(), 4u);
  struct Case {
    float load;
    int shown;
  };
  for (Case c : {Case{0, 0}, Case{25, 1}, Case{25.01f, 2}, Case{99, 4}}) {
    // The method adds to the load, so the difference to the wanted load is passed.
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
  // Set while the courier waits. Of the 800 that come in it takes 500, which leaves 300 in the
  // treasury.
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
  // Kept before the restart, because the courier is looked up anew afterwards and has to show the
  // same load.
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
  // The second courier is made eight seconds after the first, which gives the first the lead that
  // the rest of the test builds on.
  engine->Advance(8);
  map().generateFlyCat();
  ASSERT_EQ(map().starff_FlyingCat.size(), 2u);
  // One extra courier was asked for, so two are wanted and this further call must add none.
  map().generateFlyCat();
  EXPECT_EQ(map().starff_FlyingCat.size(), 2u) << "no more than wanted";
  FlyingCat* first = map().starff_FlyingCat[0].Get();
  FlyingCat* second = map().starff_FlyingCat[1].Get();
  const std::vector<Vec3>& points = map().FlyingMoveTarget;  // entry, treasury, exit
  ASSERT_EQ(points.size(), 3u);
  // Depth is left out of the comparison: only the place on the floor decides whether a courier has
  // arrived.
  auto at = [](FlyingCat* c, Vec3 p) { return (c->transform().position().xy() - p.xy()).Length() < 0.01f; };
  GameObject* emptySign = treasury().TresuryNullEffect.Get();

  // The first courier reaches the empty treasury and waits; it gets all there is.
  ASSERT_TRUE(PlayUntil([&] { return at(first, points[1]) && emptySign->activeSelf(); }, 60));
  // Half of what it can carry, so the first courier takes everything and the second finds the
  // treasury empty.
  treasury().AddMoney(first->Capacity / 2);
  ASSERT_TRUE(PlayUntil([&] { return first->currentMoney > 0; }, 30));
  float coins = progress().coinFloat();
  ASSERT_TRUE(PlayUntil([&] { return progress().coinFloat() > coins; }, 60)) << "the first delivers";
  // The second now stands at the empty treasury with nothing to load: the first stays at the exit.
  engine->Advance(10);
  EXPECT_TRUE(at(first, points[2])) << "held at the exit while nobody loads";
  EXPECT_TRUE(at(second, points[1]));
  // The flag is false while this courier stands unloaded and turns true once it has its money,
  // which is what frees the one at the exit.
  EXPECT_FALSE(second->isWaiting);
  EXPECT_TRUE(emptySign->activeSelf());
  // Money comes in, the second is loaded, and the first goes round to the entry at once.
  treasury().AddMoney(100);
  ASSERT_TRUE(PlayUntil([&] { return second->isWaiting; }, 5));
  ASSERT_TRUE(PlayUntil([&] { return !at(first, points[2]); }, 0.1));
  // It is put at the entry without flying there, and index 1 makes the treasury its next goal.
  EXPECT_TRUE(at(first, points[0]));
  EXPECT_EQ(first->index, 1);
  EXPECT_TRUE(at(second, points[1]));
  float before = progress().coinFloat();
  ASSERT_TRUE(PlayUntil([&] { return progress().coinFloat() > before; }, 60)) << "the second delivers too";
  // The second courier takes the smaller of its capacity and the 100 that came in.
  EXPECT_FLOAT_EQ(progress().coinFloat(), before + std::min(second->Capacity, 100.0f));
}

TEST_F(MoneyChainTest, FacilityLevelsTurnIntoSpeedsAndPauses) {
  // resources/data/NumberData.csv: bossMoveTime, bossLoadingMoney, FlyCatMoveTime and
  // FlyCatLoadingMoney are all 10, so each 10 whole levels take 0.01 s off a 3 s trip (the speed
  // is 6 / trip) and off a 2 s pause.
  struct Case {
    int level;
    float speed, pause;
  };
  const Case cases[] = {
      {1, 2.0f, 2.0f},                 // 1 / 10 = 0 steps: 6 / 3 = 2; 2 - 0 = 2
      {109, 2.06896552f, 1.9f},        // 109 / 10 = 10 steps: 6 / (3 - 0.10) = 6 / 2.9; 2 - 0.10
      {1199, 3.31491713f, 0.81f},      // 119 steps: 6 / (3 - 1.19) = 6 / 1.81; 2 - 1.19
      {1200, 3.33333333f, 0.8f},       // the top level: 120 steps: 6 / 1.8; 2 - 1.20
  };
  FlyingCat* cat = map().starff_FlyingCat.at(0).Get();
  ASSERT_NE(cat, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The treasury level drives the manager and the flying car level drives the couriers; both are
    // raised so that one row serves for both.
    progress().UpdateTreasuryLevel(c.level - progress().TreasuryLevel());
    progress().UpdateFlyingCarLevel(c.level - progress().FlyingCarLevel());
    EXPECT_FLOAT_EQ(boss().speed, c.speed);
    EXPECT_FLOAT_EQ(boss().time, c.pause);
    EXPECT_FLOAT_EQ(cat->moveSpeed, c.speed);
    EXPECT_FLOAT_EQ(cat->loadingMoneyTime, c.pause);
    EXPECT_FLOAT_EQ(boss().maxMoney, balance().costUpgradeTreasury(c.level, 1));
  }
}

TEST_F(MoneyChainTest, TreasuryHintsAndTheirCap) {
  float next = balance().costUpgradeTreasury(2, 0);
  float ten = 0;
  // From level 1 the next ten steps are priced by rows 2 to 11. Their sum lights both hints, while
  // the price of row 2 alone lights just the first.
  for (int i = 2; i <= 11; ++i) ten += balance().costUpgradeTreasury(i, 0);
  SetCoins(ten);
  EXPECT_TRUE(map().TreasuryUp[0]->activeSelf());
  EXPECT_TRUE(map().TreasuryUp[1]->activeSelf());
  SetCoins(next);
  EXPECT_TRUE(map().TreasuryUp[0]->activeSelf());
  EXPECT_FALSE(map().TreasuryUp[1]->activeSelf());
  // 1 + 1199 = 1200 is the top level, where no amount of coins may light a hint.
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
  // 2 + 59.5 = 61.5 s are over now, just past the 61 s that were started.
  engine->Advance(59.5);
  EXPECT_FALSE(progress().isDouble());
  EXPECT_FALSE(map().DoubleCoinEffect->activeSelf());
  EXPECT_FALSE(counter(0).doubleEffect->activeSelf());
  EXPECT_FALSE(map()._time->gameObject().parent()->activeSelf());
}

}  // namespace
}  // namespace pelvora
