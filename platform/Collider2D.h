#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// An area of an object for ray casts, point tests and trigger contacts. Its world placement
// follows the object's position and scale (rotation is ignored: the game's areas are upright).
class Collider2D : public Component {
 public:
  enum class Shape { Box, Circle };
  explicit Collider2D(Shape shape) : shape_(shape) {}
  bool isTrigger = false;
  Vec2 offset;
  Shape shape() const { return shape_; }

  virtual bool OverlapPoint(Vec2 world) const = 0;
  // World bounds for the broad phase.
  virtual Rect Bounds() const = 0;
  bool Overlaps(const Collider2D& other) const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Vec2 Center() const;

 private:
  Shape shape_;
};

class BoxCollider2D final : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(Shape::Box) {}
  Vec2 size{1, 1};
  bool OverlapPoint(Vec2 world) const override;
  Rect Bounds() const override;
};

class CircleCollider2D final : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(Shape::Circle) {}
  float radius = 0.5f;
  bool OverlapPoint(Vec2 world) const override;
  Rect Bounds() const override;
  Vec2 WorldCenter() const { return Center(); }
  float WorldRadius() const;
};

}  // namespace pelvora
