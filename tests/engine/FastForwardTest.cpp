/*
 * Plays the same work twice, frame by frame and in fast forward, and compares what happened and
 * when. Small components write engine times into logs while delayed calls, routines, requested
 * updates, enabling and animation events run. Fast forward may skip frames, but the work must
 * still land in the frames where exact play puts it. Components are configured after they are
 * added and before the engine first advances, because their updates use that setup.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Animator.h"
#include "platform/Engine.h"

namespace pelvora {
namespace {

using Marks = std::vector<std::pair<std::string, double>>;

// Work with known moments: delayed calls (one set by another), routine waits of every kind and a
// routine that sleeps through physics steps.
struct Clockwork : Component {
  Marks marks;
  bool flag = false;
  // Starts at 0, so the check on it also fails if the routine never gets past its wait.
  float stepDelta = 0;
  void Mark(const std::string& what) { marks.emplace_back(what, engine().time().time()); }
  void Start() override {
    Invoke("call", 0.5, [this] {
      Mark("call");
      // The inner delay counts from the outer call, so "again" comes at about 0.5 + 0.75 = 1.25 s.
      Invoke("again", 0.75, [this] {
        Mark("again");
        flag = true;
      });
    });
    StartRoutine("waits", Waits());
    StartRoutine("steps", Steps());
  }
  Routine Waits() {
    co_await WaitSeconds(1.1);
    Mark("seconds");
    co_await NextFrame();
    Mark("next frame");
    // The routine gets here soon after 1.1 s, while the flag is set at about 1.25 s, so the
    // condition is false at first and the wait is a real one.
    co_await WaitUntil([this] { return flag; });
    Mark("until");
  }
  Routine Steps() {
    co_await WaitPhysicsStep();
    Mark("a step");
    co_await WaitPhysicsSteps(7);
    // Read straight after the wait, with no other suspension between, so it holds the delta of the
    // resumed routine: 7 steps of 0.02 s give the expected 0.14.
    stepDelta = engine().time().deltaTime();
    Mark("seven steps");
  }
};

// Plays three seconds and returns a copy of the marks, since the component goes away with the
// local engine. The frame count is written only when a pointer is passed.
Marks PlayClockwork(bool fast, uint64_t* frames) {
  Engine e;
  if (fast) e.SetFastForward(true);
  auto* c = e.CreateObject("clock")->AddComponent<Clockwork>();
  e.Advance(3);
  if (frames) *frames = e.time().frameCount();
  EXPECT_FLOAT_EQ(c->stepDelta, 0.14f) << "seven steps slept through take seven steps' time";
  return c->marks;
}

TEST(FastForwardTest, WorkHappensInTheFramesOfExactPlayAndOnlyThoseFramesRun) {
  uint64_t exactFrames = 0, fastFrames = 0;
  Marks exact = PlayClockwork(false, &exactFrames);
  Marks fast = PlayClockwork(true, &fastFrames);
  // Seven marks are two delayed calls, three from the first routine and two from the second.
  // Checking both sizes first keeps the loop below within both lists.
  ASSERT_EQ(exact.size(), 7u);
  ASSERT_EQ(fast.size(), exact.size());
  for (size_t i = 0; i < exact.size(); ++i) {
    EXPECT_EQ(fast[i].first, exact[i].first);
    EXPECT_NEAR(fast[i].second, exact[i].second, 1e-9) << exact[i].first;
  }
  // Three seconds at 60 frames a second.
  EXPECT_EQ(exactFrames, 180u);
  // The moments above and a frame at least every quarter second.
  EXPECT_LE(fastFrames, 24u);
}

// Records the frames its updates run in.
struct Updater : Component {
  std::string name;
  std::vector<std::pair<std::string, double>>* log = nullptr;
  Updater* wakes = nullptr;  // asked to update when this one updates after 0.1 s
  void Update() override {
    log->emplace_back(name, engine().time().time());
    if (wakes && engine().time().time() > 0.09) {
      wakes->RequestUpdate(0);
      // Cleared so that the request is made once; otherwise the woken component would be asked
      // again in later frames and the count of one would fail.
      wakes = nullptr;
    }
  }
};

TEST(FastForwardTest, ComponentsUpdatedOnRequestUpdateOnlyWhenAskedAndInUpdateOrder) {
  Engine e;
  e.SetFastForward(true);
  std::vector<std::pair<std::string, double>> log;
  auto make = [&](const char* name, bool onRequest) {
    auto* u = e.CreateObject(name)->AddComponent<Updater>();
    u->name = name;
    u->log = &log;
    u->SetUpdateOnRequest(onRequest);
    return u;
  };
  Updater* before = make("before", true);
  Updater* every = make("every", false);
  Updater* after = make("after", true);
  Updater* timed = make("timed", true);
  every->wakes = after;
  // Woken by one that updates later in the pass: its turn in this frame has passed.
  timed->wakes = before;
  e.Step(1.0 / 60);  // starts, and the first update each asked for by being switched on
  log.clear();
  // Asked for when the clock stands at 1/60 s, which is why the update is expected at 0.2 + 1/60.
  timed->RequestUpdate(0.2);
  e.Advance(0.5);
  auto at = [&](const std::string& name) {
    std::vector<double> times;
    for (auto& [n, t] : log) {
      if (n == name) times.push_back(t);
    }
    return times;
  };
  ASSERT_FALSE(at("every").empty());
  ASSERT_EQ(at("after").size(), 1u);
  // The waker asks only after 0.09 s, so equality with its first logged time also means that the
  // frames at 2/60, 3/60 and so on were skipped.
  EXPECT_EQ(at("after")[0], at("every")[0]) << "woken earlier in the pass, it updates in the same frame";
  ASSERT_EQ(at("timed").size(), 1u);
  EXPECT_NEAR(at("timed")[0], 0.2 + 1.0 / 60, 1e-9);
  ASSERT_EQ(at("before").size(), 1u);
  EXPECT_NEAR(at("before")[0], at("timed")[0] + 1.0 / 60, 1e-9) << "woken after its turn: the next frame";
}

// Switches a component off and on again at given moments, from its own update.
struct Switcher : Component {
  Component* target = nullptr;
  double offAt = 0, onAt = 0;
  double switchedOff = -1, switchedOn = -1;
  void Update() override {
    double now = engine().time().time();
    if (now >= offAt && switchedOff < 0) {
      target->SetEnabled(false);
      switchedOff = now;
    }
    if (now >= onAt && switchedOn < 0) {
      target->SetEnabled(true);
      switchedOn = now;
    }
  }
};

// Covers both play modes with the switcher before and after its target in the update order. That
// order decides whether the target can still update in the frame that switches it on.
TEST(FastForwardTest, AComponentSwitchedOffAndOnUpdatesAsInExactPlay) {
  struct Case {
    const char* what;
    bool fast;
    bool switcherFirst;  // the switcher updates before its target
  };
  const Case cases[] = {
      {"exact, switched on before its turn", false, true},
      {"exact, switched on after its turn", false, false},
      {"fast, switched on before its turn", true, true},
      {"fast, switched on after its turn", true, false},
  };
  for (const Case& c : cases) {
    Engine e;
    if (c.fast) e.SetFastForward(true);
    std::vector<std::pair<std::string, double>> log;
    // Components update in the order they were added.
    Switcher* switcher = nullptr;
    Updater* target = nullptr;
    if (c.switcherFirst) switcher = e.CreateObject("switcher")->AddComponent<Switcher>();
    target = e.CreateObject("target")->AddComponent<Updater>();
    if (!c.switcherFirst) switcher = e.CreateObject("switcher")->AddComponent<Switcher>();
    target->name = "target";
    target->log = &log;
    switcher->target = target;
    switcher->offAt = 0.3;
    switcher->onAt = 0.8;
    e.Advance(1.5);
    ASSERT_GE(switcher->switchedOn, 0.8) << c.what;
    double firstAfter = -1;
    for (auto& [name, t] : log) {
      // The frames of the two switches are left out of the forbidden span: a target that updates
      // before the switcher has already had its turn when it is switched off.
      EXPECT_FALSE(t > switcher->switchedOff + 1e-9 && t < switcher->switchedOn - 1e-9) << c.what << ": updated while off, at " << t;
      if (firstAfter < 0 && t >= switcher->switchedOn - 1e-9) firstAfter = t;
    }
    ASSERT_GE(firstAfter, 0) << c.what << ": never updated after switched on";
    if (c.switcherFirst) {
      EXPECT_NEAR(firstAfter, switcher->switchedOn, 1e-9) << c.what << ": switched on earlier in the pass";
    } else {
      // The target's turn came before the switch, so its first update must fall in a strictly
      // later frame.
      EXPECT_GT(firstAfter, switcher->switchedOn + 1e-9) << c.what << ": its turn had passed";
    }
  }
}

// A clip that hands over to a loop, with events at its middle and end and at the loop's end.
constexpr const char* kClips = R"({
  "default": "Once",
  "clips": {
    "Once": {"length": 0.5, "next": "Loop", "keys": [{"t": 0, "position": [0, 0]}, {"t": 0.5, "position": [1, 0]}],
             "events": [{"t": 0.25, "function": "Tick"}]},
    "Loop": {"length": 0.3, "loop": true, "keys": [{"t": 0, "rotation": 0}, {"t": 0.3, "rotation": 30}],
             "events": [{"t": 0.1, "function": "Tick"}, {"t": 0.3, "function": "Tock"}]}
  }
})";

struct Ticks : Component, AnimationEventReceiver {
  Marks marks;
  void OnAnimationEvent(const std::string& function) override { Operations().Call(*this, function); }
  static const AnimationOperationTable<Ticks>& Operations() {
    static const AnimationOperationTable<Ticks> table{
        {"Tick", [](Ticks& t) { t.marks.emplace_back("Tick", t.engine().time().time()); }},
        {"Tock", [](Ticks& t) { t.marks.emplace_back("Tock", t.engine().time().time()); }}};
    return table;
  }
};

// Values taken from one playing, kept apart from the engine that produced them.
struct Played {
  Marks marks;
  Vec3 position;
  float rotation;
};

Played PlayClips(bool fast) {
  // The operations table has to exist before the clips are parsed, because they name "Tick" and
  // "Tock".
  Ticks::Operations();
  std::string error;
  auto controller = AnimationLibrary::Parse("Ticking", kClips, error);
  EXPECT_TRUE(controller) << error;
  Engine e;
  if (fast) {
    e.SetFastForward(true);
    // Turns off posing alone; the clips still advance and their events still fire.
    e.SetSampleVisuals(false);
  }
  GameObject* o = e.CreateObject("ticking");
  auto* ticks = o->AddComponent<Ticks>();
  o->AddComponent<Animator>()->SetController(controller);
  // The first clip takes 0.5 s and seven loops of 0.3 s end at 2.6 s, giving 1 + 7 * 2 = 15
  // events. The eighth loop ends right at 2.9 s, so its events are not counted on in the lower
  // bound.
  e.Advance(2.9);
  return {ticks->marks, o->transform().localPosition(), o->transform().localRotationZ()};
}

TEST(FastForwardTest, AnimationEventsFireInTheFramesOfExactPlayWithoutPosing) {
  Played exact = PlayClips(false);
  Played fast = PlayClips(true);
  // One tick in the first clip, then a tick and a tock per loop.
  ASSERT_GE(exact.marks.size(), 15u);
  ASSERT_EQ(fast.marks.size(), exact.marks.size());
  for (size_t i = 0; i < exact.marks.size(); ++i) {
    EXPECT_EQ(fast.marks[i].first, exact.marks[i].first);
    EXPECT_NEAR(fast.marks[i].second, exact.marks[i].second, 1e-9) << i;
  }
  EXPECT_NE(exact.rotation, 0) << "exact play poses the object";
  // Nothing else places the object, so an untouched transform still has its default position.
  EXPECT_EQ(fast.position, Vec3{});
  EXPECT_EQ(fast.rotation, 0) << "nobody watches: no pose is sampled";
}

}  // namespace
}  // namespace pelvora
