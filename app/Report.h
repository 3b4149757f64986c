#pragma once

#include <string>

namespace pelvora {

class Engine;

// One JSON line summarising the progress (coins, gold, levels, shop, achievement counters).
class Report {
 public:
  // From the running game once its progress is loaded; before that (a run that ends while the
  // loading scene is up) from the store, read with the player's own keys, defaults and fix-ups.
  // The fields and their order are the same either way; "floor" needs the shop floor.
  static std::string ProgressLine(Engine& engine);
};

}  // namespace pelvora
