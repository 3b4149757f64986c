#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Banner advertising networks. The integer is the value the configuration file holds.
enum class BannerAdsSDKType : int32_t { AdmobBanner = 0, FaceBookAdsBanner = 1, UPAdsBanner = 2, AppodealBanner = 3 };

template <>
struct EnumNames<BannerAdsSDKType> {
  static constexpr std::array<std::string_view, 4> kNames{"AdmobBanner", "FaceBookAdsBanner", "UPAdsBanner",
                                                          "AppodealBanner"};
};

}  // namespace pelvora
