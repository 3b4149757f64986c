#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvora {

// Standard Base64 (RFC 4648 alphabet, with '=' fill).
class Base64 {
 public:
  static std::string Encode(const std::vector<uint8_t>& bytes);
  // Nothing when the text is not valid Base64 (bad character, bad length or misplaced fill).
  static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};

}  // namespace pelvora
