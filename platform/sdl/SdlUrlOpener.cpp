/*
 * Passes an address to SDL and turns a failure into a message that is not empty.
 */
#include "platform/sdl/SdlUrlOpener.h"

#include <SDL2/SDL.h>

namespace pelvora {

bool SdlUrlOpener::Open(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  error = SDL_GetError();
  if (error.empty()) error = "the system has no handler for it";
  return false;
}

}  // namespace pelvora
