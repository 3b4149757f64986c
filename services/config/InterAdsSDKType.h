#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Interstitial advertising networks; the name is also the online parameter weighting the network. The integer is the
// value the configuration file holds.
enum class InterAdsSDKType : int32_t {
  AdmobInter = 0,
  LumenAdsInter = 1,
  VungleInter = 2,
  FaceBookAdsInter = 3,
  UPAdsInter = 4,
  SuperEraInter = 5,
  AppodealInter = 6
};

template <>
struct EnumNames<InterAdsSDKType> {
  static constexpr std::array<std::string_view, 7> kNames{
      "AdmobInter", "LumenAdsInter", "VungleInter", "FaceBookAdsInter", "UPAdsInter", "SuperEraInter", "AppodealInter"};
};

}  // namespace pelvora
