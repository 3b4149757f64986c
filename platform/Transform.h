#pragma once

#include <cstdint>
#include <cstring>

#include "platform/Math.h"

namespace pelvora {

class GameObject;

// Position, rotation and scale of an object relative to its parent. Rotation is the angle about
// the depth axis plus an optional half turn about the vertical axis (mirrors x, as a walker
// turning to face the other way).
//
// The version of a transform changes with every change of its world placement (its own values,
// a parent's, a new parent), so code that keeps something computed from a world placement (the
// world position here) knows when it is stale without recomputing it. It is the sum of the
// change counts up the chain, so a change costs the same however much hangs below it; only the
// watched transforms below (physics areas) are told at once.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { Set(localPosition_, p); }
  // Degrees about the depth axis.
  float localRotationZ() const { return rotationZ_; }
  void SetLocalRotationZ(float degrees) { Set(rotationZ_, degrees); }
  // The half turn about y.
  bool turnedY() const { return turnedY_; }
  void SetTurnedY(bool turned) { Set(turnedY_, turned); }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { Set(localScale_, s); }

  // Sets the channels given at once (one move for all of them).
  void SetLocal(const Vec3* position, const Vec3* scale, const float* rotationZ);

  Vec3 position() const;
  void SetPosition(Vec3 world);
  // Maps a point from this transform's local space to world space, and back.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // World scale along x and y (signs included), ignoring rotation.
  Vec2 lossyScale() const;
  // World rotation about the depth axis, in degrees.
  float rotationZ() const;

  // Changes whenever the world placement may have changed (this transform's or a parent's), and
  // never comes back to an earlier value.
  uint64_t version() const {
    uint64_t v = changes_;
    for (const Transform* t = parent_; t; t = t->parent_) v += t->changes_;
    return v;
  }
  // Marks this transform and everything below it as moved.
  void Moved();
  // Physics areas on the object watch its moves, so the physics looks only at areas that moved.
  void Watch(bool on);
  bool watched() const { return watchers_ > 0; }
  // Set while the physics holds this transform in its list of moved ones.
  bool movedMark = false;
  // The physics' list of this transform's areas (none: UINT32_MAX).
  uint32_t areaList = UINT32_MAX;

  GameObject& gameObject() const { return owner_; }

 private:
  friend class GameObject;
  friend class Engine;
  template <class T>
  void Set(T& field, const T& value) {
    // Bit for bit: a value that reads equal but is not (0 and -0) still counts as a change.
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    field = value;
    Moved();
  }
  // The object was put under another parent (or none): the watch counts above follow, and the
  // version moves past every value it had, as the sum above it starts afresh.
  void SetParent(Transform* parent);
  // Tells the physics of the watched transforms in this subtree.
  void NoteWatchedMoved();

  GameObject& owner_;
  Transform* parent_ = nullptr;
  Vec3 localPosition_{};
  float rotationZ_ = 0;
  bool turnedY_ = false;
  Vec3 localScale_{1, 1, 1};
  uint64_t changes_ = 0;  // changes of this transform's own values, and jumps at new parents
  uint32_t watchers_ = 0;
  uint32_t watchedBelow_ = 0;  // watchers in this subtree, this transform's own included
  // World position and scale as last computed, and the version they were computed at.
  mutable Vec3 worldPosition_{};
  mutable Vec2 worldScale_{1, 1};
  mutable uint64_t positionVersion_ = UINT64_MAX;
  mutable uint64_t scaleVersion_ = UINT64_MAX;
};

}  // namespace pelvora
