/*
 * Chooses the data folder path from the environment and, as a separate step, creates it with its
 * parents.
 */
#include "platform/DataFolder.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Log.h"

namespace pelvora {

std::string DataFolder::Default(const std::string& app) {
  namespace fs = std::filesystem;
  // An empty variable counts as unset, so the choice moves on to HOME and finally the working
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / app).string();
  if (const char* home = std::getenv("HOME"); home && *home) {
    return (fs::path(home) / ".local" / "share" / app).string();
  }
  return (fs::current_path() / app).string();
}

bool DataFolder::Ensure(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    Log::Error("Cannot create the data folder " + path + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace pelvora
