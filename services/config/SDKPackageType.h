#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Vendor packages; a service type's package is the first whose name occurs in it.
enum class SDKPackageType : int32_t {
  Tavi = 0,
  GoogleIAP = 1,
  Share = 2,
  Vungle = 3,
  LumenAds = 4,
  Admob = 5,
  FaceBookAds = 6,
  UPAds = 7,
  SuperEra = 8,
  Appodeal = 9,
  FaceBookAnalystic = 10,
  Umeng = 11,
  AliFeedback = 12,
  Adjust = 13,
  GameCenter = 14,
  Unidentify = 15
};

template <>
struct EnumNames<SDKPackageType> {
  static constexpr std::array<std::string_view, 16> kNames{
      "Tavi",        "GoogleIAP", "Share",      "Vungle",    "LumenAds",          "Admob",
      "FaceBookAds", "UPAds",     "SuperEra",   "Appodeal",  "FaceBookAnalystic", "Umeng",
      "AliFeedback", "Adjust",    "GameCenter", "Unidentify"};
};

}  // namespace pelvora
