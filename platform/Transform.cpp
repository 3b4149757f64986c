#include "platform/Transform.h"

#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace pelvora {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

Vec3 Transform::TransformPoint(Vec3 local) const {
  GameObject* parent = owner_.parent();
  // Grouping objects (spawners, folders) sit at the origin unscaled: nothing to compute.
  if (localPosition_ == Vec3{} && localScale_ == Vec3{1, 1, 1} && rotationZ_ == 0 && !turnedY_) {
    return parent ? parent->transform().TransformPoint(local) : local;
  }
  Vec3 v{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
  if (rotationZ_ != 0) {
    float c = std::cos(rotationZ_ * kDegToRad), s = std::sin(rotationZ_ * kDegToRad);
    v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  }
  if (turnedY_) v = {-v.x, v.y, -v.z};
  v = v + localPosition_;
  return parent ? parent->transform().TransformPoint(v) : v;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  GameObject* p = owner_.parent();
  Vec3 v = (p ? p->transform().InverseTransformPoint(world) : world) - localPosition_;
  if (turnedY_) v = {-v.x, v.y, -v.z};
  if (rotationZ_ != 0) {
    float c = std::cos(-rotationZ_ * kDegToRad), s = std::sin(-rotationZ_ * kDegToRad);
    v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
  }
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(v.x, localScale_.x), div(v.y, localScale_.y), div(v.z, localScale_.z)};
}

void Transform::Moved() {
  ++version_;
  if (watchers_ > 0 && !movedMark) owner_.engine().physics().NoteMoved(*this);
  for (size_t i = 0, n = owner_.childCount(); i < n; ++i) owner_.child(i)->transform().Moved();
}

void Transform::SetLocal(const Vec3* position, const Vec3* scale, const float* rotationZ) {
  bool changed = false;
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
  } else if (watchers_ > 0 && --watchers_ == 0 && movedMark) {
    owner_.engine().physics().ForgetMoved(*this);
  }
}

Vec3 Transform::position() const {
  if (positionVersion_ == version_) return worldPosition_;
  GameObject* p = owner_.parent();
  worldPosition_ = p ? p->transform().TransformPoint(localPosition_) : localPosition_;
  positionVersion_ = version_;
  return worldPosition_;
}

void Transform::SetPosition(Vec3 world) {
  GameObject* p = owner_.parent();
  SetLocalPosition(p ? p->transform().InverseTransformPoint(world) : world);
}

Vec2 Transform::lossyScale() const {
  if (scaleVersion_ == version_) return worldScale_;
  Vec2 s{localScale_.x, localScale_.y};
  for (GameObject* p = owner_.parent(); p; p = p->parent()) {
    Vec3 ps = p->transform().localScale();
    s = {s.x * ps.x, s.y * ps.y};
  }
  worldScale_ = s;
  scaleVersion_ = version_;
  return s;
}

float Transform::rotationZ() const {
  float r = rotationZ_;
  for (GameObject* p = owner_.parent(); p; p = p->parent()) r += p->transform().localRotationZ();
  return r;
}

}  // namespace pelvora
