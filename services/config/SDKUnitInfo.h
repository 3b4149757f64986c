#pragma once

#include <string>

namespace pelvora {

// A service entry's version information, handed unchanged to its adapter's Initial.
struct SDKUnitInfo {
  std::string version;

  bool operator==(const SDKUnitInfo&) const = default;
};

}  // namespace pelvora
