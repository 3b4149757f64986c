// Integer arrays in the store: any stored text decodes or is refused; what decodes encodes to a
// text that decodes to the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/ArrayPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  MemoryStore store;
  store.SetString("a", std::string(reinterpret_cast<const char*>(data), size));
  std::vector<int32_t> values = ArrayPrefs::GetIntArray(store, "a", 0, 6);
  if (values.empty()) return 0;
  if (!ArrayPrefs::SetIntArray(store, "b", values)) fuzz::Violated("decoded values cannot be stored");
  if (ArrayPrefs::GetIntArray(store, "b", 0, 6) != values) fuzz::Violated("encoded values read back differently");
  return 0;
}
