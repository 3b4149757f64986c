#pragma once

#include "platform/Math.h"

namespace pelvora {

class GameObject;

// Position, rotation and scale of an object relative to its parent. Rotation is the angle about
// the depth axis plus an optional half turn about the vertical axis (mirrors x, as a walker
// turning to face the other way).
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  // Degrees about the depth axis.
  float localRotationZ() const { return rotationZ_; }
  void SetLocalRotationZ(float degrees) { rotationZ_ = degrees; }
  // The half turn about y.
  bool turnedY() const { return turnedY_; }
  void SetTurnedY(bool turned) { turnedY_ = turned; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  // Maps a point from this transform's local space to world space, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // World scale along x and y (signs included), ignoring rotation.
  Vec2 lossyScale() const;
  // World rotation about the depth axis, in degrees.
  float rotationZ() const;

  GameObject& gameObject() const { return owner_; }

 private:
  GameObject& owner_;
  Vec3 localPosition_{};
  float rotationZ_ = 0;
  bool turnedY_ = false;
  Vec3 localScale_{1, 1, 1};
};

}  // namespace pelvora
