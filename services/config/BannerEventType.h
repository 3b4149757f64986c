#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// What a banner adapter reports, with a boolean state.
enum class BannerEventType : int32_t { OnBannerLoaded = 0, OnBannerShow = 1, OnBannerHide = 2 };

template <>
struct EnumNames<BannerEventType> {
  static constexpr std::array<std::string_view, 3> kNames{"OnBannerLoaded", "OnBannerShow", "OnBannerHide"};
};

}  // namespace pelvora
