#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Report.h"
#include "floor/FloorFixture.h"
#include "platform/ArrayPrefs.h"

namespace pelvora {
namespace {

// What an hour of play is judged by: guests served, coins earned, and where the rest of the money
// stands on the floor.
struct Outcome {
  int served = 0;
  double coins = 0;
  double onFloor = 0;
  uint64_t frames = 0;
  std::string report;
};

// Fast forward against exact play (every 60 Hz frame, every 50 Hz step) on the same save, seed
// and start moment.
class FastForwardPlayTest : public testing::FloorFixture {
 public:
  enum class Shop { FirstStart, Full };

 protected:

  static void SeedFullShop(KeyValueStore& s) {
    ArrayPrefs::SetIntArray(s, "WorkbenchLevel", {500, 500, 500, 500, 500, 500});
    ArrayPrefs::SetIntArray(s, "CommodityLevel", {5, 5, 5, 5, 5, 5});
    for (int i = 0; i < 6; ++i) s.SetInt("Workbench" + std::to_string(i) + "Type", i);
    s.SetInt("TreasuryLevel", 1000);
    s.SetInt("FlyingCarLevel", 1000);
    s.SetInt("SecurityLevel", 600);
    s.SetInt("FlyCatNum", 2);
  }

  Outcome Play(Shop shop, bool fast, double seconds) {
    store = std::make_shared<MemoryStore>();
    if (shop == Shop::Full) SeedFullShop(*store);
    clock = std::make_shared<VirtualClock>(StartMoment());
    NewEngine();
    if (fast) {
      engine->SetFastForward(true);
      engine->SetSampleVisuals(false);
    }
    StartGame();
    engine->Advance(seconds);
    Outcome o;
    o.served = progress().A_GuestNum();
    o.coins = progress().coinFloat();
    for (Workbench* w : map().workBench) o.onFloor += w->currentCoin;
    o.onFloor += boss().money + treasury().money;
    for (auto& c : map().starff_FlyingCat) {
      if (FlyingCat* cat = c.Get()) o.onFloor += cat->currentMoney;
    }
    o.frames = engine->time().frameCount();
    o.report = Report::ProgressLine(*engine);
    return o;
  }
};

struct Span {
  const char* name;
  FastForwardPlayTest::Shop shop;
  double seconds;
};

class FastForwardSpanTest : public FastForwardPlayTest, public ::testing::WithParamInterface<Span> {};

TEST_P(FastForwardSpanTest, KeepsTheOutcomeOfExactPlay) {
  const Span& c = GetParam();
  Outcome exact = Play(c.shop, false, c.seconds);
  Outcome fast = Play(c.shop, true, c.seconds);
  ASSERT_GT(exact.served, 20) << c.name;
  EXPECT_LE(std::abs(fast.served - exact.served), exact.served / 100) << c.name << ": guests served";
  EXPECT_NEAR(fast.coins, exact.coins, exact.coins * 0.01) << c.name << ": coins";
  // Money on its way is counted where it stands; fast play may be a step ahead or behind.
  EXPECT_NEAR(fast.coins + fast.onFloor, exact.coins + exact.onFloor, (exact.coins + exact.onFloor) * 0.01)
      << c.name << ": all money made";
  EXPECT_LT(fast.frames * 2, exact.frames) << c.name << ": fast forward skips the frames without work";
}

// Spans that fit a sanitizer build; a whole hour of each behaves alike.
INSTANTIATE_TEST_SUITE_P(Shops, FastForwardSpanTest,
                         ::testing::Values(Span{"first start", FastForwardPlayTest::Shop::FirstStart, 360},
                                           Span{"full shop", FastForwardPlayTest::Shop::Full, 120}),
                         [](const auto& info) { return std::string(info.param.shop == FastForwardPlayTest::Shop::Full ? "FullShop" : "FirstStart"); });

TEST_F(FastForwardPlayTest, TheSameSeedEndsAlike) {
  Outcome first = Play(Shop::Full, true, 120);
  Outcome second = Play(Shop::Full, true, 120);
  EXPECT_EQ(first.report, second.report);
  EXPECT_EQ(first.frames, second.frames);
}

// Decorations move where somebody sees them: in exact play and in fast frames that are drawn;
// a fast run that draws nothing leaves them standing.
TEST_F(FastForwardPlayTest, DecorationsMoveOnlyWhereTheyAreSeen) {
  struct Case {
    const char* name;
    bool fast, drawn, moves;
  };
  const Case cases[] = {{"exact", false, false, true}, {"fast, drawn", true, true, true}, {"fast, unseen", true, false, false}};
  for (const Case& c : cases) {
    store = std::make_shared<MemoryStore>();
    clock = std::make_shared<VirtualClock>(StartMoment());
    NewEngine();
    if (c.fast) {
      engine->SetFastForward(true);
      engine->SetSampleVisuals(c.drawn);
    }
    StartGame();
    GameObject* decor = engine->Find("Decor");
    ASSERT_NE(decor, nullptr) << c.name;
    std::vector<Vec3> before;
    for (size_t i = 0; i < decor->childCount(); ++i) before.push_back(decor->child(i)->transform().position());
    ASSERT_FALSE(before.empty()) << c.name;
    engine->Advance(5);
    for (size_t i = 0; i < decor->childCount(); ++i) {
      EXPECT_EQ(!(decor->child(i)->transform().position() == before[i]), c.moves) << c.name << ": " << decor->child(i)->name();
    }
  }
}

}  // namespace
}  // namespace pelvora
