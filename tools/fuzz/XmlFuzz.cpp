// Packaged XML: any text is read or refused with a reason and its byte offset.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "services/util/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto doc = XmlDocument::Parse(text, error);
  if (!doc && error.find(" at byte ") == std::string::npos) fuzz::Violated("a refusal without its place");
  if (doc && doc->root.name.empty()) fuzz::Violated("a document without root name");
  return 0;
}
