#pragma once

#include "platform/LocalDateTime.h"

namespace pelvora {

// Source of the local date and time ("now").
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalDateTime Now() const = 0;
  // Called by the engine with the unscaled time of each frame; clocks that follow game time use it.
  virtual void Advance(double /*seconds*/) {}
};

// The machine's local time.
class SystemClock final : public WallClock {
 public:
  LocalDateTime Now() const override;
};

// A clock a test or a headless run sets and moves; optionally follows the engine's frames.
class VirtualClock final : public WallClock {
 public:
  explicit VirtualClock(LocalDateTime start, bool followFrames = true) : start_(start), follow_(followFrames) {}
  LocalDateTime Now() const override { return start_.AddSeconds(offset_); }
  void Advance(double seconds) override {
    if (follow_) offset_ += seconds;
  }
  void Set(LocalDateTime t) {
    start_ = t;
    offset_ = 0;
  }
  void Shift(double seconds) { offset_ += seconds; }

 private:
  // Kept apart so that many small frame steps do not lose precision against a large epoch value.
  LocalDateTime start_;
  double offset_ = 0;
  bool follow_;
};

}  // namespace pelvora
