/*
 * Runs a small three-clip controller on a real engine and checks what an Animator does when it is
 * first shown and when it is hidden and shown again. The fixture parses the controller, puts a
 * receiver and an animator on a child object, and leaves the default clip already started. The
 * tests then alternate between advancing engine time and reading the current clip, its time, the
 * flags, the event count and the transform.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Engine.h"

namespace pelvora {
namespace {

// A grow-in clip that hands over to a bobbing loop, like a floating hint; "Shown" fires as it
// starts.
constexpr const char* kControllerJson = R"({
  "default": "Appear",
  "flags": {"Wave": "Wave"},
  "clips": {
    "Appear": {"length": 0.35, "next": "Bob", "keys": [{"t": 0, "scale": [0.2, 0.2]}, {"t": 0.35, "scale": [1, 1]}],
               "events": [{"t": 0, "function": "Shown"}]},
    "Bob": {"length": 1, "loop": true, "keys": [
      {"t": 0, "position": [0, 0], "scale": [1, 1]}, {"t": 0.5, "position": [0, 0.5]}, {"t": 1, "position": [0, 0]}]},
    "Wave": {"length": 1, "loop": true, "keys": [{"t": 0, "rotation": 0}, {"t": 0.5, "rotation": 10}]}
  }
})";

struct ShownCounter : Component, AnimationEventReceiver {
  int shown = 0;
  void OnAnimationEvent(const std::string& function) override { Operations().Call(*this, function); }
  // Built before any clip is read, as the game's receivers are, so "Shown" is a known operation.
  static const AnimationOperationTable<ShownCounter>& Operations() {
    static const AnimationOperationTable<ShownCounter> table{{"Shown", [](ShownCounter& c) { ++c.shown; }}};
    return table;
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ShownCounter::Operations();
    auto controller = AnimationLibrary::Parse("Hintish", kControllerJson, error);
    ASSERT_TRUE(controller) << error;
    parent = engine.CreateObject("parent");
    hint = engine.CreateObject("hint", parent);
    // Position and scale differ from the defaults so the tests can tell clip values from the
    // object's own: a scale key of 0.2 on an object scaled by 2 gives 0.4.
    hint->transform().SetLocalPosition({2, 3, 0});
    hint->transform().SetLocalScale({2, 2, 1});
    counter = hint->AddComponent<ShownCounter>();
    animator = hint->AddComponent<Animator>();
    animator->SetController(controller);
  }

  Engine engine;
  GameObject* parent = nullptr;
  GameObject* hint = nullptr;
  ShownCounter* counter = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ShowingAgainReplaysTheDefaultClipFromItsStart) {
  struct Case {
    const char* how;
    std::function<void(bool)> show;
  };
  const Case cases[] = {
      {"the object", [this](bool on) { hint->SetActive(on); }},
      {"its parent", [this](bool on) { parent->SetActive(on); }},
      {"the animator", [this](bool on) { animator->SetEnabled(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The cases share one fixture, so the count keeps growing from case to case and has to be
    // compared with its value at the start of this one.
    int shownBefore = counter->shown;
    engine.Advance(0.6);  // grown in, part way up the bob
    ASSERT_EQ(animator->currentClip(), "Bob");
    // The flag changes the clip at once, with no frame in between.
    animator->SetBool("Wave", true);
    ASSERT_EQ(animator->currentClip(), "Wave");
    engine.Advance(0.3);
    ASSERT_NE(hint->transform().localRotationZ(), 0);

    c.show(false);
    // Time passes while hidden, so the clip time of 0 below also shows that this half second is
    // not counted.
    engine.Advance(0.5);
    c.show(true);

    EXPECT_EQ(animator->currentClip(), "Appear");
    EXPECT_EQ(animator->clipTime(), 0);
    EXPECT_FALSE(animator->GetBool("Wave")) << "flags start over with the clip";
    EXPECT_EQ(counter->shown, shownBefore + 1) << "the start event fires once per showing";
    EXPECT_FLOAT_EQ(hint->transform().localScale().x, 0.4f) << "0.2 of the scale it started with";
    // Channels the controller drives come back to where the object stood before animating.
    EXPECT_FLOAT_EQ(hint->transform().localPosition().y, 3);
    EXPECT_FLOAT_EQ(hint->transform().localRotationZ(), 0);

    // 0.2 s is still inside the 0.35 s clip; the second 0.2 s makes 0.4 s, which is past its end
    // and so in the loop.
    engine.Advance(0.2);
    EXPECT_EQ(animator->currentClip(), "Appear") << "and it plays its full length";
    EXPECT_GT(hint->transform().localScale().x, 0.4f);
    engine.Advance(0.2);
    EXPECT_EQ(animator->currentClip(), "Bob");
  }
}

TEST_F(AnimatorTest, FirstShowingStartsTheDefaultClipOnce) {
  EXPECT_EQ(animator->currentClip(), "Appear");
  EXPECT_EQ(counter->shown, 1);
  // The start event sits at time 0, and moving on from there must not fire it a second time.
  engine.Step(0.1);
  EXPECT_EQ(counter->shown, 1);
  EXPECT_FLOAT_EQ(animator->clipTime(), 0.1f);
}

}  // namespace
}  // namespace pelvora
