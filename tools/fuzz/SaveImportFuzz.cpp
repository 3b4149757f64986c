// Save import: any document is imported or refused; a refusal leaves the store exactly as it
// was, and what is imported exports and imports again to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/SaveFile.h"
#include "platform/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  MemoryStore store;
  store.SetFloat("CoinFloat", 250);
  store.SetString("notes", "kept");
  const KeyValueStore::EntryMap before = store.Entries();
  std::string error;
  if (!SaveFile::Import(store, std::string(reinterpret_cast<const char*>(data), size), error)) {
    if (store.Entries() != before) fuzz::Violated("a refused import changed the store");
    if (error.empty()) fuzz::Violated("a refused import gives no reason");
    return 0;
  }
  MemoryStore again;
  if (!SaveFile::Import(again, SaveFile::Export(store), error)) fuzz::Violated("an imported save does not re-import");
  if (again.Entries() != store.Entries()) fuzz::Violated("an imported save reads back differently");
  return 0;
}
