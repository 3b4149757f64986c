/*
 * Runs the game with AutoPlayer switched on and checks how far its own taps get: shop growth, the
 * guide, the offline reward, the double-income video and repeatable runs. Each test prepares the
 * fake ads, the store or a flag, starts a game, advances the engine's clock and reads the
 * progress. The tests send no taps themselves. Videos stay open until ads.Answer is called, so a
 * test decides when one ends.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "app/GameScenes.h"
#include "app/Report.h"
#include "core/StoreKeys.h"
#include "screens/NoticeBox.h"
#include "screens/ScreensFixture.h"
#include "screens/Tutorial.h"

namespace pelvora {
namespace {

using testing::ScreensFixture;

class AutoPlayerTest : public ScreensFixture {
 protected:
  // The switch is static and outlives the fixture, so the destructor turns it off again for the
  // tests that follow in the same process.
  AutoPlayerTest() { AutoPlayer::enabled = true; }
  ~AutoPlayerTest() override { AutoPlayer::enabled = false; }
  // Looked up on each call because NewEngine replaces the objects. It dereferences unchecked, so a
  // game must be started first.
  AutoPlayer& player() { return *engine->FindObjectOfType<AutoPlayer>(); }
};

TEST_F(AutoPlayerTest, FromAFirstStartItGrowsTheShopByTappingAlone) {
  ads.ready = false;
  StartGame();
  engine->Advance(600);
  MyPlayerManager& p = progress();
  EXPECT_GT(player().taps(), 100);
  EXPECT_GT(p.shopLevel(), 1);
  EXPECT_GT(p.TreasuryLevel(), 1);
  EXPECT_GT(p.FlyingCarLevel(), 1);
  EXPECT_GT(p.WorkbenchLevel()[0], 1);
  EXPECT_GT(p.UnclockWorkbenchNum(), 1);
  EXPECT_GT(p.A_Accelerate(), 0);
  // What it earned it claimed: a level-up left waiting would stop the level at its first full bar.
  EXPECT_GT(p.shopLevel(), 5);
  // Security pays back later than the counters and carriers: once it does, it is bought too.
  double played = 600;
  // Goes on in one-minute steps, at most 30 of them (600 s to 2400 s), and stops once the level
  // leaves 1.
  while (p.SecurityLevel() == 1 && played < 2400) {
    engine->Advance(60);
    played += 60;
  }
  EXPECT_GT(p.SecurityLevel(), 1) << "after " << played << " s";
}

TEST_F(AutoPlayerTest, ItFollowsTheGuideToItsEndAndClosesTheNoticeLeftOver) {
  GameScenes::withTutorial = true;
  ads.ready = false;
  StartGame();
  double played = 0;
  while (!Tutorial::done && played < 1200) {
    engine->Advance(30);
    played += 30;
  }
  ASSERT_TRUE(Tutorial::done) << "after " << played << " s, waiting on step " << Tutorial::step;
  // The closing words would otherwise cover the floor for good (and the counters behind them).
  engine->Advance(10);
  ASSERT_NE(NoticeBox::instance, nullptr);
  EXPECT_FALSE(NoticeBox::instance->shown());
}

TEST_F(AutoPlayerTest, ItTakesTheOfflineRewardOnceWithinAMinute) {
  store->SetString(StoreKeys::kLastTimeGetReward, StartMoment().AddSeconds(-7200).ToText());
  StartGame();
  engine->Advance(60);
  EXPECT_GT(OfflineRewardPanel::paidThisRun, 100);
  // Copied before Restart, after which the static total must read 0: the second start finds
  // nothing left to pay.
  double paid = OfflineRewardPanel::paidThisRun;
  Restart();
  engine->Advance(30);
  EXPECT_EQ(OfflineRewardPanel::paidThisRun, 0);
  EXPECT_GT(paid, 0);
}

TEST_F(AutoPlayerTest, ItWatchesTheDoubleIncomeVideoWhenOneIsThere) {
  StartGame();
  engine->Advance(20);
  ASSERT_FALSE(ads.waiting.empty());
  ads.Answer(true);
  EXPECT_TRUE(progress().isDouble());
  // Without a video it never asks.
  ads.ready = false;
  int asked = ads.videosAsked;
  engine->Advance(400);
  EXPECT_EQ(ads.videosAsked, asked);
}

TEST_F(AutoPlayerTest, ItsChoicesFollowTheSeed) {
  // Empties the store and sets the clock back before the new engine starts, so both runs begin
  // alike. storeWrites is taken out of the report and does not count in the comparison.
  auto play = [this] {
    store->DeleteAll();
    clock->Set(StartMoment());
    NewEngine();
    StartGame();
    engine->Advance(150);
    int taps = player().taps();
    nlohmann::json line = nlohmann::json::parse(Report::ProgressLine(*engine));
    line.erase("storeWrites");
    return std::pair{taps, line.dump()};
  };
  ads.ready = false;
  auto first = play();
  auto second = play();
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

}  // namespace
}  // namespace pelvora
