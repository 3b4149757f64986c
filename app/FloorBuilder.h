#pragma once

#include <string>
#include <vector>

namespace pelvora {

class Engine;

// Builds the shop floor of the game scene from resources/scenes/Game.json: counters with their
// staff, routes, the manager, treasury, guard, couriers, conveyor, kind board, spawner, and the
// object templates (guest looks, couriers, reward bursts, pig, popups).
class FloorBuilder {
 public:
  // False with `error` set when the layout file is missing or broken.
  static bool Build(Engine& engine, std::string& error);
  static void RegisterTemplates(Engine& engine);
  // The animation controllers the floor plays, by resource name.
  static std::vector<std::string> Controllers();
};

}  // namespace pelvora
