#pragma once

#include <array>

namespace pelvora {

// One ice-cream kind's balance, each list indexed by kind level 0..5.
struct CommodityInfo {
  std::array<float, 6> coin{};         // entry 0 unlocks the kind, entry L + 1 upgrades from L
  std::array<float, 6> profit{};       // price multiplier (its whole part counts)
  std::array<float, 6> time{};         // seconds to make one
  std::array<float, 6> UpgradeTime{};  // minutes of the upgrade that reaches the level
};

}  // namespace pelvora
