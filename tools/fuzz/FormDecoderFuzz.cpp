// The reference server's form reader: any body is read or refused; pairs read, encoded again as
// the client encodes them and read once more come back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FormDecoder.h"
#include "FuzzSupport.h"
#include "services/net/HttpUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto pairs = FormDecoder::Decode(text, error);
  if (!pairs) {
    if (error.empty()) fuzz::Violated("a refusal without reason");
    return 0;
  }
  HttpParams params;
  for (const auto& [k, v] : *pairs) params.Set(k, v);
  auto again = FormDecoder::Decode(HttpUtils::GetDicStringFormat(params), error);
  if (!again || *again != *pairs) fuzz::Violated("an encoded form reads back differently");
  return 0;
}
