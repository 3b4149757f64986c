/*
 * Plays one counter at a time on a live floor and checks its queue, price hints, unlocking,
 * stages, takings and serving. The base fixture starts the game and stops the guest stream, so a
 * queue holds only the guests a test places; the derived one brings a guest to counter 0 and waits
 * until its order is being made. Queue tests call the counter's trigger handler directly and need
 * no engine time, while serving tests step the engine. Coins go through the progress, to which the
 * hints react at once, without a frame in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Events.h"
#include "core/StoreKeys.h"
#include "floor/FloorFixture.h"
#include "platform/Animator.h"
#include "platform/SpriteRenderer.h"

namespace pelvora {
namespace {

class CounterTest : public testing::FloorFixture {
 protected:
  // The game has to start first: the spawner is looked up in the running engine.
  void SetUp() override {
    StartGame();
    StopSpawner();
  }
};

// No engine step runs between the arrivals, so nobody is served or walks on and the places fill
// strictly in order, 0 to 9.
TEST_F(CounterTest, TheQueueAdmitsTenAndTurnsTheEleventhAway) {
  Workbench& w = counter(0);
  std::vector<Guest*> guests;
  for (int i = 0; i < 11; ++i) {
    guests.push_back(NewGuest({-30, -8, 0}));
    w.OnTriggerEnter2D(BodyOf(guests.back()));
  }
  ASSERT_EQ(w.guests.size(), 10u);
  EXPECT_EQ(guests[9]->GuestNumbering, 9);
  EXPECT_EQ(guests[9]->GetComponent<Guest>()->thisLayer, 26) << "the tenth is drawn on layer 8 + 2 x 9";
  EXPECT_EQ(guests[10]->GuestNumbering, -1);
  EXPECT_EQ(guests[10]->index, 3) << "with no other counter for its kind the eleventh walks out";
}

// A guest applies a place only when it differs from the one it shows, so the parts must follow
// every renumbering, the served front guest and a guest sent in again from the pool.
TEST_F(CounterTest, EveryGuestsPartsAreDrawnAtItsQueuePlace) {
  Workbench& w = counter(0);
  std::vector<Guest*> guests;
  for (int i = 0; i < 3; ++i) {
    guests.push_back(NewGuest({-30, -8, 0}));
    w.OnTriggerEnter2D(BodyOf(guests.back()));
  }
  // Seen from behind, the body lies above the head and the eye below it; turned forward, the two
  // swap. At layer 8 forward that gives body 7, head 8, eye 9 and ice-cream 10.
  auto expectDrawnAt = [](Guest* g, int layer, bool forward, const char* what) {
    EXPECT_EQ(g->sr_head->sortingOrder, layer) << what;
    EXPECT_EQ(g->sr_body->sortingOrder, forward ? layer - 1 : layer + 1) << what;
    EXPECT_EQ(g->sr_eye->sortingOrder, forward ? layer + 1 : layer - 1) << what;
    EXPECT_EQ(g->sr_righthand->sortingOrder, layer) << what;
    EXPECT_EQ(g->iceCream->GetComponent<SpriteRenderer>()->sortingOrder, layer + 2) << what;
    EXPECT_EQ(g->sr_head->sprite, forward ? g->sp_forwardHead : g->sp_backHead) << what;
    EXPECT_EQ(g->sr_eye->gameObject().activeSelf(), forward) << what;
  };
  expectDrawnAt(guests[0], 8, false, "first in the queue");
  expectDrawnAt(guests[2], 12, false, "third in the queue");
  // Served: the front turns to the viewer, the others move up a place.
  Guest* served = w.guests.front();
  // The served guest needs its own call: it leaves the queue next, and the renumbering then
  // concerns only the two who remain.
  served->SetSRLayer(8, true);
  w.guests.erase(w.guests.begin());
  w.RenumberQueue();
  expectDrawnAt(served, 8, true, "served");
  expectDrawnAt(guests[1], 8, false, "second, now first");
  expectDrawnAt(guests[2], 10, false, "third, now second");
  // Back into the pool and out again: drawn as a guest walking in.
  w.guests.erase(w.guests.begin());
  const std::string look = guests[1]->gameObject().name();
  ObjectPool::Instance()->Recycle(&guests[1]->gameObject());
  GameObject* again = ObjectPool::Instance()->GetObject(look, "Guest/" + look);
  // Without the same object coming back, the check below could pass on a fresh guest and prove
  // nothing about one that was last drawn at layer 8 from behind.
  ASSERT_EQ(again, &guests[1]->gameObject()) << "the pool hands out the recycled guest";
  expectDrawnAt(guests[1], 30, true, "sent in again");
}

TEST_F(CounterTest, UpgradeHintsFollowTheCoins) {
  Workbench& w = counter(0);
  float next = balance().costWorkbenchCoin(0, w.level + 1);
  // The second hint stands for ten levels at once, so its threshold is the sum of the next ten
  // prices, each looked up for its own level.
  float ten = 0;
  for (int i = 1; i <= 10; ++i) ten += balance().costWorkbenchCoin(0, w.level + i);
  struct Case {
    float coins;
    bool hint0, hint1;
  };
  // One coin below and exactly at each threshold: having just the price is already enough.
  for (Case c : {Case{next - 1, false, false}, Case{next, true, false}, Case{ten - 1, true, false}, Case{ten, true, true}}) {
    SetCoins(c.coins);
    EXPECT_EQ(w.UpPromat[0]->activeSelf(), c.hint0) << c.coins;
    EXPECT_EQ(w.UpPromat[1]->activeSelf(), c.hint1) << c.coins;
    EXPECT_EQ(w.upgradeRender->sprite, c.hint0 ? w.CanUpgrade : w.CantUpgrade);
  }
  // At the top level the hints stay hidden whatever the coins.
  progress().UpdateWorkbenchLevel(0, static_cast<int>(balance().WorkenchData.at(0).UpperLimit) - w.level);
  // The level call adds, so the difference to the upper limit lands exactly on the top level. The
  // huge sum then rules out a lack of coins as the reason for hidden hints.
  progress().UpdateCoin(1e30f);
  EXPECT_FALSE(w.UpPromat[0]->activeSelf());
  EXPECT_FALSE(w.UpPromat[1]->activeSelf());
}

TEST_F(CounterTest, AHintShownAgainGrowsInAgain) {
  Workbench& w = counter(0);
  float next = balance().costWorkbenchCoin(0, w.level + 1);
  float ten = 0;
  for (int i = 1; i <= 10; ++i) ten += balance().costWorkbenchCoin(0, w.level + i);
  Animator* hint0 = w.UpPromat[0]->GetComponent<Animator>();
  ASSERT_NE(hint0, nullptr);
  // A failed assertion in here leaves only the lambda; the test itself goes on.
  auto settle = [&] {
    engine->Advance(1.0);
    ASSERT_EQ(hint0->currentClip(), "Bob") << "grown in and bobbing";
  };
  SetCoins(next);
  settle();
  SetCoins(next - 1);
  SetCoins(next);
  // No engine time has passed since the hint came back, so a restarted clip must stand at exactly
  // 0.
  EXPECT_EQ(hint0->currentClip(), "Appear") << "hidden and shown again";
  EXPECT_EQ(hint0->clipTime(), 0);
  settle();
  SetCoins(ten);
  EXPECT_TRUE(w.UpPromat[1]->activeSelf());
  EXPECT_EQ(hint0->currentClip(), "Appear") << "reaching ten levels re-shows the first hint";
  EXPECT_EQ(hint0->clipTime(), 0);
}

TEST_F(CounterTest, UnlockingPaysAndPicksTheBestUnlockedKind) {
  progress().UpdateCommodityLevel(1, 1);  // kind 1 unlocked as well as 0
  Workbench& w = counter(4);
  // Read before the unlock and paid to the coin, so that the balance must end at exactly 0.
  float price = w.needCoin;
  SetCoins(price);
  w.OnUnclock();
  EXPECT_EQ(w.level, 1);
  EXPECT_EQ(progress().coinFloat(), 0);
  EXPECT_EQ(w.commodityId, 1) << "kind 4 is locked: the highest unlocked kind";
  EXPECT_EQ(store->GetInt("Workbench4Type"), 1);
  EXPECT_TRUE(w.UnclockObj->activeSelf());
  EXPECT_FALSE(w.dontUnclockObj->activeSelf());
  // The purchase above left no coins, which makes this counter unaffordable.
  Workbench& poor = counter(5);
  poor.OnUnclock();
  EXPECT_EQ(poor.level, 0) << "too few coins: nothing happens";
}

TEST_F(CounterTest, StageFollowsLevelAndItsChangeIsStoredOnce) {
  Workbench& w = counter(0);
  // Outlives the restart below, so a repeated stage message would raise the count to 2.
  LogCapture log;
  // Levels are added: 198 leave the counter one short of its next stage, and the single level
  // after them crosses it.
  progress().UpdateWorkbenchLevel(0, 198);
  EXPECT_EQ(w.Level(), 0);
  progress().UpdateWorkbenchLevel(0, 1);
  EXPECT_EQ(w.Level(), 1);
  EXPECT_TRUE(w.qiantai[1]->activeSelf());
  EXPECT_FALSE(w.qiantai[0]->activeSelf());
  EXPECT_EQ(log.Count("柜台编号:0   _level:1"), 1);
  Restart();
  EXPECT_EQ(log.Count("柜台编号:0   _level:1"), 1) << "the stage change does not replay after a restart";
}

// Takings of 80 meet room for 50: 50 go and 30 stay. The second call has room for 100 but gets
// only those 30.
TEST_F(CounterTest, HandOverGivesTheSmallerOfTakingsAndRoom) {
  Workbench& w = counter(0);
  w.UpdateCurrentCoin(80);
  struct Case {
    float capacity, taken;
  };
  for (Case c : {Case{50, 50}, Case{100, 30}}) {
    float before = boss().money;
    EventInfo info;
    info.eventInteger["bossId"] = 0;
    info.eventFloat["capacity"] = c.capacity;
    EventManager::TriggerEvent(Events::kGetCoinToBoss, &info);
    // Read right after the trigger: the hand-over is complete when the event call returns.
    EXPECT_FLOAT_EQ(boss().money - before, c.taken);
  }
  EXPECT_EQ(w.currentCoin, 0);
  EXPECT_EQ(store->GetFloat("Workbench0CurrentCoin"), 0);
}

TEST_F(CounterTest, PileShowsWholeProfitsOfTheTakings) {
  Workbench& w = counter(0);
  w.starff->Profit = 100.9f;
  w.currentCoin = 0;
  // 350.7 over a profit of 100.9 is about 3.5, of which three whole profits show.
  w.UpdateCurrentCoin(350.7f);
  int shown = 0;
  for (auto& c : w.MoneyObj) shown += c->activeSelf();
  EXPECT_EQ(shown, 3);
  w.starff->Profit = 0.5f;
  // Setting the profit directly does not refresh the pile, so this asks for it. Plain division by
  // 0.5 would give 701 profits; the counter shows none instead.
  w.UpdateMoneyObj();
  shown = 0;
  for (auto& c : w.MoneyObj) shown += c->activeSelf();
  EXPECT_EQ(shown, 0) << "a profit below 1 shows no pile";
}

// A guest at the front of counter 0's queue, its order placed.
class ServingTest : public CounterTest {
 protected:
  // Gives up after 600 frames, ten seconds, and returns the guest even if no order was placed.
  // Otherwise it stops on the frame the making begins, so callers can time the order from there.
  Guest* QueueAndOrder() {
    Guest* g = NewGuest(map().GuestTarget[0].point[0]);
    for (int i = 0; i < 600 && !g->isMading; ++i) engine->Step(1.0 / 60);
    return g;
  }
};

TEST_F(ServingTest, TheStaffServesAndPaysOnceAfterItsMakingTime) {
  Workbench& w = counter(0);
  float profit = w.starff->Profit;
  ASSERT_GT(profit, 0);
  // The total belongs to the class and not to this counter, so payments are measured as a
  // difference.
  double paidBefore = Workbench::totalPaid;
  Guest* g = QueueAndOrder();
  ASSERT_TRUE(g->isMading);
  double start = engine->time().time();
  while (!g->getIce && engine->time().time() - start < 30) engine->Step(1.0 / 60);
  EXPECT_NEAR(engine->time().time() - start, w.starff->MadeTime, 0.1) << "an order takes the making time";
  EXPECT_FLOAT_EQ(w.currentCoin, profit);
  EXPECT_EQ(progress().A_GuestNum(), 1);
  // Leaves time for a second payment to show up, should the order end twice.
  engine->Advance(10);
  EXPECT_FLOAT_EQ(static_cast<float>(Workbench::totalPaid - paidBefore), profit) << "paid exactly once";
}

TEST_F(ServingTest, ASpeedUpServesAtOnceAndTheNormalEndPaysNothingMore) {
  Workbench& w = counter(0);
  float profit = w.starff->Profit;
  double paidBefore = Workbench::totalPaid;
  Guest* g = QueueAndOrder();
  w.quickenEnd();
  // One frame is enough for the guest to hold its ice-cream, far less than the making time.
  engine->Step(1.0 / 60);
  EXPECT_TRUE(g->getIce);
  EXPECT_FLOAT_EQ(w.currentCoin, profit);
  EXPECT_EQ(progress().A_Accelerate(), 1);
  // Runs on past the moment the staff would have finished by itself.
  engine->Advance(10);
  EXPECT_FLOAT_EQ(static_cast<float>(Workbench::totalPaid - paidBefore), profit)
      << "the staff's own end of the order pays nothing";
  EXPECT_EQ(progress().A_GuestNum(), 1);
}

TEST_F(ServingTest, ASpeedUpOnAnEmptyQueueDoesNothing) {
  counter(0).quickenEnd();
  engine->Advance(2);
  EXPECT_EQ(counter(0).currentCoin, 0);
  // A speed-up that served nobody is not counted either.
  EXPECT_EQ(progress().A_Accelerate(), 0);
}

TEST_F(ServingTest, DoubleIncomeHalvesTheMakingWait) {
  Workbench& w = counter(0);
  // Started before the order, so the whole making runs at the halved wait.
  progress().StartDouble();
  Guest* g = QueueAndOrder();
  double start = engine->time().time();
  while (!g->getIce && engine->time().time() - start < 30) engine->Step(1.0 / 60);
  // One order: the begin and end clips (0.5 s each) plus half the making time minus one second.
  EXPECT_NEAR(engine->time().time() - start, 1.0 + (w.starff->MadeTime * 0.5 - 1), 0.1);
}

// The event reaches both open counters, and each compares the staff id with its own; only counter
// 1 may start.
TEST_F(CounterTest, MakingRequestsForOtherCountersAreIgnored) {
  Open(1);
  EventInfo info;
  info.eventInteger["StarffId"] = 1;
  EventManager::TriggerEvent(Events::kBeginMading, &info);
  EXPECT_FALSE(counter(0).starff->isMading);
  EXPECT_TRUE(counter(1).starff->isMading);
}

TEST_F(CounterTest, StaffProfitIsCounterProfitTimesTheWholeKindFactor) {
  Workbench& w = counter(0);
  Starff& s = *w.starff;
  float base = balance().costWorkbenchProfit(w.level, 0);
  // The cast drops the fraction: a factor of 2.9 would count as 2.
  float factor = static_cast<float>(static_cast<int>(balance().costUpgradeCommodity(0).profit[0]));
  EXPECT_FLOAT_EQ(s.Profit, base * factor);
  EXPECT_FLOAT_EQ(s.MadeTime, balance().costUpgradeCommodity(0).time[0]);
  // Only counter 0 is open, so the shop's income is this one staff's profit per second of making.
  EXPECT_NEAR(progress().avgCoin(), s.Profit / s.MadeTime, 1e-4) << "the shop's income per second";
}

}  // namespace
}  // namespace pelvora
