#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelvora {

// Text and picture resources by name, under the resources folder: the one set with SetRoot
// (--resources), else the installed share/pelvora/resources beside the executable's bin folder,
// else a resources folder beside the executable, else the source tree's (builds run in place).
// A name has no extension: "data/TreasuryData" finds data/TreasuryData.csv.
class Resources {
 public:
  static const std::string& Root();
  static void SetRoot(std::string root);
  // The file a name resolves to, trying the known text extensions; nothing when absent.
  static std::optional<std::string> PathOf(std::string_view name);
  static std::optional<std::string> LoadText(std::string_view name);
  // Reads any file as bytes (not only resources); nothing when it cannot be read.
  static std::optional<std::string> ReadFile(const std::string& path);
};

}  // namespace pelvora
