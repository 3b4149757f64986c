#pragma once

#include <algorithm>
#include <cmath>

namespace pelvora {

// How a walker that moves `step` a frame (or physics step) toward a point covers `distance` in
// exact play: it lands when a step reaches the point, and counts as there once it is closer than
// the arrival distance. Fast forward uses the count to sleep through the walk.
struct Stride {
  static constexpr float kArrived = 0.01f;

  // The moves until the walker is there (at least 1); 0 when it is there already.
  static double Moves(float distance, float step) {
    if (distance < kArrived) return 0;
    if (step <= 0) return 1e9;
    double land = std::ceil(static_cast<double>(distance) / step - 1e-6);
    double near = std::floor((static_cast<double>(distance) - kArrived) / step) + 1;
    return std::clamp(std::min(land, near), 1.0, 1e9);
  }
};

}  // namespace pelvora
