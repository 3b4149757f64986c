#pragma once

#include <memory>

namespace pelvora {

// A device that can vibrate.
class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  // Vibrates at `strength` (0..1) for `milliseconds`.
  virtual void Rumble(float strength, int milliseconds) = 0;
};

// The haptics service: patterns played on the registered device, nothing without one.
class Haptics {
 public:
  static void LightImpact();
  static bool available();
  // A window backend registers the device it found; nullptr unregisters.
  static void Register(std::shared_ptr<HapticDevice> device);
};

}  // namespace pelvora
