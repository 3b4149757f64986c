/*
 * Feeds a milestone recorder hand-built progress snapshots and checks the names each look returns.
 * The first Observe on a recorder only sets its baseline; later calls name what has been reached
 * since, one time per name. Watches and notes go in through static calls shared between recorders,
 * so the fixture clears them after each test. The last test covers the command-line options that
 * take the file names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Milestones.h"
#include "app/Options.h"

namespace pelvora {
namespace {

using Progress = Milestones::Progress;
using Names = std::vector<std::string>;

// The baseline the tests alter: counter 0 is at level 1 and the other five at 0, kind 0 is at
// level 0 and the others at -1, from which a rise to 0 counts as unlocking.
Progress FirstStart() {
  Progress p;
  p.counterLevels = {1, 0, 0, 0, 0, 0};
  p.kindLevels = {0, -1, -1, -1, -1, -1};
  p.coins = 100;
  return p;
}

class MilestonesTest : public ::testing::Test {
 protected:
  // The hooks outlive a recorder, so a watch or note left here would turn up in the next test's
  // names.
  void TearDown() override { Milestones::ResetHooks(); }
};

// One change from a first start, and the names it must produce (in the recorder's order).
struct Step {
  const char* what;
  std::function<void(Progress&)> change;
  Names expected;
};

TEST_F(MilestonesTest, EachChangeFromAFirstStartNamesWhatItReached) {
  // Changes to counters, kinds and the treasury also bring first_purchase; shop level, couriers,
  // achievements and coins do not. A jump gives each named threshold it passes: treasury level 60
  // passes 2, 10 and 50.
  const std::vector<Step> steps = {
      {"nothing changed", [](Progress&) {}, {}},
      {"a counter level bought", [](Progress& p) { p.counterLevels[0] = 2; }, {"first_purchase", "counter1_level_2"}},
      {"a counter opened", [](Progress& p) { p.counterLevels[1] = 1; }, {"first_purchase", "counter2_open"}},
      {"a kind unlocked", [](Progress& p) { p.kindLevels[1] = 0; }, {"first_purchase", "kind1_unlocked"}},
      {"a kind upgrade started", [](Progress& p) { p.upgradingKind = 0; }, {"first_purchase", "kind0_level_1_started"}},
      {"several kind levels at once", [](Progress& p) { p.kindLevels[0] = 3; },
       {"first_purchase", "kind0_level_1", "kind0_level_2", "kind0_level_3"}},
      {"facility thresholds crossed in one jump", [](Progress& p) { p.treasuryLevel = 60; },
       {"first_purchase", "treasury_level_2", "treasury_level_10", "treasury_level_50"}},
      {"shop levels past the last one named", [](Progress& p) { p.shopLevel = 25; },
       {"shop_level_2",  "shop_level_3",  "shop_level_4",  "shop_level_5",  "shop_level_6",  "shop_level_7",
        "shop_level_8",  "shop_level_9",  "shop_level_10", "shop_level_11", "shop_level_12", "shop_level_13",
        "shop_level_14", "shop_level_15", "shop_level_16", "shop_level_17", "shop_level_18", "shop_level_19",
        "shop_level_20"}},
      {"the second courier", [](Progress& p) { p.couriers = 2; }, {"second_courier"}},
      {"an achievement claimed", [](Progress& p) { p.achievementsClaimed = 1; }, {"first_achievement_claimed"}},
      {"coins past two powers of ten", [](Progress& p) { p.coins = 12345; }, {"coins_1e3", "coins_1e4"}},
      {"coins earned reach a power exactly", [](Progress& p) { p.earned = 1000; },
       {"earned_1e1", "earned_1e2", "earned_1e3"}},
  };
  for (const Step& step : steps) {
    // A new recorder for each case, so that names already given in one case cannot silence
    // another.
    Milestones m;
    Progress p = FirstStart();
    EXPECT_TRUE(m.Observe(p).empty()) << step.what << ": the first look only takes note";
    step.change(p);
    EXPECT_EQ(m.Observe(p), step.expected) << step.what;
    EXPECT_TRUE(m.Observe(p).empty()) << step.what << ": each name comes once";
  }
}

TEST_F(MilestonesTest, WhatAContinuedSaveHadIsNotClaimedAgain) {
  Milestones m;
  Progress p = FirstStart();
  p.counterLevels = {120, 60, 1, 0, 0, 0};
  p.kindLevels = {2, 0, -1, -1, -1, -1};
  p.shopLevel = 30;
  p.coins = 5e6;
  EXPECT_TRUE(m.Observe(p).empty());
  p.counterLevels[2] = 2;
  p.counterLevels[3] = 1;
  // Counter names count from one while the arrays count from zero: index 2 going from 1 to 2 gives
  // counter3_level_2, and index 3 going from 0 to 1 gives counter4_open. The levels had at the
  // first look stay unnamed.
  EXPECT_EQ(m.Observe(p), (Names{"first_purchase", "counter3_level_2", "counter4_open"}));
}

TEST_F(MilestonesTest, HeldCoinsCountEachPowerOnceThoughPurchasesLowerThem) {
  Milestones m;
  Progress p = FirstStart();
  m.Observe(p);
  p.coins = 1500;
  EXPECT_EQ(m.Observe(p), Names{"coins_1e3"});
  // Falling to 20 and climbing to 1400 crosses 1000 a second time, but 1500 already gave that
  // name, so the next one waits for 10000.
  p.coins = 20;
  EXPECT_TRUE(m.Observe(p).empty());
  p.coins = 1400;
  EXPECT_TRUE(m.Observe(p).empty());
  p.coins = 10000;
  EXPECT_EQ(m.Observe(p), Names{"coins_1e4"});
}

TEST_F(MilestonesTest, StepsNotedOrWatchedFromOutsideAreRecordedOnce) {
  Milestones::WatchStoredInt("someFeatureStep", "feature_step_");
  Milestones m;
  Progress p = FirstStart();
  // One value for the one watch registered above. It starts at 1, so the later jump to 3 must name
  // steps 2 and 3.
  p.watched = {1};
  Milestones::Note("noted_while_loading");
  EXPECT_TRUE(m.Observe(p).empty()) << "step 1 was had before the recording";
  p.watched = {3};
  Milestones::Note("tutorial_step_2");
  Milestones::Note("tutorial_step_2");
  // The note made before the first look was held back, not lost, and arrives now. Watched steps
  // come before notes, and the doubled note gives one name.
  EXPECT_EQ(m.Observe(p), (Names{"feature_step_2", "feature_step_3", "noted_while_loading", "tutorial_step_2"}));
  EXPECT_TRUE(m.Observe(p).empty());
  // A recorder started later still hears the notes it has not seen.
  Milestones later;
  // Step 3 is part of this recorder's baseline, so only the notes are left for its second look.
  later.Observe(p);
  EXPECT_EQ(later.Observe(p), (Names{"noted_while_loading", "tutorial_step_2"}));
}

TEST(MilestonesOptions, FilesAreNamedOnTheCommandLine) {
  std::string error;
  auto o = Options::Parse({"--headless", "--milestones", "m.jsonl", "--series", "s.jsonl"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->milestones, "m.jsonl");
  EXPECT_EQ(o->series, "s.jsonl");
  // As the last argument the flag has nothing after it, so Parse returns no options and names the
  // flag.
  for (const char* flag : {"--milestones", "--series"}) {
    EXPECT_FALSE(Options::Parse({"--headless", flag}, error)) << flag;
    EXPECT_EQ(error, std::string(flag) + " needs a value");
  }
}

}  // namespace
}  // namespace pelvora
