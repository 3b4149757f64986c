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
  explicit VirtualClock(LocalDateTime start, bool followFrames = true) : now_(start), follow_(followFrames) {}
  LocalDateTime Now() const override { return now_; }
  void Advance(double seconds) override {
    if (follow_) now_ = now_.AddSeconds(seconds);
  }
  void Set(LocalDateTime t) { now_ = t; }
  void Shift(double seconds) { now_ = now_.AddSeconds(seconds); }

 private:
  LocalDateTime now_;
  bool follow_;
};

}  // namespace pelvora
