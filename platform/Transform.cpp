/*
 * Maps points between an object's local space and the world by walking the parent chain, and
 * tracks when a placement changes. Setters end in Moved, which raises the change count and passes
 * the news down to watched transforms. Position and scale are cached against the version, so a
 * change to placement that skipped Moved would leave stale results. SetParent and Watch keep the
 * watcher counts of the ancestors in step, and NoteWatchedMoved relies on these to skip unwatched
 * branches.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace pelvora {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

// Scales, rotates, applies the half turn, then moves, and hands the result to the parent. With
// scale 2, rotation 90 and position (5,0,0), the point (1,0,0) goes to (2,0,0), (0,2,0) and then
// (5,2,0). InverseTransformPoint must undo any step changed here.
Vec3 Transform::TransformPoint(Vec3 local) const {
  const Transform* parent = parent_;
  // Grouping objects (spawners, folders) sit at the origin unscaled: nothing to compute.
  if (localPosition_ == Vec3{} && localScale_ == Vec3{1, 1, 1} && rotationZ_ == 0 && !turnedY_) {
    return parent ? parent->TransformPoint(local) : local;
  }
  Vec3 v{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
  if (rotationZ_ != 0) {
    float c = std::cos(rotationZ_ * kDegToRad), s = std::sin(rotationZ_ * kDegToRad);
    v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  }
  if (turnedY_) v = {-v.x, v.y, -v.z};
  v = v + localPosition_;
  return parent ? parent->TransformPoint(v) : v;
}

// Undoes TransformPoint from the outermost parent inwards, with the steps of each level in reverse
// order.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 v = parent_ ? parent_->InverseTransformPoint(world) : world;
  // As in TransformPoint, a grouping object changes nothing; its place must be +0 bit for bit,
  // as subtracting -0 would turn a -0 into +0.
  static constexpr Vec3 kOrigin{};
  if (std::memcmp(&localPosition_, &kOrigin, sizeof(Vec3)) == 0 && localScale_ == Vec3{1, 1, 1} && rotationZ_ == 0 &&
      !turnedY_) {
    return v;
  }
  v = v - localPosition_;
  if (turnedY_) v = {-v.x, v.y, -v.z};
  if (rotationZ_ != 0) {
    float c = std::cos(-rotationZ_ * kDegToRad), s = std::sin(-rotationZ_ * kDegToRad);
    v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  }
  // A zero scale has flattened the axis, so its coordinate cannot be recovered; 0 stands in for an
  // infinity or NaN.
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

void Transform::Moved() {
  ++changes_;
  if (watchedBelow_ > 0) NoteWatchedMoved();
}

void Transform::NoteWatchedMoved() {
  if (watchers_ > 0 && !movedMark) owner_.engine().physics().NoteMoved(*this);
  // The subtree count includes this transform's own watchers, so equal counts mean that no
  // descendant has one.
  if (watchedBelow_ == watchers_) return;  // nothing watched further down
  for (size_t i = 0, n = owner_.childCount(); i < n; ++i) {
    Transform& child = owner_.child(i)->transform();
    if (child.watchedBelow_ > 0) child.NoteWatchedMoved();
  }
}

void Transform::SetParent(Transform* parent) {
  const uint64_t before = version();
  // The old ancestors must give up this subtree's watchers while parent_ still leads to them.
  for (Transform* t = parent_; t; t = t->parent_) t->watchedBelow_ -= watchedBelow_;
  parent_ = parent;
  for (Transform* t = parent_; t; t = t->parent_) t->watchedBelow_ += watchedBelow_;
  // The new sum must pass every earlier version here and below, or a cache computed under the
  // old parent could pass for fresh.
  const uint64_t above = parent_ ? parent_->version() : 0;
  // With a version of 13 before and a new parent at 4, the count becomes at least 13 - 4 + 1 = 10,
  // giving 14. When the new parent is already higher, one more change is enough, and the test
  // keeps the unsigned subtraction from wrapping.
  changes_ = std::max(changes_ + 1, before >= above ? before - above + 1 : 0);
  if (watchedBelow_ > 0) NoteWatchedMoved();
}

void Transform::SetLocal(const Vec3* position, const Vec3* scale, const float* rotationZ) {
  bool changed = false;
  // A null pointer leaves its channel alone, and so does a value with identical bytes. Moved runs
  // once at most, after all fields are written, so whoever is told sees the complete placement.
  auto set = [&changed](auto& field, const auto* value) {
    if (!value || std::memcmp(&field, value, sizeof(field)) == 0) return;
    field = *value;
    changed = true;
  };
  set(localPosition_, position);
  set(localScale_, scale);
  set(rotationZ_, rotationZ);
  if (changed) Moved();
}

void Transform::Watch(bool on) {
  if (on) {
    ++watchers_;
    for (Transform* t = this; t; t = t->parent_) ++t->watchedBelow_;
  } else if (watchers_ > 0) {
    // Undoes the increments of one Watch(true) along the same chain. A call without a watcher is
    // ignored, which keeps the unsigned counts from wrapping below zero.
    for (Transform* t = this; t; t = t->parent_) --t->watchedBelow_;
    if (--watchers_ == 0 && movedMark) owner_.engine().physics().ForgetMoved(*this);
  }
}

Vec3 Transform::position() const {
  const uint64_t now = version();
  if (positionVersion_ == now) return worldPosition_;
  // Only the parent maps the point: an object's own scale and rotation affect what lies below it,
  // not where it sits.
  worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
  positionVersion_ = now;
  return worldPosition_;
}

void Transform::SetPosition(Vec3 world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Vec2 Transform::lossyScale() const {
  const uint64_t now = version();
  if (scaleVersion_ == now) return worldScale_;
  Vec2 s{localScale_.x, localScale_.y};
  for (const Transform* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y};
  worldScale_ = s;
  scaleVersion_ = now;
  return s;
}

// The plain sum of the angles up the chain, not wrapped to a full turn: 270 under 180 gives 450.
float Transform::rotationZ() const {
  float r = rotationZ_;
  for (const Transform* p = parent_; p; p = p->parent_) r += p->rotationZ_;
  return r;
}

}  // namespace pelvora
