#pragma once

#include <array>

#include "core/ScreenShape.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Camera;

// The one-finger camera drag: the view follows the finger within fixed bounds, faster when
// zoomed out, and a gesture that moved the view is marked so that its release is no tap. Two
// fingers, a finger over the interface, or a tutorial step waiting on the floor leave the
// camera alone. Without a touch screen the held mouse button is the finger.
class FingerTouch : public Component {
 public:
  // Zoom limits the drag declares (no pinch zoom uses them).
  static constexpr float kMinZoom = 0.3f, kMaxZoom = 3;

  Ref<Camera> mainCamera;
  // The bounds' width and height per screen shape class (indexed by IPhoneDeviceType), and the
  // point they centre on: the camera's position keeps within (W - size) / 2 of it across and
  // (H - size) / 2 up and down, where size is its orthographic size.
  std::array<Vec2, 3> bounds{Vec2{22, 16}, Vec2{22, 16}, Vec2{24, 15}};
  Vec2 boundsCentre{0, 2};
  // World units the camera moves per screen pixel of the finger and unit of size.
  float dragSpeed = 0.0015f;

  // The range the camera's position keeps to, for its size and the screen's shape. When a
  // range would be empty (the view is larger than the bounds) it is the centre alone.
  Rect PositionBounds() const;
  // One frame's finger movement of `d` screen pixels: stops at the bounds, marks the gesture
  // as a drag once it has moved at least a pixel either way, moves the camera and keeps it
  // inside.
  void Drag(Vec2 d);
  // Puts the camera back inside its bounds (after the screen changed shape, say).
  void ClampCamera();

  int ExecutionOrder() const override { return kOrder; }
  void Awake() override;
  void Update() override;

  // Before the tap router, so a release in the frame that ended a drag is already marked.
  static constexpr int kOrder = -10;

 private:
  Vec2 lastPointer_;
  Vec2 gestureMove_;  // since the finger went down
};

}  // namespace pelvora
