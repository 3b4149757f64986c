#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Sharing services. The integer is the value the configuration file holds.
enum class ShareSDKType : int32_t { Share = 0 };

template <>
struct EnumNames<ShareSDKType> {
  static constexpr std::array<std::string_view, 1> kNames{"Share"};
};

}  // namespace pelvora
