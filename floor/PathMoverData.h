#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace pelvora {

class GameObject;
class NavArea;

// Reads the designer data of the decorative movers of a scene object:
//   "path":   MovingAlongPath — "points" ([x, y] or [x, y, z] each, required), "speed",
//             "moveWhenStart", "localMovement", "reverse", "closure", "loop", "delayAtCorner",
//             "rotateAtCorner", "rotationTime", "destroyAtEnd" (removes the object at the end);
//   "bob":    MoveUpDown — "velocity" ([x, y]), "interval";
//   "follow": NavAgent and Move — "speed", "radius", "stoppingDistance".
// Fields left out keep the components' defaults; other keys are the caller's.
class PathMoverData {
 public:
  // Adds the movers `def` describes to `object`. Wrong data adds nothing and answers false,
  // with `error` naming the field and what it should be.
  static bool Apply(GameObject& object, const nlohmann::json& def, std::string& error);
  // Blocked rectangles for the path agents: [[x, y, width, height], ...] (lower-left corner).
  static bool ReadBlocked(NavArea& area, const nlohmann::json& rects, std::string& error);
};

}  // namespace pelvora
