#pragma once

#include <optional>
#include <string_view>

namespace pelvora {

// The shape of a tween's progress over its duration.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  OutElastic,
  OutBounce,
};

// Easing curves: each maps 0 to 0 and 1 to 1; back and elastic overshoot in between.
class Easing {
 public:
  // `t` is clamped to 0..1 first.
  static float Evaluate(Ease ease, float t);
  // Designer names ("Linear", "OutBack", ...); nothing for an unknown name.
  static std::optional<Ease> FromName(std::string_view name);
};

}  // namespace pelvora
