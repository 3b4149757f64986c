#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/IceCream.h"

namespace pelvora {

// The list of ice-cream kinds (designer data), entry i being kind i.
class IceCreamInfo {
 public:
  static constexpr std::string_view kResource = "designer/IceCreams";

  std::vector<IceCream> item;

  // The first entry of that kind, or null.
  const IceCream* GetItemByKind(IceCreamType kind) const;

  // Reads the shipped list; on failure nothing, and `error` names the file and the entry.
  static std::optional<IceCreamInfo> Load(std::string& error, std::string_view resource = kResource);
  static std::optional<IceCreamInfo> Parse(std::string_view json, std::string_view fileName, std::string& error);
};

}  // namespace pelvora
