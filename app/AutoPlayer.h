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
// spends its coins as a patient player (tools/pacing/README.md): it saves for an unlock that
// costs a few minutes' income or less, raises the treasury or the courier when coins wait for
// them, and otherwise buys the counter or security level that pays back soonest, waiting for it
// when it cannot pay yet. A kind upgrade starts whenever one can and nothing is saved for,
// and a running one is finished with gold bars when they reach. Now and then it visits the
// shop: it takes the gold bars its videos earned, watches a video for more, trades gold bars
// for coins, and once in a while buys gold bars in the store, deciding on the store's sheet.
// Its pauses and chances come from the engine's random generator, so a run follows its seed.
class AutoPlayer : public Component {
 public:
  // Set by the command line before the game scene is built.
  static inline bool enabled = false;

  // Seconds between two decisions.
  double minPause = 0.5;
  double maxPause = 1.2;

  // Taps made so far, and those that found nothing where they were meant to land.
  int taps() const { return taps_; }
  // Chances of a shop visit per decision, and of buying gold bars in the store there.
  float shopChance = 0.06f;
  float storeChance = 0.1f;
  // How often it confirms (rather than cancels) on the store's sheet.
  float confirmChance = 0.75f;
  // It saves for the cheapest unlock on show (a counter or a kind) once that costs no more than
  // this many seconds of the income it sees, buying nothing else meanwhile; unlocks are bought
  // only so (0: never).
  float saveForUnlockSeconds = 180;
  // Several levels are bought at once when they cost at most this share of the coins held.
  float spendShare = 0.5f;
  // How many counter levels ahead it weighs when judging the next level.
  static constexpr int kLookAheadLevels = 60;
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
  // The layers over the panels: the store's sheet, the prompt, the loading overlay.
  bool HandleOverlays();
  bool SpendCheapest();
  // The cheapest counter or kind unlock on show; infinity when there is none.
  float NextUnlockPrice();
  // The coins it sees arriving per second, over the last minute or so; the heads-up display's
  // figure until a minute has passed.
  float Income();
  static constexpr double kIncomeWindow = 60;
  double windowStart_ = -1;
  double windowEarned_ = 0;
  float measured_ = 0;
  // Starts the cheapest kind upgrade the coins pay for, or finishes the running one with gold.
  bool UpgradeKind();
  bool VisitShop();
  bool Chance(float p);

  std::deque<Step> plan_;
  double nextAt_ = 0;
  int taps_ = 0;
  int missed_ = 0;
  std::string lastAction_;
};

}  // namespace pelvora
