/*
 * Checks a draw by integer weights from its arithmetic upwards: Walk turns a given number into a
 * candidate's index, Total adds up the weights, and Pick draws with a generator the caller
 * supplies. An empty result means that no candidate can be chosen. The generators have fixed
 * seeds, so a run gives the same draws each time.
 */
#include <gtest/gtest.h>

#include <limits>

#include "services/facade/WeightedDraw.h"

namespace pelvora {
namespace {

TEST(WeightedDrawWalk, TheNumberFallsOnTheCandidateWhoseShareHoldsIt) {
  // Shares count from 1: weight 2 holds 1 and 2, weight 0 holds nothing, weight 3 holds 3 to 5, so
  // 6 lies past the end.
  const std::vector<int64_t> w{2, 0, 3};
  const std::pair<int64_t, size_t> cases[] = {{1, 0}, {2, 0}, {3, 2}, {5, 2}};
  for (const auto& [r, expected] : cases) EXPECT_EQ(WeightedDraw::Walk(w, r), expected) << r;
  EXPECT_FALSE(WeightedDraw::Walk(w, 6));
  EXPECT_FALSE(WeightedDraw::Walk({}, 1));
}

TEST(WeightedDrawPick, WeightsBelowOneTakeCandidatesOut) {
  std::mt19937_64 random(42);
  EXPECT_FALSE(WeightedDraw::Pick({}, random));
  EXPECT_FALSE(WeightedDraw::Pick({0, 0}, random));
  EXPECT_FALSE(WeightedDraw::Pick({-5, 0}, random));
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(WeightedDraw::Pick({0, 5}, random), 1u);
    // A negative server weight counts as 0: it neither wins nor shrinks the others' share.
    EXPECT_EQ(WeightedDraw::Pick({-1000, 1}, random), 1u);
  }
}

TEST(WeightedDrawPick, ChancesFollowTheWeightsForFixedSeeds) {
  for (uint64_t seed : {1ull, 7ull, 2024ull}) {
    std::mt19937_64 random(seed);
    int counts[3] = {0, 0, 0};
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) ++counts[*WeightedDraw::Pick({3, 1, 0}, random)];
    EXPECT_EQ(counts[2], 0);
    // Over 40,000 draws the standard deviation of this share is about 0.002, so 0.01 leaves wide
    // room.
    EXPECT_NEAR(counts[0] / double(draws), 0.75, 0.01) << seed;
    EXPECT_NEAR(counts[1] / double(draws), 0.25, 0.01) << seed;
  }
}

TEST(WeightedDrawTotal, IsKeptIn64Bits) {
  const int64_t max32 = std::numeric_limits<int32_t>::max();
  // The negative weight adds nothing; the sum, 6,442,450,941, does not fit in 32 bits.
  std::vector<int64_t> w{max32, max32, max32, -max32};
  EXPECT_EQ(WeightedDraw::Total(w), 3 * max32);
  EXPECT_EQ(WeightedDraw::Walk(w, 3 * max32), 2u);
  std::mt19937_64 random(3);
  int last = 0;
  for (int i = 0; i < 3000; ++i) last += *WeightedDraw::Pick(w, random) == 2;
  EXPECT_NEAR(last / 3000.0, 1.0 / 3, 0.05);
}

}  // namespace
}  // namespace pelvora
