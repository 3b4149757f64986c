#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// How a point is placed on a shape; designer data beside the paths, no operation reads it.
enum class PointSnap : int { NONE = 0, CENTER = 1, MIDPOINT_TOPBOT = 2, MIDPOINT_SIDE = 3, CORNER = 4 };

// Moves a decorative object along a list of points: optionally turning at the corners,
// pausing at each point, going back and forth (`reverse`) or round a closed loop (`closure`),
// over and over (`loop`) or once, then telling `eventAtEnd`.
class MovingAlongPath : public Component {
 public:
  std::vector<Vec3> points;
  bool moveWhenStart = false;
  // The points are relative to the parent; positions are set as local positions.
  bool localMovement = false;
  bool reverse = false;
  bool closure = true;
  bool loop = true;
  // World units per second along each segment; 0 or less stops the object where it is.
  float speed = 3;
  float delayAtCorner = 0;
  bool rotateAtCorner = false;
  // Seconds one turn takes; 0 or less turns at once.
  float rotationTime = 0.3f;
  // Listeners told once when a path that does not loop has been travelled.
  std::vector<std::function<void()>> eventAtEnd;

  // The path as travelled: 1-2-3 becomes 1-2-3-2-1 with `reverse`, else 1-2-3-1 with `closure`.
  const std::vector<Vec3>& myPoints() const { return myPoints_; }
  float tPos() const { return tPos_; }
  float tAngle() const { return tAngle_; }
  bool moving() const;

  // Starts travelling from the first point (again, when already on the way).
  void StartMove();
  // Removes the object (a listener for `eventAtEnd`).
  void Destroy();

  void Start() override;

 private:
  void BuildPath();
  void Place(Vec3 p);
  // The turn at a corner between the directions `in` and `out`; true when it takes frames.
  bool BeginTurn(Vec3 in, Vec3 out);
  bool SpeedStops();
  Routine Path();

  std::vector<Vec3> myPoints_;
  Vec3 originalScale_{1, 1, 1};
  float originalRotation_ = 0;
  float tPos_ = 0, tAngle_ = 0;
  float turnFrom_ = 0, turnBy_ = 0;
  bool created_ = false;
};

}  // namespace pelvora
