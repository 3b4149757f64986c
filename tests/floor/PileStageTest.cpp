/*
 * Checks that counter 0's takings appear on the pile of its current stage: the tests set takings,
 * raise the level through progress(), then look at which pile is active and how many coins show.
 * Levels 1 to 199 use stage 0, 200 to 399 stage 1, and those tested from 400 up stage 2. The
 * spawner is stopped at each start, restarts included, so new guests don't disturb the takings.
 */
#include <gtest/gtest.h>

#include "floor/FloorFixture.h"

namespace pelvora {
namespace {

class PileStageTest : public testing::FloorFixture {
 protected:
  void SetUp() override {
    StartGame();
    StopSpawner();
  }

  // Sets counter 0's takings to `coins` at a profit of 10 a coin of the pile.
  void Takings(float coins) {
    Workbench& w = counter(0);
    w.starff->Profit = 10;
    // Zeroed first, so that takings left by an earlier case don't count towards this one.
    w.currentCoin = 0;
    w.UpdateCurrentCoin(coins);
  }

  // Pile coins the player can see.
  int VisibleCoins() {
    int shown = 0;
    // activeInHierarchy is false under an inactive parent, so a coin on a hidden pile adds
    // nothing.
    for (auto& c : counter(0).MoneyObj) shown += c->activeInHierarchy();
    return shown;
  }

  void ExpectStageShown(size_t stage, int level) {
    Workbench& w = counter(0);
    ASSERT_EQ(w.moneyParent.size(), 3u);
    for (size_t s = 0; s < w.moneyParent.size(); ++s) {
      EXPECT_EQ(w.moneyParent[s]->activeSelf(), s == stage) << "pile of stage " << s << " at level " << level;
    }
  }
};

TEST_F(PileStageTest, TakingsShowOnThePileOfTheCurrentStage) {
  Workbench& w = counter(0);
  struct Case {
    int level;
    size_t stage;
  };
  for (Case c : {Case{1, 0}, Case{199, 0}, Case{200, 1}, Case{399, 1}, Case{400, 2}, Case{600, 2}}) {
    if (c.level > w.level) progress().UpdateWorkbenchLevel(0, c.level - w.level);
    ASSERT_EQ(w.level, c.level);
    Takings(35);
    ExpectStageShown(c.stage, c.level);
    EXPECT_EQ(VisibleCoins(), 3) << "level " << c.level;
  }
}

TEST_F(PileStageTest, AStageChangeMovesTheTakingsToTheNewPile) {
  Workbench& w = counter(0);
  // From level 1, 198 more gives 199, the last level of stage 0; the single level added below
  // crosses into stage 1.
  progress().UpdateWorkbenchLevel(0, 198);
  Takings(45);
  ASSERT_EQ(VisibleCoins(), 4);
  progress().UpdateWorkbenchLevel(0, 1);
  ExpectStageShown(1, w.level);
  EXPECT_EQ(VisibleCoins(), 4) << "the takings show on the stage 1 pile without waiting for the next sale";
}

TEST_F(PileStageTest, TheStoredStageShowsItsPileAfterARestart) {
  progress().UpdateWorkbenchLevel(0, 249);
  Restart();
  StopSpawner();
  ExpectStageShown(1, counter(0).level);
  Takings(35);
  EXPECT_EQ(VisibleCoins(), 3);
}

}  // namespace
}  // namespace pelvora
