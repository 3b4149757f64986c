// Designer lists (kinds, achievements): any text parses or is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/AchievementInfo.h"
#include "core/IceCreamInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  // The same bytes go to both parsers; a refusal is fine as long as it fills error.
  if (!IceCreamInfo::Parse(text, "IceCreams.json", error) && error.empty()) {
    fuzz::Violated("a refused kind list gives no reason");
  }
  // The first parser may have left its reason here, which would hide a refusal without one by the
  // second.
  error.clear();
  if (!AchievementInfo::Parse(text, "Achievements.json", error) && error.empty()) {
    fuzz::Violated("a refused achievement list gives no reason");
  }
  return 0;
}
