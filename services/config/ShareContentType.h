/*
 * Defines the two contents a share can carry and the text that goes with each.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// What a share operation sends.
enum class ShareContentType : int32_t { LocalImage = 0, ScreenShot = 1 };

template <>
struct EnumNames<ShareContentType> {
  // Entries follow the enumerators' values: index 1 is ScreenShot.
  static constexpr std::array<std::string_view, 2> kNames{"LocalImage", "ScreenShot"};
};

}  // namespace pelvora
