#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelvora {

// Small helpers for JSON from outside: a nesting guard and the text form of numbers.
class JsonText {
 public:
  // Whether arrays and objects nest deeper than `limit` (writing such a value back out would
  // recurse that deep); strings are skipped.
  static bool TooDeep(std::string_view text, int limit = 64) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (inString) {
        if (c == '\\') {
          ++i;
        } else if (c == '"') {
          inString = false;
        }
      } else if (c == '"') {
        inString = true;
      } else if (c == '{' || c == '[') {
        if (++depth > limit) return true;
      } else if (c == '}' || c == ']') {
        --depth;
      }
    }
    return false;
  }

  // A number as text: integers in decimal, a whole float as its integer (3.0 is "3"), any
  // other float in JSON's shortest form.
  template <class J>
  static std::string NumberText(const J& j) {
    if (j.is_number_unsigned()) return std::to_string(j.template get<uint64_t>());
    if (j.is_number_integer()) return std::to_string(j.template get<int64_t>());
    double d = j.template get<double>();
    if (d > -1e15 && d < 1e15 && d == std::trunc(d)) return std::to_string(static_cast<int64_t>(d));
    return j.dump();
  }
};

}  // namespace pelvora
