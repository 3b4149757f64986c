#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/TutorialVectorPos.h"

namespace pelvora {

// The tutorial's placements, one per shown step (resources/designer/Tutorial.json).
class TutorialData {
 public:
  static constexpr std::string_view kResource = "designer/Tutorial";
  // The steps show entries 0 to 11.
  static constexpr size_t kEntriesUsed = 12;

  std::vector<TutorialVectorPos> tutorial;

  // The shipped file, or nothing with `error` naming the file and the field.
  static std::optional<TutorialData> Load(std::string& error, std::string_view resource = kResource);
  // Strict: every field of every entry, no unknown fields, at least kEntriesUsed entries.
  static std::optional<TutorialData> Parse(std::string_view json, std::string_view fileName, std::string& error);
};

}  // namespace pelvora
