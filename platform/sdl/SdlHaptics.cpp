/*
 * Opens the first device that both supports rumble and starts it, and plays rumbles on it until
 * destroyed. Each successful Open holds one start of SDL's haptic subsystem, which the destructor
 * gives back after closing the device.
 */
#include "platform/sdl/SdlHaptics.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/Log.h"

namespace pelvora {

std::shared_ptr<SdlHaptics> SdlHaptics::Open() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      Log::Info(std::string("Haptics: ") + (SDL_HapticName(i) ? SDL_HapticName(i) : "device"));
      return std::shared_ptr<SdlHaptics>(new SdlHaptics(h));
    }
    SDL_HapticClose(h);
  }
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  return nullptr;
}

SdlHaptics::~SdlHaptics() {
  SDL_HapticClose(haptic_);
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Rumble(float strength, int milliseconds) {
  // A negative length becomes 0; cast directly, it would turn into a huge unsigned time.
  SDL_HapticRumblePlay(haptic_, std::clamp(strength, 0.0f, 1.0f), static_cast<Uint32>(std::max(milliseconds, 0)));
}

}  // namespace pelvora
