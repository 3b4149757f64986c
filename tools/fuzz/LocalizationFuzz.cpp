// Localisation tables: any text loads, and every entry is found by its key with its own value
// (the first of repeated keys wins, so no later line may replace it).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "core/XLocalization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  XLocalization::Reset();
  XLocalization::ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
  XLocalization::localizationLoaded = true;
  for (const auto& [key, value] : XLocalization::Entries()) {
    if (XLocalization::Get(key) != value) fuzz::Violated("an entry is not found by its key");
  }
  XLocalization::Reset();
  return 0;
}
