#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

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

  // The list under "item" of a designer file's text; nothing, with `error` naming the file,
  // when the text is not JSON or has no such list.
  static std::optional<nlohmann::json> ItemList(std::string_view text, std::string_view fileName, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
      error = std::string(fileName) + ": not valid JSON";
      return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("item") || !doc["item"].is_array()) {
      error = std::string(fileName) + ": no \"item\" list";
      return std::nullopt;
    }
    return std::move(doc["item"]);
  }
};

}  // namespace pelvora
