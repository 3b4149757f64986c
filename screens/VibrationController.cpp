/*
 * Gates light haptic impacts behind a stored switch and lets callers reach the scene's switch
 * through a static pointer.
 */
#include "screens/VibrationController.h"

#include "core/StoreKeys.h"
#include "platform/Engine.h"
#include "platform/Haptics.h"

namespace pelvora {

void VibrationController::Awake() {
  instance = this;
  vibrate = engine().store().GetInt(StoreKeys::kVibrate, 0) == 0;
}

void VibrationController::OnDestroy() {
  // A later controller may have taken the pointer in its Awake; destroying the older one must
  // leave that in place.
  if (instance == this) instance = nullptr;
}

void VibrationController::Impact() {
  if (vibrate) Haptics::LightImpact();
}

void VibrationController::SetVibrate(bool on) {
  vibrate = on;
  engine().store().SetInt(StoreKeys::kVibrate, on ? 0 : 1);
}

void VibrationController::ImpactIfAny() {
  if (instance) instance->Impact();
}

}  // namespace pelvora
