#pragma once

#include <string>

namespace pelvora {

// Reads every shipped file the game scene needs (balance tables, localisation, designer lists,
// animation clips, scene layout, sound recipes) through the game's own loaders, before anything
// touches the player's store. A broken file refuses the start with a message naming the file and
// the field.
class GameDataCheck {
 public:
  // True when everything loads; otherwise false with `error` set to the first fault found.
  static bool Run(std::string& error);
};

}  // namespace pelvora
