#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "core/XLocalization.h"
#include "platform/SystemInfo.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "screens/Tutorial.h"
#include "support/GameFixture.h"
#include "support/LookFrames.h"
#include "support/TutorialWalker.h"

namespace pelvora {
namespace {

using testing::Name;
using testing::OffscreenWindow;
using testing::OutDir;
using testing::Shape;

class TutorialLookTest : public testing::GameFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    const Shape& s = GetParam();
    backend_ = OffscreenWindow(s);
    ASSERT_TRUE(backend_) << "no offscreen renderer";
    GameScenes::withTutorial = true;
    NewEngine();
    engine->SetScreenSize(s.width, s.height);
    StartGame();
    // Rich from the start: the steps that wait for coins go on at once.
    progress().UpdateCoin(1e9f);
  }
  void TearDown() override {
    engine.reset();
    backend_.reset();
    SystemInfo::SetLanguageOverride("");
    XLocalization::Reset();
  }
  std::unique_ptr<SdlBackend> backend_;
};

// Every step's frame is written out; on each the pointer's tip is on the step's target and the
// description box, wholly on the screen, leaves the target uncovered.
TEST_P(TutorialLookTest, EveryStepPointsAtItsTargetWithTheBoxBeside) {
  const Shape& s = GetParam();
  std::set<int> seen;
  testing::WalkTutorial(*engine, 900, [&](int entry) {
    // The camera's glide and the panels' opening settle first.
    engine->Advance(1.5);
    Tutorial& t = *Tutorial::tutorial;
    ASSERT_TRUE(t.shown()) << entry;
    seen.insert(entry);
    std::string what = "tutorial_entry" + std::to_string(entry);
    std::filesystem::path file = OutDir() / (Name(s) + "_" + what + ".png");
    EXPECT_TRUE(backend_->SavePng(*engine, file.string())) << file;
    auto target = t.targetScreenPoint();
    ASSERT_TRUE(target) << what;
    EXPECT_TRUE(target->x > 0 && target->y > 0 && target->x < float(s.width) && target->y < float(s.height))
        << what << ": the target is off the screen";
    Vec2 anchor = t.anchor->ScreenPosition();
    EXPECT_LT(std::hypot(anchor.x - target->x, anchor.y - target->y), 2.0f) << what << ": the pointer is not on its target";
    Rect box = t.desGround->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FALSE(box.Contains(*target)) << what << ": the box covers the target";
    EXPECT_GE(box.x, 0) << what;
    EXPECT_GE(box.y, 0) << what;
    EXPECT_LE(box.x + box.width, float(s.width)) << what;
    EXPECT_LE(box.y + box.height, float(s.height)) << what;
    // The pointer picture does not sit under the box either.
    Rect hand = t.Click->GetComponent<RectTransform>()->ScreenRect();
    bool apart = hand.x + hand.width <= box.x || box.x + box.width <= hand.x || hand.y + hand.height <= box.y ||
                 box.y + box.height <= hand.y;
    EXPECT_TRUE(apart) << what << ": the box covers the pointer";
  });
  EXPECT_TRUE(Tutorial::done);
  EXPECT_EQ(seen.size(), TutorialData::kEntriesUsed);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TutorialLookTest,
                         ::testing::Values(Shape{1280, 720, "en"}, Shape{1280, 720, "zh"}, Shape{1024, 768, "en"},
                                           Shape{1024, 768, "zh"}, Shape{2436, 1125, "en"}, Shape{2436, 1125, "zh"}),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace pelvora
