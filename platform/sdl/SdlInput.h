#pragma once

#include <SDL2/SDL_events.h>

#include <map>
#include <string>

#include "platform/Math.h"

namespace pelvora {

class Input;

// Turns SDL's mouse, touch and keyboard events into the engine's input: positions in drawable
// pixels with the origin at the lower left (SDL gives window points from the top left, or
// touch positions as fractions of the window). Mouse events that SDL makes up from touches
// are dropped, and touches made up from the mouse, so nothing counts twice.
class SdlInput {
 public:
  struct Viewport {
    int windowWidth = 1, windowHeight = 1;  // points
    int pixelWidth = 1, pixelHeight = 1;
  };

  // Answers whether the event was input.
  bool Feed(const SDL_Event& event, Input& input, const Viewport& view);

  // A window point as a drawable pixel, y up.
  static Vec2 ToPixels(float x, float y, const Viewport& view);
  // The engine's name of a key: letters "A".."Z", digits, "Escape", "Space", "Return"...;
  // empty for keys without a name.
  static std::string KeyName(SDL_Keycode key);

 private:
  // SDL's finger ids are large numbers; the engine's are small ones, reused once released.
  int FingerId(SDL_FingerID id, bool create);
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace pelvora
