// CSV tables: any text parses or is refused; a parsed table written back and read again gives
// the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "core/CSVTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto table = CSVTable::CreateTable("Fuzz", text);
  if (!table) return 0;
  for (const CSVDataObject& row : *table) {
    if (!table->GetDataObject(row.ID())) fuzz::Violated("a row cannot be found by its own key");
  }
  std::string content = table->GetContent();
  // A header that itself begins with a byte-order mark cannot come back: a reader takes a
  // leading mark for the encoding's, not for part of the first column's name.
  if (content.starts_with("\xEF\xBB\xBF")) return 0;
  auto again = CSVTable::CreateTable("Fuzz", content);
  if (table->Count() > 0) {
    if (!again) fuzz::Violated("a written table does not parse");
    if (again->GetContent() != content) fuzz::Violated("a written table reads back differently");
  }
  return 0;
}
