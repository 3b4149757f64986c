#pragma once

#include "platform/Ref.h"
#include "platform/ui/Image.h"

namespace pelvora {

class CircleCollider2D;

// An image whose taps count only inside a circle: the circle area on the same object, its
// centre the element's pivot on screen moved by the area's offset, its radius the area's, both
// in canvas units. Without a circle area the image's rectangle alone decides. The area only
// describes the shape: kept disabled, it stays out of the world's physics.
class TestImageCustomCollideerRect : public Image {
 public:
  Ref<CircleCollider2D> collider2d;

  bool IsRaycastLocationValid(Vec2 screenPoint) const override;
  void Awake() override;
};

}  // namespace pelvora
