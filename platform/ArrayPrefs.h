#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/KeyValueStore.h"

namespace pelvora {

// Integer arrays kept in the key-value store as Base64 text of a typed byte layout:
// byte 0 the array type code (1 = 32-bit integers), then each element little-endian.
class ArrayPrefs {
 public:
  // Type codes of the layout; only Int32 is written.
  enum TypeCode : uint8_t { Float = 0, Int32 = 1, Bool = 2, String = 3, Vector2 = 4, Vector3 = 5, Quaternion = 6, Colour = 7 };

  // Missing key: defaultSize entries of defaultValue (nothing stored). Corrupt or wrongly typed: empty, with an error.
  static std::vector<int32_t> GetIntArray(const KeyValueStore& store, std::string_view key, int32_t defaultValue,
                                          int defaultSize);
  static bool SetIntArray(KeyValueStore& store, std::string_view key, const std::vector<int32_t>& values);
  static std::string EncodeIntArray(const std::vector<int32_t>& values);
};

}  // namespace pelvora
