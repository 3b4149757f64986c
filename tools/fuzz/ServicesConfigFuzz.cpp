// The services configuration (which services are enabled) and the services settings (hosts,
// keys, tunables): any text is read or refused with a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "services/config/SDKConfigReader.h"
#include "services/config/ServicesSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!SDKConfigReader::Parse(text, error) && error.empty()) fuzz::Violated("a configuration refused without reason");
  error.clear();
  std::vector<std::string> warnings;
  auto settings = ServicesSettings::Parse(text, error, &warnings);
  if (!settings) {
    if (error.empty()) fuzz::Violated("settings refused without reason");
    return 0;
  }
  // A parsed backend address is an origin that any other origin can replace.
  std::string why;
  if (!settings->WithOrigin("http://127.0.0.1:9000", why)) fuzz::Violated("parsed settings refuse a plain origin");
  return 0;
}
