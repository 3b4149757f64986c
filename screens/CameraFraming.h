#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Camera;

// The first view of the shop: the camera goes to the start position of the screen's shape class
// and opens just wide enough to show `show` around it (never less than `minSize` half-heights).
// When the screen changes size later, the size is fitted again (the camera stays where it is)
// and a drag on the same object keeps it within its bounds.
class CameraFraming : public Component {
 public:
  Ref<Camera> mainCamera;
  // Start positions per shape class (indexed by IPhoneDeviceType).
  std::array<Vec3, 3> positions{Vec3{0, 0, -10}, Vec3{0, 0, -10}, Vec3{0, 0, -10}};
  float minSize = 8;
  // The world rectangle the view shows from a start position.
  Rect show;

  // The orthographic size that shows `show` from `position` on a screen of `aspect` (width
  // over height).
  float FitSize(Vec3 position, float aspect) const;
  // The start position for the current screen's shape.
  Vec3 StartPosition() const;
  // Starts the view again at the start position for the current screen.
  void Frame();

  void Awake() override;
  void LateUpdate() override;

 private:
  void Refit();
  int width_ = 0, height_ = 0;
};

}  // namespace pelvora
