#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelvora {

// Splitting text at every occurrence of a separator; the text's own tables use it.
class StringSplit {
 public:
  // Every piece between separators, empty pieces included ("a,,b" gives three).
  static std::vector<std::string> Split(std::string_view s, std::string_view sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
      size_t pos = s.find(sep, start);
      if (pos == std::string_view::npos) {
        out.emplace_back(s.substr(start));
        return out;
      }
      out.emplace_back(s.substr(start, pos - start));
      start = pos + sep.size();
    }
  }
};

}  // namespace pelvora
