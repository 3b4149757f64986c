#pragma once

#include <memory>

#include "platform/Haptics.h"

typedef struct _SDL_Haptic SDL_Haptic;

namespace pelvora {

// The first haptic device SDL finds that can rumble.
class SdlHaptics : public HapticDevice {
 public:
  // Nothing when there is no such device.
  static std::shared_ptr<SdlHaptics> Open();
  ~SdlHaptics() override;
  void Rumble(float strength, int milliseconds) override;

 private:
  explicit SdlHaptics(SDL_Haptic* h) : haptic_(h) {}
  SDL_Haptic* haptic_;
};

}  // namespace pelvora
