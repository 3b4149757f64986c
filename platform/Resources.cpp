/*
 * Turns resource names into files below one root folder and reads them whole. LoadText goes
 * through PathOf, which asks Root for the folder, and then through ReadFile. The root is worked
 * out on first use, unless SetRoot came first, and kept in gRoot, which Root and SetRoot touch
 * under gMutex.
 */
#include "platform/Resources.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace pelvora {
namespace {

namespace fs = std::filesystem;

std::mutex gMutex;
std::string gRoot;

std::string Discover() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // The installed layout first (bin/pelvora beside share/pelvora/resources), then a folder
    // unpacked beside the executable; only then the source tree the build was made from.
    for (fs::path candidate :
         {exe.parent_path().parent_path() / "share" / "pelvora" / "resources", exe.parent_path() / "resources"}) {
      if (fs::is_directory(candidate / "data", ec)) return candidate.string();
    }
  }
#ifdef PELVORA_SOURCE_RESOURCES
  return PELVORA_SOURCE_RESOURCES;
#else
  return "resources";
#endif
}

}  // namespace

const std::string& Resources::Root() {
  std::lock_guard lock(gMutex);
  // An empty gRoot means not yet known, so the search of the disk runs once and later calls return
  // the kept text.
  if (gRoot.empty()) gRoot = Discover();
  return gRoot;
}

void Resources::SetRoot(std::string root) {
  std::lock_guard lock(gMutex);
  gRoot = std::move(root);
}

std::optional<std::string> Resources::PathOf(std::string_view name) {
  // Resource names never leave the resources folder.
  if (name.find("..") != std::string_view::npos) return std::nullopt;
  fs::path base = fs::path(Root()) / fs::path(std::string(name));
  std::error_code ec;
  // The bare name is tried first, so a name that already has its extension works too. After that
  // the order decides: with both A.csv and A.txt present, "A" gives A.csv.
  for (const char* ext : {"", ".csv", ".txt", ".json", ".svg"}) {
    fs::path p = base;
    p += ext;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return std::nullopt;
}

std::optional<std::string> Resources::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
  auto path = PathOf(name);
  if (!path) return std::nullopt;
  return ReadFile(*path);
}

}  // namespace pelvora
