#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class NavArea;

// Walks its object to a destination in the world plane, in straight legs around the blocked
// rectangles of a NavArea (`area`, else the first one in the scene; none: straight there).
// Moves at `speed` world units per second of game time; the depth stays as it is.
class NavAgent : public Component {
 public:
  float speed = 3.5f;
  // Half the agent's width: it keeps this far from blocked rectangles.
  float radius = 0;
  // Arrived when this near the end.
  float stoppingDistance = 0.01f;
  Ref<NavArea> area;

  // Plans a way to `point` (a new plan only when the point or the area changed). Answers
  // whether the end itself can be reached; if not the agent goes as near as it can.
  bool SetDestination(Vec2 point);
  void ResetPath();
  // Puts the agent somewhere else at once, without a path.
  void Warp(Vec2 point);

  bool hasPath() const { return !path_.empty(); }
  bool pathPartial() const { return partial_; }
  Vec2 destination() const { return destination_; }
  // The corners still ahead, the last one the end.
  const std::vector<Vec2>& path() const { return path_; }
  float remainingDistance() const;
  // World units per second over the last frame.
  Vec2 velocity() const { return velocity_; }

  // Walks `seconds` along the path.
  void Walk(float seconds);
  void Update() override;

 private:
  NavArea* Area() const;
  std::vector<Vec2> path_;
  Vec2 destination_;
  Vec2 velocity_;
  bool partial_ = false;
  bool planned_ = false;
  uint64_t areaVersion_ = 0;
  const NavArea* plannedArea_ = nullptr;
};

}  // namespace pelvora
