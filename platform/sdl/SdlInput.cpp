/*
 * Translates SDL events into calls on the engine's Input. Feed picks the call by event type, using
 * ToPixels for mouse positions, KeyName for keys and FingerId for touches. The finger map is the
 * one state kept between events: a press adds an entry, and the release removes it.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/Input.h"

namespace pelvora {

// In a 1280 by 720 window with 2560 by 1440 pixels, the point (100, 50) becomes (200, 1340). A
// window size of zero counts as 1 to avoid dividing by it.
Vec2 SdlInput::ToPixels(float x, float y, const Viewport& v) {
  float sx = static_cast<float>(v.pixelWidth) / static_cast<float>(std::max(v.windowWidth, 1));
  float sy = static_cast<float>(v.pixelHeight) / static_cast<float>(std::max(v.windowHeight, 1));
  return {x * sx, static_cast<float>(v.pixelHeight) - y * sy};
}

std::string SdlInput::KeyName(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  if (key == SDLK_ESCAPE) return "Escape";
  if (key == SDLK_SPACE) return "Space";
  return SDL_GetKeyName(key);
}

// Gives a new finger the lowest free number: with 0 and 1 down, lifting 0 makes the next finger 0
// again. Without create, an unknown finger answers -1.
int SdlInput::FingerId(SDL_FingerID id, bool create) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!create) return -1;
  int next = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& kv) { return kv.second == next; })) ++next;
  fingers_[id] = next;
  return next;
}

bool SdlInput::Feed(const SDL_Event& e, Input& input, const Viewport& v) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      Vec2 p = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), v);
      if (e.type == SDL_MOUSEBUTTONDOWN) input.PointerDown(p);
      else input.PointerUp(p);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      input.PointerMove(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), v));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      // Touches are fractions of the window, so they scale by the pixel size directly: y 0.25 on a
      // height of 1000 gives 750.
      Vec2 p{e.tfinger.x * static_cast<float>(v.pixelWidth), (1 - e.tfinger.y) * static_cast<float>(v.pixelHeight)};
      int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      // A move or release whose press was not seen here is dropped.
      if (id < 0) return false;
      if (e.type == SDL_FINGERDOWN) {
        input.TouchBegin(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        input.TouchMove(id, p);
      } else {
        input.TouchEnd(id, p);
        // Erased after TouchEnd, which still needs the number.
        fingers_.erase(e.tfinger.fingerId);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Held keys repeat: this counts as input but is not passed on, so the engine sees one
      // KeyDown per press.
      if (e.key.repeat) return true;
      std::string name = KeyName(e.key.keysym.sym);
      if (name.empty()) return false;
      if (e.type == SDL_KEYDOWN) input.KeyDown(name);
      else input.KeyUp(name);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace pelvora
