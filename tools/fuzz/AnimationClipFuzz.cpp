// Animation clips: any text is a controller or is refused with a reason; an accepted one keeps
// every event and key inside its clip and every length finite and positive.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/AnimationClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  static const bool registered = [] {
    for (const char* op : {"PlayMading", "ShowIceCream", "EndMading", "Shown"}) AnimationOperations::Register(op);
    return true;
  }();
  (void)registered;
  std::string error;
  auto controller = AnimationLibrary::Parse("Fuzz", std::string(reinterpret_cast<const char*>(data), size), error);
  if (!controller) {
    if (error.empty()) fuzz::Violated("a refused controller gives no reason");
    return 0;
  }
  for (const auto& [name, clip] : controller->clips) {
    if (!std::isfinite(clip.length) || clip.length <= 0) fuzz::Violated("a clip length is not finite and positive");
    for (const auto& e : clip.events) {
      if (!(e.time >= 0 && e.time <= clip.length)) fuzz::Violated("an event lies outside its clip");
    }
    for (const auto& k : clip.keys) {
      if (!(k.time >= 0 && k.time <= clip.length)) fuzz::Violated("a key lies outside its clip");
    }
  }
  return 0;
}
