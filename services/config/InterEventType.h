#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// What an interstitial adapter reports, with a boolean state.
enum class InterEventType : int32_t { OnInterLoaded = 0, OnInterPlay = 1, OnInterClose = 2 };

template <>
struct EnumNames<InterEventType> {
  static constexpr std::array<std::string_view, 3> kNames{"OnInterLoaded", "OnInterPlay", "OnInterClose"};
};

}  // namespace pelvora
