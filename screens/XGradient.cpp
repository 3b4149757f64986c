/*
 * Converts colours between float and 8-bit channels.
 */
#include "screens/XGradient.h"

#include <algorithm>
#include <cmath>

namespace pelvora {
namespace {

uint8_t Channel(float v) {
  // Clamping lets NaN through, and rounding it has no defined result, so it becomes 0. A channel
  // of 0.5 gives 127.5 and rounds to 128.
  if (std::isnan(v)) return 0;
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Color Color32::ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Color32 Color32::FromColor(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

}  // namespace pelvora
