// Backend replies: any text is read or refused without a crash; a reply is a success only when
// it is a readable object whose code reads "0", and the values the client keeps pass its checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "services/net/BackendReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  BackendReply r = BackendReply::Parse(text);
  if (r.ok() && (!r.readable || r.code != "0")) fuzz::Violated("a success that is not a readable code 0");
  if (!r.readable && (r.hasContent || !r.code.empty())) fuzz::Violated("an unreadable reply with fields");
  for (const char* member : {"taviUdid", "taviAccount", "nikename", "head"}) {
    if (auto v = r.ContentText(member); v && BackendReply::IsIdentifier(*v)) {
      for (char c : *v) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) fuzz::Violated("an identifier with a path");
      }
    }
  }
  (void)r.ContentValue();
  return 0;
}
