#pragma once

#include "core/ScreenShape.h"

namespace pelvora {

// Utilities of the services layer. The screen shape operations read the running screen anew
// on every call; the arithmetic is core's ScreenShape, which the screens use as well.
class UFLumenTools {
 public:
  static IPhoneDeviceType GetDeviceType() { return ScreenShape::Current(); }
  static float GetScreenCorrectValue(float min, float max) { return ScreenShape::CurrentCorrectValue(min, max); }
  static float GetScreenCorrectValue(float min, float max, float startAspect, float endAspect) {
    return ScreenShape::CurrentCorrectValue(min, max, startAspect, endAspect);
  }
};

}  // namespace pelvora
