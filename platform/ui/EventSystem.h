#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class Button;
class GameObject;
class Scrollbar;
class Toggle;

// Turns the primary pointer into user-interface actions. A press picks the topmost element under
// the pointer and the nearest button, toggle or scroll bar at or above it; this happens before
// any other Update, so the press lands on what was on screen when the finger went down, not on
// a panel that the game opens in the same frame (a quick tap: press and release in one frame).
// After every Update has seen the pointer: a button shows its pressed look while the pointer
// stays over it; releasing over the same control clicks the button or flips the toggle; a scroll
// bar follows the pointer from the press until the release. Only one event system acts at a time.
class EventSystem : public Component {
 public:
  static constexpr int kPressOrder = -1000;

  // The first active event system.
  static EventSystem* current();

  // The control the pointer went down on, while it is held.
  Component* pressedControl() const { return pressed_.Get(); }
  // The button, toggle or scroll bar that the topmost element under a screen point belongs to.
  static Component* ControlAt(Vec2 screenPoint);

  int ExecutionOrder() const override { return kPressOrder; }
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override { Release(); }

 private:
  void Release();
  Ref<Component> pressed_;
};

}  // namespace pelvora
