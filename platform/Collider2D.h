#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// An area of an object for ray casts, point tests and trigger contacts. Its world placement
// follows the object's position and scale (rotation is ignored: the game's areas are upright).
class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;

  virtual bool OverlapPoint(Vec2 world) const = 0;
  // World bounds for the broad phase.
  virtual Rect Bounds() const = 0;
  bool Overlaps(const Collider2D& other) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Vec2 Center() const;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vec2 size{1, 1};
  bool OverlapPoint(Vec2 world) const override;
  Rect Bounds() const override;
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius = 0.5f;
  bool OverlapPoint(Vec2 world) const override;
  Rect Bounds() const override;
  Vec2 WorldCenter() const { return Center(); }
  float WorldRadius() const;
};

}  // namespace pelvora
