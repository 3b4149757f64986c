#include "screens/FingerTouch.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/TutorialFlags.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/GraphicRaycaster.h"

namespace pelvora {
namespace {

// The range (lo, hi) of one axis, or its middle when it is empty.
void Range(float centre, float extent, float size, float& lo, float& hi) {
  float half = (extent - size) / 2;
  if (half < 0) half = 0;
  lo = centre - half;
  hi = centre + half;
}

}  // namespace

void FingerTouch::Awake() {
  mainCamera = Camera::main();
  lastPointer_ = engine().input().mousePosition();
}

Rect FingerTouch::PositionBounds() const {
  Camera* cam = mainCamera.Get();
  float s = cam ? cam->orthographicSize : 0;
  IPhoneDeviceType shape = ScreenShape::DeviceType(engine().screenWidth(), engine().screenHeight());
  Vec2 wh = bounds[static_cast<size_t>(shape)];
  float x0, x1, y0, y1;
  Range(boundsCentre.x, wh.x, s, x0, x1);
  Range(boundsCentre.y, wh.y, s, y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

void FingerTouch::ClampCamera() {
  Camera* cam = mainCamera.Get();
  if (!cam) return;
  Rect b = PositionBounds();
  Transform& t = cam->transform();
  Vec3 p = t.position();
  p.x = std::clamp(p.x, b.x, b.x + b.width);
  p.y = std::clamp(p.y, b.y, b.y + b.height);
  t.SetPosition(p);
}

void FingerTouch::Drag(Vec2 d) {
  Camera* cam = mainCamera.Get();
  if (!cam) return;
  // A pixel or more in any direction is a drag, in one frame or added up since the finger went
  // down (a slow finger moves less than a pixel a frame); its release is no tap. The finger's own
  // movement counts, also where a bound holds the view.
  gestureMove_ = gestureMove_ + d;
  auto pixel = [](Vec2 v) { return std::fabs(v.x) >= 1 || std::fabs(v.y) >= 1; };
  if (pixel(d) || pixel(gestureMove_)) GameManager::ScreenIsMove = true;
  Rect b = PositionBounds();
  Vec3 p = cam->transform().position();
  // Past a bound, movement further out stops.
  if ((p.x < b.x && d.x > 0) || (p.x > b.x + b.width && d.x < 0)) d.x = 0;
  if ((p.y < b.y && d.y > 0) || (p.y > b.y + b.height && d.y < 0)) d.y = 0;
  float s = cam->orthographicSize;
  cam->transform().SetPosition(p + Vec3{-dragSpeed * d.x * s, -dragSpeed * d.y * s, 0});
  // A fast flick could carry it past a bound within one frame.
  ClampCamera();
}

void FingerTouch::Update() {
  const Input& input = engine().input();
  Vec2 pointer = input.mousePosition();
  Vec2 last = lastPointer_;
  lastPointer_ = pointer;
  if (input.GetMouseButtonDown(0)) gestureMove_ = {};
  if (TutorialFlags::isTutorial) return;
  Vec2 d, at;
  if (input.touchCount() == 1) {
    Touch t = input.GetTouch(0);
    if (t.phase != TouchPhase::Moved) return;
    d = t.deltaPosition;
    at = t.position;
  } else if (input.touchCount() == 0 && input.GetMouseButton(0) && !input.GetMouseButtonDown(0)) {
    d = pointer - last;
    at = pointer;
    if (d.x == 0 && d.y == 0) return;
  } else {
    return;
  }
  if (UIHitTest::IsPointerOverUI(at)) return;
  Drag(d);
}

}  // namespace pelvora
