/*
 * Checks how the engine turns frames into game time, physics steps, resumed routines and delayed
 * calls. A host component offers small coroutines that wait in different ways and then record the
 * time or frame count, and the tests drive them with Step or Advance. Time is virtual, so ten
 * minutes pass without real waiting. Other tests cover what hiding and destroying the owner do to
 * pending work, and how time scale and wall clock relate to frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Engine.h"

namespace pelvora {
namespace {

struct Host : Component {
  std::vector<double> marks;
  int fixedSteps = 0;
  std::vector<float> fixedDeltas;
  void FixedUpdate() override {
    ++fixedSteps;
    fixedDeltas.push_back(engine().time().deltaTime());
  }
  Routine WaitThenMark(double s) {
    co_await WaitSeconds(s);
    marks.push_back(engine().time().time());
  }
  // Marks before it waits, so the first mark comes at the start. The loop has no end of its own;
  // stopping the routine or hiding its object ends it.
  Routine Ticker() {
    for (;;) {
      marks.push_back(engine().time().time());
      co_await WaitSeconds(1);
    }
  }
  // The lambda copies the pointers, not what they point to, so flag and counter must outlive the
  // routine.
  Routine UntilFlag(bool* flag, int* checks) {
    co_await WaitUntil([=] {
      ++*checks;
      return *flag;
    });
    marks.push_back(engine().time().time());
  }
  Routine Steps(int n) {
    for (int i = 0; i < n; ++i) co_await WaitPhysicsStep();
    marks.push_back(engine().time().time());
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame();
    marks.push_back(static_cast<double>(engine().time().frameCount()));
  }
};

class TimeTest : public ::testing::Test {
 protected:
  Engine engine;
  Host* host = engine.CreateObject("host")->AddComponent<Host>();
};

TEST_F(TimeTest, PhysicsStepsRunAtFixedRateInsideFrames) {
  struct Case {
    double frame;
    int frames;
    int expectedSteps;
  };
  // Time left over carries into the next frame: 0.05 seconds hold two and a half steps of 0.02, so
  // two such frames give 5 steps. Sixty frames of 1/60 make one second, hence 50.
  for (Case c : {Case{0.01, 4, 2}, Case{0.02, 3, 3}, Case{0.05, 2, 5}, Case{1.0 / 60, 60, 50}}) {
    Engine e;
    Host* h = e.CreateObject("h")->AddComponent<Host>();
    for (int i = 0; i < c.frames; ++i) e.Step(c.frame);
    EXPECT_EQ(h->fixedSteps, c.expectedSteps) << "frame " << c.frame;
    for (float d : h->fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f) << "a step's frame time is the step time";
  }
}

TEST_F(TimeTest, AStalledFrameRunsABoundedNumberOfCatchUpSteps) {
  engine.Step(30.0);
  // The 30-second frame counts as a third of a second, and 0.333 / 0.02 is about 16.7, so 17 steps
  // are the upper bound.
  EXPECT_LE(host->fixedSteps, 17);
  EXPECT_NEAR(engine.time().time(), 1.0 / 3.0, 1e-9);
}

TEST_F(TimeTest, WaitSecondsResumesAtTheFirstFrameAfterTheTime) {
  host->StartRoutine("w", host->WaitThenMark(1.0));
  engine.Advance(0.99, 0.01);
  EXPECT_TRUE(host->marks.empty());
  engine.Advance(0.02, 0.01);
  ASSERT_EQ(host->marks.size(), 1u);
  // The tolerance is a little more than one frame of 0.01, as the routine can resume up to a frame
  // late.
  EXPECT_NEAR(host->marks[0], 1.0, 0.011);
}

TEST_F(TimeTest, TenMinutesOfTickerInVirtualTime) {
  host->StartRoutine("tick", host->Ticker());
  engine.Advance(600.0);
  EXPECT_EQ(host->marks.size(), 601u) << "runs at once, then once a second";
}

TEST_F(TimeTest, WaitUntilIsCheckedOncePerFrame) {
  bool flag = false;
  int checks = 0;
  host->StartRoutine("u", host->UntilFlag(&flag, &checks));
  for (int i = 0; i < 5; ++i) engine.Step(0.1);
  // Starting the routine adds no check of its own: five frames make exactly five.
  EXPECT_EQ(checks, 5);
  flag = true;
  engine.Step(0.1);
  EXPECT_EQ(host->marks.size(), 1u);
}

TEST_F(TimeTest, PhysicsStepAndFrameWaitsCount) {
  host->StartRoutine("s", host->Steps(3));
  host->StartRoutine("f", host->Frames(2));
  engine.Step(0.02);
  engine.Step(0.02);
  // With one physics step per frame, the routine waiting for two frames is done, while the one
  // waiting for three steps needs the next frame.
  ASSERT_EQ(host->marks.size(), 1u);
  EXPECT_EQ(host->marks[0], 2.0) << "two frames later";
  engine.Step(0.02);
  ASSERT_EQ(host->marks.size(), 2u);
}

TEST_F(TimeTest, RoutinesStopByNameAndWhenTheObjectIsHidden) {
  host->StartRoutine("a", host->Ticker());
  host->StartRoutine("b", host->Ticker());
  host->StopRoutine("a");
  EXPECT_FALSE(host->IsRoutineRunning("a"));
  EXPECT_TRUE(host->IsRoutineRunning("b"));
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->IsRoutineRunning("b"));
  host->gameObject().SetActive(true);
  // Counted after the object is shown again, so a ticker that came back to life would add marks
  // during the three seconds below.
  size_t before = host->marks.size();
  engine.Advance(3);
  EXPECT_EQ(host->marks.size(), before) << "a hidden object's routines are not resumed later";
}

TEST_F(TimeTest, DelayedCallsOnceRepeatingCancelledAndWhileHidden) {
  int once = 0, repeat = 0, cancelled = 0;
  host->Invoke("once", 0.5, [&] { ++once; });
  host->InvokeRepeating("rep", 1.0, 1.0, [&] { ++repeat; });
  host->Invoke("gone", 0.5, [&] { ++cancelled; });
  host->CancelInvoke("gone");
  host->gameObject().SetActive(false);
  engine.Advance(3.5);
  EXPECT_EQ(once, 1);
  // Within 3.5 seconds the repeating call is due at 1, 2 and 3.
  EXPECT_EQ(repeat, 3) << "delayed calls keep running while the object is hidden";
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(host->IsInvoking("rep"));
  engine.Destroy(&host->gameObject());
  engine.Advance(3);
  EXPECT_EQ(repeat, 3) << "destroying the owner ends its calls";
}

TEST_F(TimeTest, TimeScaleSlowsGameTimeNotRealTime) {
  engine.time().SetTimeScale(0.5);
  // Ten frames of 0.1 make one real second; at half speed game time moves on by 0.5.
  engine.Advance(1.0, 0.1);
  EXPECT_NEAR(engine.time().time(), 0.5, 1e-9);
  EXPECT_NEAR(engine.time().unscaledTime(), 1.0, 1e-9);
}

TEST_F(TimeTest, VirtualClockFollowsFrames) {
  auto clock = std::make_shared<VirtualClock>(LocalDateTime::FromParts(2026, 1, 1, 12, 0, 0));
  EngineServices s;
  s.clock = clock;
  Engine e(s);
  // Ninety seconds of frames move the supplied clock from 12:00:00 to 12:01:30.
  e.Advance(90);
  EXPECT_EQ(e.Now().ToText(), "2026-01-01 12:01:30");
}

}  // namespace
}  // namespace pelvora
