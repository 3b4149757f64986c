#pragma once

namespace pelvora {

// The shape class of a screen, from its aspect ratio alone: the names are shapes, not device
// models (any tablet-shaped screen is IPad).
enum class IPhoneDeviceType : int { IPad = 0, IPhone = 1, IPhoneX = 2 };

// The screen shape arithmetic, in single precision as the layouts were tuned with it. It lives
// below the screens and the services because both lay themselves out by it. A size of zero or
// less (a minimised window) has no shape: the class stays the last good one and a corrected
// value is the minimum.
class ScreenShape {
 public:
  // 2.1 - 1.2 as a float: the span the two-argument correction divides by.
  static constexpr float kPhoneSpan = 2.1f - 1.2f;

  // The longer side over the shorter, whatever the orientation; 0 without a size.
  static float AspectRatio(int width, int height);
  // Below 1.34 a tablet, below 2.1 a phone, otherwise a tall phone. Without a size, the class
  // of the last screen that had one (a phone before any).
  static IPhoneDeviceType DeviceType(int width, int height);
  // min + (max - min) * (r - start) / (end - start), not clamped; the minimum when end equals
  // start or the screen has no size.
  static float CorrectValue(int width, int height, float min, float max, float startAspect, float endAspect);
  // The same over ratios 1.2 to 2.1.
  static float CorrectValue(int width, int height, float min, float max);

  // The screen of the running engine (none: no size).
  static IPhoneDeviceType Current();
  static float CurrentCorrectValue(float min, float max);
  static float CurrentCorrectValue(float min, float max, float startAspect, float endAspect);

 private:
  static inline IPhoneDeviceType lastGood_ = IPhoneDeviceType::IPhone;
};

}  // namespace pelvora
