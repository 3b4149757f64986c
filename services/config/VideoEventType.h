#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// What a rewarded-video adapter reports; OnVideoClose's state tells whether the reward was earned.
enum class VideoEventType : int32_t { OnVideoLoaded = 0, OnVideoPlay = 1, OnVideoClose = 2 };

template <>
struct EnumNames<VideoEventType> {
  static constexpr std::array<std::string_view, 3> kNames{"OnVideoLoaded", "OnVideoPlay", "OnVideoClose"};
};

}  // namespace pelvora
