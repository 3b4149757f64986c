// Scene layout: any text is a layout or is refused with a message naming the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "app/SceneLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string error;
  auto layout = SceneLayout::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "Game.json", error);
  if (!layout && error.find("Game.json") == std::string::npos) fuzz::Violated("a refusal does not name the file");
  return 0;
}
