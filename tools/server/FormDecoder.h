#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelvora {

// Reads an application/x-www-form-urlencoded body: "key=value" pairs joined by "&", "+" for a
// space, "%XX" escapes. Refuses what a browser or our client would never send rather than
// guessing: a malformed escape, a pair without "=", an empty key, a repeated key, more than
// kMaxPairs pairs, or text that is not UTF-8 once decoded.
class FormDecoder {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  static constexpr size_t kMaxPairs = 64;

  // The pairs in order; nothing, with the reason, when the body is refused. An empty body is no pair.
  static std::optional<Pairs> Decode(std::string_view body, std::string& error);
  // One key or value; nothing for a malformed escape.
  static std::optional<std::string> DecodeComponent(std::string_view text);
  static bool IsUtf8(std::string_view text);
  // The value of `key`, or nothing.
  static const std::string* Find(const Pairs& pairs, std::string_view key);
};

}  // namespace pelvora
