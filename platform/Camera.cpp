/*
 * Converts between world units and screen pixels for a camera centred on its own position. Both
 * matrices and the view rectangle take their scale from PixelsPerUnit, so they agree as long as
 * screen size, position and orthographicSize stay the same between calls.
 */
#include "platform/Camera.h"

#include "platform/Engine.h"

namespace pelvora {

Camera* Camera::main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : e->FindObjectsOfType<Camera>()) {
    if (!c->enabled()) continue;
    if (c->gameObject().tag() == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

float Camera::PixelsPerUnit() const {
  // A size of zero or less counts as 1, which keeps the divisor positive. With height 720 and size
  // 8 the result is 720 / 16 = 45.
  float size = orthographicSize > 0 ? orthographicSize : 1;
  return static_cast<float>(engine().screenHeight()) / (2 * size);
}

Affine2D Camera::WorldToScreenMatrix() const {
  float ppu = PixelsPerUnit();
  Vec3 c = transform().position();
  Vec2 half{engine().screenWidth() / 2.0f, engine().screenHeight() / 2.0f};
  return {ppu, 0, 0, ppu, half.x - c.x * ppu, half.y - c.y * ppu};
}

Affine2D Camera::ScreenToWorldMatrix() const {
  float ppu = PixelsPerUnit();
  Vec3 c = transform().position();
  Vec2 half{engine().screenWidth() / 2.0f, engine().screenHeight() / 2.0f};
  // Solves the forward map for the world point: world = (screen - half) / ppu + c.
  return {1 / ppu, 0, 0, 1 / ppu, c.x - half.x / ppu, c.y - half.y / ppu};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s) const {
  Vec2 w = ScreenToWorldMatrix().Apply(s);
  return {w.x, w.y, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 w) const { return WorldToScreenMatrix().Apply(w.xy()); }

Rect Camera::ViewRect() const {
  float ppu = PixelsPerUnit();
  float w = engine().screenWidth() / ppu, h = engine().screenHeight() / ppu;
  Vec3 c = transform().position();
  return {c.x - w / 2, c.y - h / 2, w, h};
}

}  // namespace pelvora
