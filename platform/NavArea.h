#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// Where path agents may not go on a floor: axis-aligned rectangles in the world plane (x, y).
// Agents plan straight legs between the corners of the rectangles (grown by their radius), so
// a path is the shortest way around them.
class NavArea : public Component {
 public:
  const std::vector<Rect>& blocked() const { return blocked_; }
  void SetBlocked(std::vector<Rect> rects);
  void AddBlocked(Rect rect);
  // Changes with every edit of the rectangles; agents plan again when it does.
  uint64_t version() const { return version_; }

  // The first active area of the current engine, if any.
  static NavArea* Find();

  struct Plan {
    // The points to walk through after `from`, the last one the end; empty when nothing to do.
    std::vector<Vec2> points;
    // The end was out of reach (or inside a rectangle): the plan ends at the nearest point
    // that can be reached.
    bool partial = false;
  };
  // The shortest way from `from` to `to` for an agent of `radius` around `rects`. An agent
  // standing inside a rectangle first steps out at the nearest edge.
  static Plan FindPath(Vec2 from, Vec2 to, float radius, const std::vector<Rect>& rects);
  // Whether the segment from `a` to `b` crosses the inside of `r` (running along an edge or
  // touching a corner does not).
  static bool SegmentCrosses(Vec2 a, Vec2 b, const Rect& r);

 private:
  std::vector<Rect> blocked_;
  uint64_t version_ = 0;
};

}  // namespace pelvora
