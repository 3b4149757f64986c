#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/Affine2D.h"

namespace pelvora {

// An orthographic camera looking down the depth axis. Screen points are pixels with the origin
// at the lower left of the drawable area, y up; the view is centred on the camera's position.
class Camera : public Component {
 public:
  // Half the visible height in world units.
  float orthographicSize = 8;
  Color backgroundColor{0.96f, 0.91f, 0.84f, 1};

  // The first active camera on an object tagged "MainCamera", else the first active camera.
  static Camera* main();

  Vec3 ScreenToWorldPoint(Vec2 screen) const;
  Vec2 WorldToScreenPoint(Vec3 world) const;
  // The same conversions as maps of the plane.
  Affine2D WorldToScreenMatrix() const;
  Affine2D ScreenToWorldMatrix() const;
  // Screen pixels per world unit.
  float PixelsPerUnit() const;
  // The visible world area.
  Rect ViewRect() const;
};

}  // namespace pelvora
