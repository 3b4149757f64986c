#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Achievement.h"

namespace pelvora {

// The ordered list of achievements (designer data): the order of the list panel's rows and of
// the heads-up display's scan.
class AchievementInfo {
 public:
  static constexpr std::string_view kResource = "designer/Achievements";

  std::vector<Achievement> item;

  // Reads the shipped list; on failure nothing, and `error` names the file and the entry.
  static std::optional<AchievementInfo> Load(std::string& error, std::string_view resource = kResource);
  static std::optional<AchievementInfo> Parse(std::string_view json, std::string_view fileName, std::string& error);
};

}  // namespace pelvora
