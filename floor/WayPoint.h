#pragma once

#include <vector>

#include "platform/Math.h"

namespace pelvora {

// One guest route: approach, counter (or decision point), two points of the way out, exit.
struct WayPoint {
  int Id = 0;
  std::vector<Vec3> point;
};

}  // namespace pelvora
