/*
 * Turns a raw form body or query string into checked key and value pairs. Decode cuts the text at
 * "&" and at the first "=" before unescaping, so an escaped %26 or %3D stays part of a value. Both
 * halves then pass through DecodeComponent and IsUtf8, and the first pair that breaks a rule ends
 * the whole decode. No state is kept between calls.
 */
#include "FormDecoder.h"

#include <cstdint>

namespace pelvora {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> FormDecoder::DecodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" is refused because 0 + 2 reaches its size of 2,
      // while "%41" gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool FormDecoder::IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The bit patterns alone do not prove a valid code point: C0 80 would spell 0 in two bytes. E2
    // 82 AC gives 0x20AC, which is at least 0x800 and no surrogate, so it passes.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      return false;
    }
    i += len;
  }
  return true;
}

std::optional<FormDecoder::Pairs> FormDecoder::Decode(std::string_view body, std::string& error) {
  Pairs pairs;
  if (body.empty()) return pairs;
  size_t start = 0;
  // The <= lets a trailing "&" produce one last empty pair, so "a=1&" is refused for lacking "=".
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    std::string_view pair = body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      error = "a pair without \"=\"";
      return std::nullopt;
    }
    auto key = DecodeComponent(pair.substr(0, eq));
    auto value = DecodeComponent(pair.substr(eq + 1));
    if (!key || !value) {
      error = "a malformed escape";
      return std::nullopt;
    }
    if (key->empty()) {
      error = "an empty key";
      return std::nullopt;
    }
    if (!IsUtf8(*key) || !IsUtf8(*value)) {
      error = "text that is not UTF-8";
      return std::nullopt;
    }
    if (Find(pairs, *key)) {
      error = "the key \"" + *key + "\" twice";
      return std::nullopt;
    }
    if (pairs.size() >= kMaxPairs) {
      error = "more than " + std::to_string(kMaxPairs) + " pairs";
      return std::nullopt;
    }
    pairs.emplace_back(std::move(*key), std::move(*value));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pairs;
}

// The pointer refers into pairs and holds only until that vector is changed or destroyed.
const std::string* FormDecoder::Find(const Pairs& pairs, std::string_view key) {
  for (const auto& [k, v] : pairs) {
    if (k == key) return &v;
  }
  return nullptr;
}

}  // namespace pelvora
