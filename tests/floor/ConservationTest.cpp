#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorFixture.h"

namespace pelvora {
namespace {

// An hour of play from a first start, with a quit and restart in the middle: every coin a
// counter was paid for a sale is, at every moment, in exactly one place.
class ConservationTest : public testing::FloorFixture {
 protected:
  double Held() {
    double held = 0;
    for (Workbench* w : map().workBench) held += w->currentCoin;
    held += boss().money + treasury().money;
    for (auto& c : map().starff_FlyingCat) {
      if (FlyingCat* cat = c.Get()) held += cat->currentMoney;
    }
    return held + (progress().coinFloat() - startCoins);
  }
  void PlayAndCheck(double seconds) {
    for (double t = 0; t < seconds; t += 1) {
      engine->Advance(1, 1.0 / 30);
      double paid = Workbench::totalPaid;
      ASSERT_NEAR(Held(), paid, 0.01 + paid * 1e-4) << "at " << engine->time().time() << " s";
    }
  }
  float startCoins = 0;
};

TEST_F(ConservationTest, AnHourOfPlayLosesAndCreatesNothingAcrossARestart) {
  StartGame();
  startCoins = progress().coinFloat();
  PlayAndCheck(1800);
  double paidBeforeQuit = Workbench::totalPaid;
  ASSERT_GT(paidBeforeQuit, 0) << "the shop sold ice-cream";
  Restart();
  PlayAndCheck(1800);
  EXPECT_GT(Workbench::totalPaid, paidBeforeQuit);
  EXPECT_GT(progress().coinFloat(), startCoins) << "sales became coins";
  EXPECT_GT(progress().A_GuestNum(), 100);
}

}  // namespace
}  // namespace pelvora
