#include "screens/CameraFraming.h"

#include <algorithm>

#include "core/ScreenShape.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "screens/FingerTouch.h"

namespace pelvora {

void CameraFraming::Awake() {
  mainCamera = Camera::main();
  Frame();
}

float CameraFraming::FitSize(Vec3 p, float aspect) const {
  float halfW = std::max(p.x - show.x, show.x + show.width - p.x);
  float halfH = std::max(p.y - show.y, show.y + show.height - p.y);
  float s = std::max(minSize, halfH);
  if (aspect > 0) s = std::max(s, halfW / aspect);
  return s;
}

Vec3 CameraFraming::StartPosition() const {
  return positions[static_cast<size_t>(ScreenShape::DeviceType(engine().screenWidth(), engine().screenHeight()))];
}

void CameraFraming::Frame() {
  width_ = engine().screenWidth();
  height_ = engine().screenHeight();
  Camera* cam = mainCamera.Get();
  if (!cam) return;
  cam->transform().SetPosition(StartPosition());
  Refit();
}

void CameraFraming::Refit() {
  Camera* cam = mainCamera.Get();
  // A minimised window has no shape: the view stays as it was.
  if (!cam || width_ <= 0 || height_ <= 0) return;
  float aspect = static_cast<float>(width_) / static_cast<float>(height_);
  // The size that frames the shape's start view, wherever the camera has been dragged since.
  cam->orthographicSize = FitSize(StartPosition(), aspect);
}

void CameraFraming::LateUpdate() {
  int w = engine().screenWidth(), h = engine().screenHeight();
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  Refit();
  if (auto* drag = GetComponent<FingerTouch>()) drag->ClampCamera();
}

}  // namespace pelvora
