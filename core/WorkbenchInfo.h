#pragma once

#include "core/UpgradeInfo.h"

namespace pelvora {

// One counter's balance.
struct WorkbenchInfo {
  UpgradeInfo coin;       // price of each level
  float unclock = 0;      // price to unlock the counter
  float Coefficient = 0;  // profit coefficient of the growth curve (its whole part counts)
  float UpperLimit = 0;   // highest level
};

}  // namespace pelvora
