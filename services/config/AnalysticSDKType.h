#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Analytics services. The integer is the value the configuration file holds.
enum class AnalysticSDKType : int32_t { Umeng = 0, FaceBookAnalystic = 1, Adjust = 2 };

template <>
struct EnumNames<AnalysticSDKType> {
  static constexpr std::array<std::string_view, 3> kNames{"Umeng", "FaceBookAnalystic", "Adjust"};
};

}  // namespace pelvora
