// Version lists: any text is read or refused; every file name the checks let through lies
// inside the folder it is joined to, and its address encoding holds no character that would
// change the address.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "FuzzSupport.h"
#include "services/update/BundleList.h"
#include "services/util/SafePath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto list = BundleList::Parse(text, error);
  if (!list) {
    if (error.empty()) fuzz::Violated("a refusal without reason");
    return 0;
  }
  const std::filesystem::path root = "/nonexistent-fuzz-root/res/";
  for (const auto& [name, version] : list->resource) {
    std::string why;
    if (!SafePath::CheckRelative(name, why)) continue;
    auto joined = (root / name).lexically_normal().string();
    if (joined.rfind(root.string(), 0) != 0 || joined.size() <= root.string().size()) {
      fuzz::Violated("a checked name leaves its folder");
    }
    for (char c : SafePath::UrlEncodePath(name)) {
      if (c == '?' || c == '#' || c == ' ' || c == '\\' || static_cast<unsigned char>(c) >= 0x7F ||
          static_cast<unsigned char>(c) < 0x20) {
        fuzz::Violated("an encoded name that changes the address");
      }
    }
  }
  return 0;
}
