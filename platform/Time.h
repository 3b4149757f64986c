#pragma once

#include <cstdint>

namespace pelvora {

// Game time as the engine advances it. Inside a physics step, `deltaTime` is the step length
// and `time` the step's time, as the physics code expects.
class Time {
 public:
  static constexpr double kFixedDeltaTime = 0.02;

  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  // Inside a physics step, the time since the code running last ran in one: a step, or (when
  // fast forward joins steps) the steps it slept through.
  float deltaTime() const { return static_cast<float>(inFixedStep_ ? stepDeltaTime_ : deltaTime_); }
  double unscaledTime() const { return unscaledTime_; }
  // The frame's own time, also inside a physics step.
  double frameTime() const { return time_; }
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaTime_); }
  double fixedTime() const { return fixedTime_; }
  float fixedDeltaTime() const { return static_cast<float>(kFixedDeltaTime); }
  uint64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }
  // The time of the latest frame whose updates have begun: inside a physics step, the frame
  // before; from the updates on, this frame. What an object moved by its updates has reached.
  double updatedTime() const { return updatedTime_; }

  double timeScale() const { return timeScale_; }
  void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // A frame longer than this is cut to it, so a stall runs a bounded number of catch-up steps.
  double maximumDeltaTime() const { return maximumDeltaTime_; }
  void SetMaximumDeltaTime(double s) { maximumDeltaTime_ = s; }

 private:
  friend class Engine;
  double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDeltaTime_ = 0, fixedTime_ = 0;
  double stepDeltaTime_ = kFixedDeltaTime, updatedTime_ = 0;
  double timeScale_ = 1, maximumDeltaTime_ = 1.0 / 3.0;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
  int targetFrameRate_ = 60;
};

}  // namespace pelvora
