#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Resources.h"
#include "text/TextTestSupport.h"

namespace pelvora::test {

// The shipped resources folder's files, as paths relative to it ("data/TreasuryData.csv").
inline std::vector<std::string> ShippedFiles(const std::string& root = Resources::Root()) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  }
  return files;
}

// A private copy of all shipped resources, to break one file at a time.
class ShippedCopy : public TempResources {
 public:
  ShippedCopy() {
    for (const auto& entry : std::filesystem::directory_iterator(shippedRoot())) {
      if (entry.is_directory()) CopyShipped(entry.path().filename().string());
    }
  }
};

// The shipped Game.json with one value replaced (or removed, with a discarded value), as text.
inline std::string LayoutWith(const std::string& pointer, const nlohmann::json& value) {
  auto text = Resources::LoadText("scenes/Game.json");
  nlohmann::json doc = nlohmann::json::parse(*text);
  nlohmann::json::json_pointer at(pointer);
  if (value.is_discarded()) {
    doc[at.parent_pointer()].erase(at.back());
  } else {
    doc[at] = value;
  }
  return doc.dump();
}

}  // namespace pelvora::test
