/*
 * Turns linear progress into eased progress with closed-form curves, and finds a curve by its text
 * name through a table that must grow along with the enum and the switch.
 */
#include "platform/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pelvora {
namespace {

constexpr float kPi = 3.14159265358979f;
// The usual overshoot of the back curves: about 10 % past the end.
constexpr float kBack = 1.70158f;

// Since n equals d squared, each parabola reaches exactly 1 where it meets the next: at t = 2/d
// the second gives 0.25 + 0.75.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// An extent larger than the list would leave empty names mapped to Linear, which an empty lookup
// would then match.
constexpr std::array<std::pair<std::string_view, Ease>, 11> kNames{{
    {"Linear", Ease::Linear},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"OutElastic", Ease::OutElastic},
    {"OutBounce", Ease::OutBounce},
}};

}  // namespace

float Easing::Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // NaN too
  // Makes the end exact: the elastic formula alone gives about 1.0005 at t = 1.
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    // Dips below zero first, to about -0.088 at t = 0.5.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::OutElastic:
      // Three decaying swings around the end.
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::OutBounce: return OutBounce(t);
  }
  // Reached only by a value outside the enumerators, which then runs linearly.
  return t;
}

std::optional<Ease> Easing::FromName(std::string_view name) {
  for (const auto& [n, e] : kNames) {
    // The match is exact and case-sensitive.
    if (n == name) return e;
  }
  return std::nullopt;
}

}  // namespace pelvora
