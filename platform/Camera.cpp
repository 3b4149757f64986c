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
  float size = orthographicSize > 0 ? orthographicSize : 1;
  return static_cast<float>(engine().screenHeight()) / (2 * size);
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s) const {
  float ppu = PixelsPerUnit();
  Vec3 c = transform().position();
  return {c.x + (s.x - engine().screenWidth() / 2.0f) / ppu, c.y + (s.y - engine().screenHeight() / 2.0f) / ppu, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 w) const {
  float ppu = PixelsPerUnit();
  Vec3 c = transform().position();
  return {(w.x - c.x) * ppu + engine().screenWidth() / 2.0f, (w.y - c.y) * ppu + engine().screenHeight() / 2.0f};
}

Rect Camera::ViewRect() const {
  float ppu = PixelsPerUnit();
  float w = engine().screenWidth() / ppu, h = engine().screenHeight() / ppu;
  Vec3 c = transform().position();
  return {c.x - w / 2, c.y - h / 2, w, h};
}

}  // namespace pelvora
