#pragma once

#include <string>

namespace pelvora {

class Engine;

// One JSON line summarising the progress (coins, gold, levels, shop, achievement counters).
class Report {
 public:
  static std::string ProgressLine(Engine& engine);
};

}  // namespace pelvora
