#pragma once

#include <functional>
#include <vector>

#include "core/EventInfo.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// Forwards the primary pointer (the first touch, or mouse button 0) to designer-bound
// listeners as world positions: the press, every held frame and the release. With
// `checkIfHitThisObject`, a press counts only when it lands on this object's own area.
// "DisableInput" and "EnableInput" switch it; while it is off nothing is forwarded.
class OneTouchReceiver : public Component {
 public:
  using BeginEvent = std::vector<std::function<void(Vec3)>>;

  bool checkIfHitThisObject = false;
  BeginEvent eventWhenTouchDown, eventWhenTouchMove, eventWhenTouchUp;
  bool isEnabled = true;

  void DisableInput(EventInfo* info);
  void EnableInput(EventInfo* info);

  void Start() override;
  void Update() override;

 private:
  static void Fire(const BeginEvent& event, Vec3 world);
};

}  // namespace pelvora
