// The parameter server's reply: any text is read or refused; a reply that is read, written as
// the cache and read again gives the same list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "services/net/TaviParamsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto reply = TaviParamsData::Parse(text, error);
  if (!reply) return 0;
  std::string cached = reply->ToJson();
  auto again = TaviParamsData::Parse(cached, error);
  if (!again) fuzz::Violated("a written cache does not read back");
  if (again->dataList.size() != reply->dataList.size()) fuzz::Violated("the cache lost entries");
  for (size_t i = 0; i < reply->dataList.size(); ++i) {
    const auto& a = reply->dataList[i];
    const auto& b = again->dataList[i];
    if (a.name != b.name || a.value != b.value || a.remark != b.remark) fuzz::Violated("the cache changed an entry");
  }
  if (again->ToJson() != cached) fuzz::Violated("the cache is not stable");
  return 0;
}
