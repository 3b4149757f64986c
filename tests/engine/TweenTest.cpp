/*
 * Checks the easing curves and the tween component that moves, turns, scales and colours objects
 * along them. Tweens are created on an object through static functions, adjusted through their
 * fields, and then driven by engine frames of mostly 0.1 seconds or directly through Advance. A
 * shared counter records completion callbacks, which shows that an end is reported once and not
 * too early. Further tests cover pausing, delays, loops, killing, hidden objects, and fast play in
 * which nobody sees the frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Easing.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"

namespace pelvora {
namespace {

struct EaseCase {
  Ease ease;
  const char* name;
  float middle;  // the value at t = 0.5
};

// Middle values worked out from the textbook curves by hand.
const EaseCase kEases[] = {
    {Ease::Linear, "Linear", 0.5f},         {Ease::InQuad, "InQuad", 0.25f},
    {Ease::OutQuad, "OutQuad", 0.75f},      {Ease::InOutQuad, "InOutQuad", 0.5f},
    {Ease::InCubic, "InCubic", 0.125f},     {Ease::OutCubic, "OutCubic", 0.875f},
    {Ease::InOutCubic, "InOutCubic", 0.5f}, {Ease::InBack, "InBack", -0.0876975f},
    {Ease::OutBack, "OutBack", 1.0876975f}, {Ease::OutElastic, "OutElastic", 1.015625f},
    {Ease::OutBounce, "OutBounce", 0.765625f},
};

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndPassesItsMiddle) {
  for (const EaseCase& c : kEases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, 1), 1);
    EXPECT_NEAR(Easing::Evaluate(c.ease, 0.5f), c.middle, 1e-5);
    // Outside 0..1 the ends hold, and a broken time reads as the start.
    EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, -2), 0);
    EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, 7), 1);
    EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, std::nanf("")), 0);
    // The assertion guards the dereference on the next line.
    ASSERT_TRUE(Easing::FromName(c.name));
    EXPECT_EQ(*Easing::FromName(c.name), c.ease);
  }
  // Names are matched with their case, so this differs from the known OutBack.
  EXPECT_FALSE(Easing::FromName("outback"));
  EXPECT_FALSE(Easing::FromName(""));
}

TEST(Easing, BackAndElasticOvershootTheEndOnTheWay) {
  // Both peaks are sampled at 0.01 to 0.99 without the end points. A curve that stayed within 0..1
  // could not pass 1 here.
  float backPeak = 0, elasticPeak = 0;
  for (int i = 1; i < 100; ++i) {
    backPeak = std::max(backPeak, Easing::Evaluate(Ease::OutBack, i / 100.0f));
    elasticPeak = std::max(elasticPeak, Easing::Evaluate(Ease::OutElastic, i / 100.0f));
  }
  EXPECT_NEAR(backPeak, 1.1f, 0.01f);
  EXPECT_GT(elasticPeak, 1.3f);
}

// The default frame of 0.1 seconds makes ten frames one second, the length of many tweens below,
// so a frame count reads as tenths of the way.
struct TweenScene : ::testing::Test {
  Engine engine;
  GameObject* object = engine.CreateObject("thing");
  int completions = 0;

  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine.Step(dt);
  }
  // Tweens passed here share one counter, so a test with several of them checks the sum of their
  // completions.
  void Count(Tween* t) {
    t->AddOnComplete([this] { ++completions; });
  }
};

TEST_F(TweenScene, APositionTweenFollowsItsEaseOnGameTimeAndEndsOnce) {
  Tween* t = Tween::Position(*object, {0, 0, 0}, {10, -4, 2}, 1);
  // The ease is set after creation and still counts, because no frame has run yet. Halfway
  // through, InQuad gives 0.25, so x is 2.5, y -1 and z 0.5.
  t->ease = Ease::InQuad;
  Count(t);
  Frames(5);
  Vec3 p = object->transform().localPosition();
  EXPECT_NEAR(p.x, 2.5f, 1e-4);
  EXPECT_NEAR(p.y, -1, 1e-4);
  EXPECT_NEAR(p.z, 0.5f, 1e-4);
  EXPECT_TRUE(t->isPlaying());
  // Two more seconds run well past the end; the object must rest exactly on the target and the
  // callback must not repeat.
  Frames(20);
  EXPECT_EQ(object->transform().localPosition(), (Vec3{10, -4, 2}));
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(t->isComplete());
  EXPECT_FALSE(t->isPlaying());
}

TEST_F(TweenScene, RealTimeTweensRunWhileTheGameIsPausedAndGameTimeOnesWait) {
  GameObject* other = engine.CreateObject("menu");
  Tween* game = Tween::Rotation(*object, 0, 90, 1);
  Tween* real = Tween::Rotation(*other, 0, 90, 1);
  real->realTime = true;
  engine.time().SetTimeScale(0);
  Frames(5);
  EXPECT_FLOAT_EQ(object->transform().localRotationZ(), 0);
  EXPECT_NEAR(other->transform().localRotationZ(), 45, 1e-3);
  engine.time().SetTimeScale(2);
  // Two frames at double speed give the game tween 0.4 seconds, or 36 degrees. The real-time one
  // ignores the scale and goes from 0.5 to 0.7 seconds, or 63 degrees.
  Frames(2);
  EXPECT_NEAR(object->transform().localRotationZ(), 36, 1e-3);
  EXPECT_NEAR(other->transform().localRotationZ(), 63, 1e-3);
  EXPECT_FALSE(game->isComplete());
  EXPECT_FALSE(real->isComplete());
}

TEST_F(TweenScene, ADelayHoldsTheStartAndFromCurrentTakesTheValueWhenThePassBegins) {
  object->transform().SetLocalScale({3, 3, 3});
  Tween* grow = Tween::Scale(*object, {1, 1, 1}, {2, 2, 2}, 1);
  // During the delay the object already shows the start value 1, not its own scale of 3. After ten
  // frames the tween is 0.5 seconds into its pass, hence 1.5.
  grow->delay = 0.5f;
  Frames(1);
  EXPECT_EQ(object->transform().localScale(), (Vec3{1, 1, 1}));
  Frames(4);
  EXPECT_EQ(object->transform().localScale(), (Vec3{1, 1, 1}));
  Frames(5);
  EXPECT_NEAR(object->transform().localScale().x, 1.5f, 1e-4);

  GameObject* mover = engine.CreateObject("mover");
  mover->transform().SetLocalPosition({4, 0, 0});
  Tween* slide = Tween::Position(*mover, {-100, -100, 0}, {8, 0, 0}, 1);
  // The start given above, -100, is not used. The object keeps its own place while the delay runs,
  // and the start is read when the delay is over.
  slide->fromCurrent = true;
  slide->delay = 0.25f;
  Frames(2);
  EXPECT_EQ(mover->transform().localPosition(), (Vec3{4, 0, 0}));
  // Moved during the delay, so the pass starts from 6. Eight frames make 0.8 seconds, less the
  // delay of 0.25 leaves 0.55, and 6 + 2 * 0.55 is 7.1.
  mover->transform().SetLocalPosition({6, 0, 0});
  Frames(6);
  EXPECT_NEAR(mover->transform().localPosition().x, 6 + 2 * 0.55f, 1e-4);
}

TEST_F(TweenScene, LoopsRestartOrSwingBackAndCallBackOnlyAtTheVeryEnd) {
  struct Case {
    Tween::LoopType type;
    int loops;
    // Time 1.5 is the middle of the second pass, so restarting and swinging back both read 5. The
    // end tells them apart: a yoyo with two passes finishes at its start, 0, and one with three
    // passes at 10.
    float atOneAndAHalf;
    float end;
  };
  for (Case c : {Case{Tween::LoopType::Restart, 2, 5, 10}, Case{Tween::LoopType::Yoyo, 2, 5, 0},
                 Case{Tween::LoopType::Yoyo, 3, 5, 10}}) {
    SCOPED_TRACE(c.loops);
    completions = 0;
    Tween* t = Tween::Alpha(*object, 0, 10, 1);
    t->loopType = c.type;
    t->loops = c.loops;
    // The tween is started by hand and moved by Advance, with no engine frame in between, so the
    // times in this test are exact.
    t->playOnStart = false;
    t->Play();
    Count(t);
    t->Advance(1.5);
    EXPECT_NEAR(t->currentAlpha(), c.atOneAndAHalf, 1e-4);
    EXPECT_EQ(completions, 0);
    // One long jump past every remaining pass still ends once, at the last pass's end.
    t->Advance(50);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(t->currentAlpha(), c.end);
    t->Advance(5);
    EXPECT_EQ(completions, 1);
    // Removes the tween before the next case puts its own on the same object.
    t->Kill();
  }
}

TEST_F(TweenScene, EndlessLoopsNeverCompleteAndAZeroDurationEndsAtOnce) {
  Tween* spin = Tween::Rotation(*object, 0, 360, 0.5f);
  spin->loops = -1;
  Count(spin);
  // Ten seconds hold twenty passes of 0.5 seconds, none of which may call back.
  Frames(100);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(spin->isPlaying());

  GameObject* other = engine.CreateObject("jump");
  Tween* jump = Tween::Position(*other, {0, 0, 0}, {1, 1, 0}, 0);
  // Endless looping gives way to the zero duration: the first frame puts the object at its target
  // and completes the tween.
  jump->loops = -1;
  Count(jump);
  Frames(1);
  EXPECT_EQ(other->transform().localPosition(), (Vec3{1, 1, 0}));
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenScene, KillStopsAndRemovesTheTweenAndCanFinishItFirst) {
  Tween* t = Tween::Position(*object, {0, 0, 0}, {10, 0, 0}, 1);
  Count(t);
  Frames(3);
  t->Kill();
  // The component is gone as soon as Kill returns, without waiting for a frame.
  EXPECT_EQ(object->GetComponent<Tween>(), nullptr);
  float x = object->transform().localPosition().x;
  Frames(10);
  EXPECT_FLOAT_EQ(object->transform().localPosition().x, x);
  EXPECT_EQ(completions, 0);

  Tween* u = Tween::Position(*object, {0, 0, 0}, {10, 0, 0}, 1);
  Count(u);
  Frames(3);
  // With true the tween first jumps to its end value and calls its listeners, then goes away.
  u->Kill(true);
  EXPECT_FLOAT_EQ(object->transform().localPosition().x, 10);
  EXPECT_EQ(completions, 1);

  // A tween already complete is not completed twice.
  Tween* w = Tween::Position(*object, {0, 0, 0}, {1, 0, 0}, 0.1f);
  Count(w);
  Frames(3);
  // The count rose to 2 when this short tween finished in the frames above; killing it must leave
  // that number alone.
  w->Kill(true);
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenScene, ListenersMayRestartOrKillTheirTween) {
  Tween* t = Tween::Position(*object, {0, 0, 0}, {1, 0, 0}, 0.5f);
  int runs = 0;
  // The listener acts on the tween that is calling it. It plays it again after runs 1 and 2 and
  // kills it in run 3, so Tween must cope with being restarted or removed inside its own callback.
  // Three passes of 0.5 seconds fit easily into the thirty frames.
  t->AddOnComplete([&] {
    if (++runs < 3) t->Play();
    else t->Kill();
  });
  Frames(30);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(object->GetComponent<Tween>(), nullptr);
}

TEST_F(TweenScene, ColourAndAlphaGoToTheGraphicElseTheSpriteAndAreReadable) {
  auto* img = object->AddComponent<Image>();
  Tween* colour = Tween::Colour(*object, {1, 0, 0, 1}, {0, 0, 1, 0.5f}, 1);
  Frames(5);
  EXPECT_NEAR(img->color.r, 0.5f, 1e-4);
  EXPECT_NEAR(img->color.b, 0.5f, 1e-4);
  EXPECT_NEAR(img->color.a, 0.75f, 1e-4);
  // The tween's readable colour has to equal what the image shows, not merely come close to it.
  EXPECT_EQ(colour->currentColor(), img->color);

  GameObject* sprite = engine.CreateObject("sprite");
  auto* sr = sprite->AddComponent<SpriteRenderer>();
  sr->color = {0.2f, 0.4f, 0.6f, 1};
  Tween* fade = Tween::Alpha(*sprite, 1, 0, 1);
  Frames(5);
  EXPECT_NEAR(sr->color.a, 0.5f, 1e-4);
  // An alpha tween changes the alpha and leaves the sprite's other channels as they were set.
  EXPECT_FLOAT_EQ(sr->color.g, 0.4f);
  EXPECT_NEAR(fade->currentAlpha(), 0.5f, 1e-4);

  // Nothing to colour: the value still runs for whoever reads it.
  GameObject* bare = engine.CreateObject("bare");
  Tween* t = Tween::Alpha(*bare, 0, 1, 1);
  // The value can be read before any frame has run and is then the start value.
  EXPECT_FLOAT_EQ(t->currentAlpha(), 0);
  Frames(5);
  EXPECT_NEAR(t->currentAlpha(), 0.5f, 1e-4);
}

TEST_F(TweenScene, AHiddenObjectsTweenWaitsForItToShowAgain) {
  Tween* t = Tween::Position(*object, {0, 0, 0}, {10, 0, 0}, 1);
  Frames(2);
  object->SetActive(false);
  Frames(10);
  EXPECT_FALSE(t->isComplete());
  object->SetActive(true);
  Frames(3);
  // Two frames before hiding and three after make 0.5 seconds; the ten hidden frames add nothing.
  EXPECT_NEAR(object->transform().localPosition().x, 5, 1e-4);
}

// Where nobody sees the frames (fast play that draws nothing) a tween playing for ever sleeps;
// one that ends still plays to its end and calls back, and so does an endless one that ends at
// once.
TEST_F(TweenScene, WhereNobodySeesAnEndlessTweenSleepsAndOnesThatEndStillEnd) {
  engine.SetFastForward(true);
  engine.SetSampleVisuals(false);
  Tween* bob = Tween::Position(*object, {0, 0, 0}, {0, 1, 0}, 0.5f);
  // The endless tween is the one expected to sleep, so its object is still at the start after
  // three seconds.
  bob->loops = -1;
  GameObject* other = engine.CreateObject("slide");
  Tween* slide = Tween::Position(*other, {0, 0, 0}, {2, 0, 0}, 1);
  Count(slide);
  GameObject* third = engine.CreateObject("jump");
  Tween* jump = Tween::Position(*third, {0, 0, 0}, {1, 1, 0}, 0);
  jump->loops = -1;
  Count(jump);
  engine.Advance(3);
  EXPECT_EQ(object->transform().localPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(other->transform().localPosition(), (Vec3{2, 0, 0}));
  EXPECT_EQ(third->transform().localPosition(), (Vec3{1, 1, 0}));
  // One completion comes from the slide and one from the jump, whose zero duration ends it
  // although it is set to loop for ever.
  EXPECT_EQ(completions, 2);
  // Seen again and played again, it moves.
  engine.SetSampleVisuals(true);
  // The test plays the tween again after visuals are back on. A quarter second is half a pass, so
  // y should be well above the loose bound of 0.1.
  bob->Play();
  engine.Advance(0.25);
  EXPECT_GT(object->transform().localPosition().y, 0.1f);
}

}  // namespace
}  // namespace pelvora
