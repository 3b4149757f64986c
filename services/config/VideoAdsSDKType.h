#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Rewarded-video advertising networks; the name is also the online parameter weighting the network. The integer is the
// value the configuration file holds.
enum class VideoAdsSDKType : int32_t {
  AdmobVideo = 0,
  LumenAdsVideo = 1,
  VungleVideo = 2,
  FaceBookAdsVideo = 3,
  UPAdsVideo = 4,
  SuperEraVideo = 5,
  AppodealVideo = 6
};

template <>
struct EnumNames<VideoAdsSDKType> {
  static constexpr std::array<std::string_view, 7> kNames{
      "AdmobVideo", "LumenAdsVideo", "VungleVideo", "FaceBookAdsVideo", "UPAdsVideo", "SuperEraVideo", "AppodealVideo"};
};

}  // namespace pelvora
