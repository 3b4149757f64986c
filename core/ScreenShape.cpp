/*
 * Turns a screen's width and height into an aspect ratio, and that ratio into a shape class or an
 * interpolated layout value. The Current variants take the size from the running engine and pass
 * zeros when there is none, which leads to the same fallbacks as a minimised window. DeviceType
 * remembers its last real answer in lastGood_, shared by all callers.
 */
#include "core/ScreenShape.h"

#include <algorithm>

#include "platform/Engine.h"

namespace pelvora {
namespace {

void CurrentSize(int& width, int& height) {
  Engine* e = Engine::Current();
  width = e ? e->screenWidth() : 0;
  height = e ? e->screenHeight() : 0;
}

}  // namespace

float ScreenShape::AspectRatio(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  float a = static_cast<float>(std::max(width, height));
  float b = static_cast<float>(std::min(width, height));
  return a / b;
}

IPhoneDeviceType ScreenShape::DeviceType(int width, int height) {
  float r = AspectRatio(width, height);
  if (r <= 0) return lastGood_;
  IPhoneDeviceType type = IPhoneDeviceType::IPhoneX;
  // The limits are exclusive: 2048 x 1536 gives 1.333, an IPad, and 1920 x 1080 gives 1.78, an
  // IPhone.
  if (r < 1.34f) {
    type = IPhoneDeviceType::IPad;
  } else if (r < 2.1f) {
    type = IPhoneDeviceType::IPhone;
  }
  lastGood_ = type;
  return type;
}

float ScreenShape::CorrectValue(int width, int height, float min, float max, float startAspect, float endAspect) {
  float r = AspectRatio(width, height);
  float span = endAspect - startAspect;
  if (r <= 0 || span == 0) return min;
  return min + (max - min) * ((r - startAspect) / span);
}

float ScreenShape::CorrectValue(int width, int height, float min, float max) {
  float r = AspectRatio(width, height);
  if (r <= 0) return min;
  // For min 0 and max 90, a ratio of 1.65 gives about 45, while 2.4 gives about 120, past max.
  return min + (max - min) * ((r - 1.2f) / kPhoneSpan);
}

IPhoneDeviceType ScreenShape::Current() {
  int w, h;
  CurrentSize(w, h);
  return DeviceType(w, h);
}

float ScreenShape::CurrentCorrectValue(float min, float max) {
  int w, h;
  CurrentSize(w, h);
  return CorrectValue(w, h, min, max);
}

float ScreenShape::CurrentCorrectValue(float min, float max, float startAspect, float endAspect) {
  int w, h;
  CurrentSize(w, h);
  return CorrectValue(w, h, min, max, startAspect, endAspect);
}

}  // namespace pelvora
