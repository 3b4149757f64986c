/*
 * Draws the banner and the ad cards offscreen in several screen shapes and languages, saves a
 * picture of each state and checks that it fits. SetUp brings the game to the point where ads are
 * loaded. The test then moves game time to each state and calls Look, which saves the frame and
 * tests the labels and the bounds of one part.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "support/LookFrames.h"
#include "platform/SystemInfo.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/DrawList.h"
#include "screens/UiLayout.h"

namespace pelvora {
namespace {

using testing::LabelMeasure;
using testing::Name;
using testing::OffscreenWindow;
using testing::OutDir;
using testing::Shape;

class AdsLookTest : public testing::AdsFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    const Shape& s = GetParam();
    backend_ = OffscreenWindow(s);
    // A fatal failure in SetUp skips the test body, but TearDown still runs; resetting an empty
    // pointer there does nothing.
    ASSERT_TRUE(backend_) << "no offscreen renderer";
    measure_ = std::make_unique<LabelMeasure>();
    NewEngine();
    engine->SetScreenSize(s.width, s.height);
    StartWithAds();
    NoIncome();
  }
  void TearDown() override {
    // Released in the reverse of the order in which SetUp made them.
    engine.reset();
    measure_.reset();
    backend_.reset();
  }

  // Writes the frame and checks the layer's labels, and that `part` lies on the screen.
  void Look(const std::string& what, const char* part) {
    engine->Step(1.0 / 60);
    std::filesystem::path file = OutDir() / ("ads_" + Name(GetParam()) + "_" + what + ".png");
    EXPECT_TRUE(backend_->SavePng(*engine, file.string())) << file;
    if (measure_ && measure_->ready()) {
      // The rfind from position 0 is a prefix test, so labels outside the overlay are left out.
      for (const std::string& fault : measure_->Overflows(*engine, [](const DrawItem&, const std::string& path) { return path.rfind("AdOverlay/", 0) == 0; })) ADD_FAILURE() << what << ": " << fault;
    }
    GameObject* o = Ad(part);
    // This leaves only Look; the test goes on with its next state.
    ASSERT_TRUE(o && o->activeInHierarchy()) << what << ": " << part << " is not shown";
    Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_GE(r.x, 0) << what;
    EXPECT_GE(r.y, 0) << what;
    EXPECT_LE(r.x + r.width, static_cast<float>(GetParam().width)) << what;
    EXPECT_LE(r.y + r.height, static_cast<float>(GetParam().height)) << what;
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<LabelMeasure> measure_;
};

TEST_P(AdsLookTest, TheBannerAndTheCardsFitAndAreWrittenOut) {
  std::string error;
  const UiLayout* layout = UiLayout::Get(AdOverlay::kLayout, error);
  ASSERT_TRUE(layout) << error;
  double turn = layout->Number("bannerLineSeconds").value_or(1);
  // Each of the banner's lines in its turn.
  ASSERT_TRUE(facade().ShowBanner(BannerAdsSDKType::UPAdsBanner));
  GameObject* lines = Ad("banner/lines");
  ASSERT_TRUE(lines);
  for (size_t i = 0; i < lines->childCount(); ++i) {
    // Looks half a second into each line's turn, then waits out the rest. Look adds a sixtieth of
    // a second each time, a drift that is small against that half second.
    engine->Advance(0.5);
    Look("banner" + std::to_string(i), ("banner/lines/line" + std::to_string(i) + "/text").c_str());
    engine->Advance(turn - 0.5);
  }
  facade().HideBanner(BannerAdsSDKType::UPAdsBanner);
  // Every promotion, on a video and on an interstitial.
  GameObject* promos = Ad("card/window/promos");
  ASSERT_TRUE(promos);
  for (size_t i = 0; i < promos->childCount(); ++i) {
    TapDouble();
    // The fixture's video lasts 15 s: 4 s is within the countdown, and the 12 s more below reach
    // 16 s, after the reward.
    engine->Advance(4);
    Look("video" + std::to_string(i), "card/window");
    engine->Advance(12);
    Look("video_earned" + std::to_string(i), "card/window");
    TapAd("card/window/close");
    engine->Advance(1.5);
    VideoAds::Current().PlayInter();
    engine->Advance(1);
    Look("inter" + std::to_string(i), "card/window");
    // With the 1 s above this makes 3.5 s, past the 3 s delay of the close button.
    engine->Advance(2.5);
    Look("inter_closable" + std::to_string(i), "card/window/close");
    TapAd("card/window/close");
    engine->Advance(1.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdsLookTest,
                         ::testing::Values(Shape{1280, 720, "en"}, Shape{1280, 720, "zh"}, Shape{1024, 768, "en"},
                                           Shape{1024, 768, "zh"}, Shape{2436, 1125, "en"}, Shape{2436, 1125, "zh"}),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace pelvora
