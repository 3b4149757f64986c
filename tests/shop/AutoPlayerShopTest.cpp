#include <gtest/gtest.h>

#include "app/AutoPlayer.h"
#include "shop/ShopFixture.h"

namespace pelvora {
namespace {

using testing::ShopFixture;

class AutoPlayerShopTest : public ShopFixture {
 protected:
  AutoPlayerShopTest() { AutoPlayer::enabled = true; }
  ~AutoPlayerShopTest() override { AutoPlayer::enabled = false; }
  AutoPlayer& player() { return *engine->FindObjectOfType<AutoPlayer>(); }
};

TEST_F(AutoPlayerShopTest, FromAFirstStartItUpgradesAKindWithinHalfAnHourAndCompletesIt) {
  ads.ready = false;
  StartGame();
  // No saving for unlocks: kind 1 stays locked, so only the upgrade could change a kind.
  player().saveForUnlockSeconds = 0;
  double played = 0;
  while (KindLevel(0) < 1 && played < 1800) {
    engine->Advance(30);
    played += 30;
  }
  EXPECT_GE(KindLevel(0), 1) << "after " << played << " s";
  EXPECT_LT(played, 1800);
  EXPECT_EQ(progress().CommodityLevel()[1], -1) << "nothing else was given";
}

TEST_F(AutoPlayerShopTest, ItSavesForAnUnlockWithinReachInsteadOfBuyingCheaperLevels) {
  ads.ready = false;
  StartGame();
  // Kind 1 costs 1,500: a few minutes of the first income. Spending on the cheapest level every
  // time would leave it locked for a quarter of an hour.
  double played = 0;
  while (progress().CommodityLevel()[1] < 0 && played < 600) {
    engine->Advance(30);
    played += 30;
  }
  EXPECT_GE(progress().CommodityLevel()[1], 0) << "after " << played << " s";
  EXPECT_GT(progress().WorkbenchLevel()[1], 0) << "counter 2, cheaper still, came first";
}

TEST_F(AutoPlayerShopTest, InTheShopItWatchesVideosAndTakesTheirBars) {
  StartGame();
  player().shopChance = 1;
  player().storeChance = 0;
  float goldTaken = 0;
  for (int second = 0; second < 240; ++second) {
    float before = progress().Gold();
    engine->Advance(1);
    while (!ads.waiting.empty()) ads.Answer(true);
    if (progress().Gold() > before) goldTaken += progress().Gold() - before;
  }
  EXPECT_GT(progress().A_WatchTime(), 1);
  EXPECT_GE(goldTaken, 3) << "the first video's three bars were taken";
  EXPECT_TRUE(shopStore.asked.empty()) << "no store purchase without its chance";
}

}  // namespace
}  // namespace pelvora
