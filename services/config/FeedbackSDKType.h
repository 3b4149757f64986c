#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// Feedback services. The integer is the value the configuration file holds.
enum class FeedbackSDKType : int32_t { AliFeedback = 0 };

template <>
struct EnumNames<FeedbackSDKType> {
  static constexpr std::array<std::string_view, 1> kNames{"AliFeedback"};
};

}  // namespace pelvora
