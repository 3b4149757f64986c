#pragma once

#include "platform/Component.h"

namespace pelvora {

// The vibration switch over the haptics service. The setting is stored under "vibrate" as 0
// when vibration is on (the default) and 1 when it is off.
class VibrationController : public Component {
 public:
  static inline VibrationController* instance = nullptr;
  bool vibrate = true;

  // A light impact when vibration is on; nothing otherwise (or without a haptic device).
  void Impact();
  // Switches vibration and stores the choice (the settings panel).
  void SetVibrate(bool on);
  // Impact() on the scene's switch, when there is one.
  static void ImpactIfAny();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace pelvora
