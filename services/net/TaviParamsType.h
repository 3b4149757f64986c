#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// The online parameters the program knows by name (the enumerator's name is the parameter's).
// The facade reads ShowBanner, InterCount and VerifyMode; the others have no reader here.
enum class TaviParamsType : int32_t {
  ZYVersion = 0,
  ZYIrate = 1,
  ZYBug = 2,
  ZYAdgame = 3,
  Inter_LumenAds = 4,
  Inter_Admob = 5,
  Inter_Vungle = 6,
  Inter_Facebook = 7,
  Video_LumenAds = 8,
  Video_Vungle = 9,
  Video_Facebook = 10,
  ShowBanner = 11,
  InterCount = 12,
  MiniProgram = 13,
  VerifyMode = 14
};

template <>
struct EnumNames<TaviParamsType> {
  static constexpr std::array<std::string_view, 15> kNames{
      "ZYVersion",      "ZYIrate",      "ZYBug",          "ZYAdgame",       "Inter_LumenAds",
      "Inter_Admob",    "Inter_Vungle", "Inter_Facebook", "Video_LumenAds", "Video_Vungle",
      "Video_Facebook", "ShowBanner",   "InterCount",     "MiniProgram",    "VerifyMode"};
};

}  // namespace pelvora
