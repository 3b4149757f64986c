#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Leaderboard services. The integer is the value the configuration file holds.
enum class GameCenterSDKType : int32_t { GameCenter = 0 };

template <>
struct EnumNames<GameCenterSDKType> {
  static constexpr std::array<std::string_view, 1> kNames{"GameCenter"};
};

}  // namespace pelvora
