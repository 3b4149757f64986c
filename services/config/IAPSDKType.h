#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Purchasing services. The integer is the value the configuration file holds.
enum class IAPSDKType : int32_t { TaviIAP = 0, GoogleIAP = 1 };

template <>
struct EnumNames<IAPSDKType> {
  static constexpr std::array<std::string_view, 2> kNames{"TaviIAP", "GoogleIAP"};
};

}  // namespace pelvora
