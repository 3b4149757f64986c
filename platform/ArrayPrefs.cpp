/*
 * Stores an integer array as one Base64 string and reads it back. Writing puts a type byte before
 * four bytes per element; reading checks the length, then the type, before it rebuilds any
 * element.
 */
#include "platform/ArrayPrefs.h"

#include <algorithm>
#include <string>

#include "platform/Base64.h"
#include "platform/Log.h"

namespace pelvora {

std::string ArrayPrefs::EncodeIntArray(const std::vector<int32_t>& values) {
  std::vector<uint8_t> bytes;
  bytes.reserve(1 + values.size() * 4);
  bytes.push_back(Int32);
  for (int32_t v : values) {
    // Shifting the unsigned form keeps the bit pattern of negatives: -2 becomes 0xFFFFFFFE and is
    // written as FE FF FF FF.
    auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
  }
  return Base64::Encode(bytes);
}

std::vector<int32_t> ArrayPrefs::GetIntArray(const KeyValueStore& store, std::string_view key, int32_t defaultValue,
                                             int defaultSize) {
  // A negative defaultSize counts as 0; cast to size_t directly, it would ask for an enormous
  // vector.
  if (!store.HasKey(key)) return std::vector<int32_t>(static_cast<size_t>(std::max(defaultSize, 0)), defaultValue);
  auto bytes = Base64::Decode(store.GetString(key));
  // Text that is not Base64 at all is as unreadable as a bad length: report it the same way.
  if (!bytes || bytes->empty() || (bytes->size() - 1) % 4 != 0) {
    Log::Error("Corrupt preference file for " + std::string(key));
    return {};
  }
  if ((*bytes)[0] != Int32) {
    Log::Error(std::string(key) + " is not a " + "Int32" + " array");
    return {};
  }
  // The length check leaves whole elements only: 9 bytes give (9 - 1) / 4 = 2, and a type byte
  // alone gives an empty array.
  std::vector<int32_t> out((bytes->size() - 1) / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t{(*bytes)[1 + i * 4 + k]} << (8 * k);
    out[i] = static_cast<int32_t>(u);
  }
  return out;
}

bool ArrayPrefs::SetIntArray(KeyValueStore& store, std::string_view key, const std::vector<int32_t>& values) {
  store.SetString(key, EncodeIntArray(values));
  return true;
}

}  // namespace pelvora
