#pragma once

#include <string>

namespace pelvora {

// The per-user data folder: $XDG_DATA_HOME/<app>/ or ~/.local/share/<app>/ (where SDL's
// preference path points on Linux), created on demand.
class DataFolder {
 public:
  static std::string Default(const std::string& app);
  // Creates the folder if needed; false (with a logged reason) when it cannot be made.
  static bool Ensure(const std::string& path);
};

}  // namespace pelvora
