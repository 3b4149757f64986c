/*
 * Plays with guests on a started game floor whose spawner is stopped first, so that a test knows
 * where its guests come from. Most tests change the progress, make guests by hand and read the
 * goal, speed or animation they got, or step the engine until they act. The last two bring the
 * game up again and leave the spawner running, because the guests the game makes by itself are
 * what they count.
 */
#include <gtest/gtest.h>

#include <set>

#include "floor/FloorFixture.h"
#include "platform/Animator.h"

namespace pelvora {
namespace {

class GuestTest : public testing::FloorFixture {
 protected:
  void SetUp() override {
    StartGame();
    StopSpawner();
  }
};

TEST_F(GuestTest, SecurityLevelSetsTheIntervalAndTheWalkingSpeed) {
  struct Case {
    int level;
    float interval, speed;
  };
  for (Case c : {Case{1, 1.7f, 5.0f}, Case{2, 1.7f, 5.0f}, Case{5, 1.7f, 5.01f}, Case{6, 1.69f, 5.02f},
                 Case{60, 1.6f, 5.2f}, Case{119, 1.51f, 5.39f}}) {
    // The call takes a change, not a level, so the difference is passed: from level 2 to 5 it is
    // 3.
    progress().UpdateSecurityLevel(c.level - progress().SecurityLevel());
    EXPECT_FLOAT_EQ(spawner().Intervals, c.interval) << c.level;
    Guest* g = NewGuest({-25, -8, 0});
    EXPECT_FLOAT_EQ(g->speed, c.speed) << c.level;
  }
}

TEST_F(GuestTest, GuestsWantOnlyUnlockedKindsAllOfThem) {
  progress().UpdateCommodityLevel(3, 1);  // kinds 0 and 3 unlocked, 1 and 2 locked
  std::set<int> wanted;
  // One guest shows one kind, so sixty are gathered; a single locked kind among them, or a missing
  // unlocked one, makes the sets differ.
  for (int i = 0; i < 60; ++i) wanted.insert(NewGuest({-25, -8, 0})->targetCommodity);
  EXPECT_EQ(wanted, (std::set<int>{0, 3}));
}

TEST_F(GuestTest, AKindSoldNowhereSendsTheGuestThroughRouteSix) {
  progress().UpdateCommodityLevel(3, 1);
  Guest* g = nullptr;
  for (int i = 0; i < 100 && !g; ++i) {
    Guest* c = NewGuest({-25, -8, 0});
    if (c->targetCommodity == 3) g = c;
  }
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->TargetWorkbenchId, 6);
  EXPECT_TRUE(g->TargetIsNull);
  for (int i = 0; i < 60 * 20 && !g->dontBuy->activeSelf(); ++i) engine->Step(1.0 / 60);
  EXPECT_TRUE(g->dontBuy->activeSelf()) << "the refusal bubble";
  for (int i = 0; i < 60 * 30 && g->gameObject().activeSelf(); ++i) engine->Step(1.0 / 60);
  EXPECT_FALSE(g->gameObject().activeSelf()) << "it leaves and is recycled";
}

TEST_F(GuestTest, ARefusedGuestTakesAnotherCounterWithTheRightTurn) {
  Open(1);
  Open(3);
  for (int target : {1, 3}) {
    EXPECT_EQ(counter(target).commodityId, 0);
  }
  Guest* g = NewGuest({-25, -8, 0});
  // Counter 5 lies beyond both open ones, so whichever is taken is to the left; -1 lies before
  // them all and forces the right turn.
  g->TargetWorkbenchId = 5;
  g->CantBuy();
  EXPECT_LT(g->TargetWorkbenchId, 5);
  EXPECT_EQ(g->ani->currentClip(), "LeftWalk");
  g->TargetWorkbenchId = -1;
  g->CantBuy();
  EXPECT_EQ(g->ani->currentClip(), "RightWalk");
}

TEST_F(GuestTest, RecycledGuestsAreReused) {
  ObjectPool* pool = ObjectPool::Instance();
  size_t made = pool->CreatedCount();
  Guest* g = NewGuest({-25, -8, 0});
  std::string look = g->gameObject().name();
  pool->Recycle(&g->gameObject());
  EXPECT_EQ(pool->FreeCount(look), 1u);
  GameObject* again = pool->GetObject(look, "Guest/" + look);
  EXPECT_EQ(again, &g->gameObject());
  EXPECT_EQ(pool->CreatedCount(), made + 1);
  EXPECT_EQ(g->GuestNumbering, -1) << "enabling resets the guest";
}

TEST_F(GuestTest, TheFloorFillsWithSevenGuestsPerOpenCounterBeyondTheFirst) {
  Open(1);
  Open(2);
  Restart();
  int guests = 0;
  for (Guest* g : engine->FindObjectsOfType<Guest>()) guests += g->StartMove;
  EXPECT_EQ(guests, 14);
}

TEST_F(GuestTest, TheSpawnIntervalHalvesDuringDoubleIncome) {
  for (bool dbl : {false, true}) {
    // The store is emptied so that the second round does not start from anything the first one
    // saved.
    store->DeleteAll();
    NewEngine();
    StartGame();
    if (dbl) progress().StartDouble();
    engine->Advance(100, 1.0 / 120);
    // With an interval of 1.7 s this is 100 / 1.7 = 58.8 guests, and 100 / 0.85 = 117.6 during
    // double income.
    double expected = 100 / (dbl ? spawner().Intervals * 0.5 : spawner().Intervals);
    EXPECT_NEAR(spawner().spawned, expected, expected * 0.02 + 1) << (dbl ? "double" : "normal");
  }
}

}  // namespace
}  // namespace pelvora
