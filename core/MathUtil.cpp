/*
 * Formats amounts for display and measures the angle between directions, without keeping any
 * state.
 */
#include "core/MathUtil.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

namespace pelvora {
namespace {

// Ordered from largest to smallest because the first scale that fits wins; with K first, 1234567
// would come out as 1234.57K.
constexpr std::array<std::pair<float, std::string_view>, 12> kScales{{
    {1e36f, "hh"},
    {1e33f, "gg"},
    {1e30f, "ff"},
    {1e27f, "ee"},
    {1e24f, "dd"},
    {1e21f, "cc"},
    {1e18f, "bb"},
    {1e15f, "aa"},
    {1e12f, "T"},
    {1e9f, "B"},
    {1e6f, "M"},
    {1e3f, "K"},
}};

constexpr float kRadToDeg = 57.29578f;

// The whole number nearest to `number` (halves away from zero) with "," between thousands.
std::string Grouped(float number) {
  double rounded = std::round(static_cast<double>(number));
  if (rounded == 0) return "0";  // no "-0" for small negative amounts
  // Room enough for any finite float, which has at most 39 digits before the point.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(rounded));
  std::string_view d(digits);
  std::string out = rounded < 0 ? "-" : "";
  for (size_t i = 0; i < d.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 5000 that is before the
    // second digit, with three left, giving 5,000.
    if (i > 0 && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

}  // namespace

std::string MathUtil::ReadLongNumber(float number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  for (const auto& [scale, suffix] : kScales) {
    float scaled = number / scale;
    if (scaled >= 1) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", static_cast<double>(scaled));
      return std::string(text) + std::string(suffix);
    }
  }
  return Grouped(number);
}

float MathUtil::CalculateAngleBetweenTwoVectors(Vec3 vec1, Vec3 vec2) {
  float from = std::atan2(vec1.y, vec1.x) * kRadToDeg;
  float to = std::atan2(vec2.y, vec2.x) * kRadToDeg;
  float angle = to - from;
  // Each direction lies in -180..180, so one correction is enough: from 170 to -170 the difference
  // is -340, which becomes 20.
  if (angle > 180) angle -= 360;
  if (angle < -180) angle += 360;
  return angle;
}

}  // namespace pelvora
