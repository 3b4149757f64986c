#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "services/util/EnumNames.h"

namespace pelvora {

// An index into the configuration's item catalogue (the shop passes its product number).
enum class ItemName : int32_t { Item1 = 0, Item2 = 1, Item3 = 2, Item4 = 3, Item5 = 4 };

template <>
struct EnumNames<ItemName> {
  static constexpr std::array<std::string_view, 5> kNames{"Item1", "Item2", "Item3", "Item4", "Item5"};
};

}  // namespace pelvora
