#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Resources.h"

namespace pelvora {

// Reads a designer data file (resources/<name>.json) with its type's parser; a missing file
// is reported like a broken one, naming the file.
class DesignerData {
 public:
  template <class T>
  static std::optional<T> Load(std::string_view resource, std::string& error) {
    std::string fileName = std::string(resource) + ".json";
    auto text = Resources::LoadText(resource);
    if (!text) {
      error = fileName + ": missing file";
      return std::nullopt;
    }
    return T::Parse(*text, fileName, error);
  }
};

}  // namespace pelvora
