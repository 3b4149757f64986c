#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/EventSystem.h"

namespace pelvora {

// A patient player for demos and long unattended runs (--autoplay). It plays only by tapping:
// each tap is fed to the input before the event system looks, so it reaches the screens through
// the event system and the shop floor through the controller's tap routing, like a finger. It
// takes what is offered (the plain claim of every reward, achievements, the level-up), taps the
// double income when a video is available, speeds up orders and calls guests now and then, and
// spends its coins on the cheapest step it can afford: counter unlocks and levels, kind
// unlocks, treasury, courier and security. Its pauses and chances come from the engine's
// random generator, so a run follows its seed.
class AutoPlayer : public Component {
 public:
  // Set by the command line before the game scene is built.
  static inline bool enabled = false;

  // Seconds between two decisions.
  double minPause = 0.5;
  double maxPause = 1.2;

  // Taps made so far, and those that found nothing where they were meant to land.
  int taps() const { return taps_; }
  int missed() const { return missed_; }
  // What the last tap was for (for the log and tests).
  const std::string& lastAction() const { return lastAction_; }

  int ExecutionOrder() const override { return EventSystem::kPressOrder - 100; }
  void Update() override;

  // One thing to tap: a point on the screen, a step to leave out, or the end of the plan.
  struct Aim {
    enum class Kind { Point, Skip, Abort };
    Kind kind = Kind::Abort;
    Vec2 point;
    static Aim At(Vec2 p) { return {Kind::Point, p}; }
    static Aim Skip() { return {Kind::Skip, {}}; }
    static Aim Abort() { return {Kind::Abort, {}}; }
  };

 private:
  struct Step {
    std::string what;
    std::function<Aim()> aim;
  };
  void Decide();
  bool Run(Step step);
  bool Tap(Vec2 screen, const std::string& what);
  bool HandleOpenPanel();
  bool SpendCheapest();
  bool Chance(float p);

  std::deque<Step> plan_;
  double nextAt_ = 0;
  int taps_ = 0;
  int missed_ = 0;
  std::string lastAction_;
};

}  // namespace pelvora
