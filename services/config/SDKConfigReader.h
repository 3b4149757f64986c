#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/config/SDKConfigData.h"
#include "services/config/SDKPackageType.h"

namespace pelvora {

// Reads the services configuration "Configs/SDKConfig.json".
class SDKConfigReader {
 public:
  static constexpr std::string_view kMissingMessage = "SDK配置文件为空,请检查配置文件";

  // The shipped configuration. A missing file logs kMissingMessage; a file that is not valid
  // JSON, holds a value of the wrong type, an unknown enumeration value, lists of different
  // lengths or a type twice logs an error naming the fault. Both give the defaults (nothing
  // enabled), so the game runs without advertising, analytics or purchases.
  static SDKConfigData ReadConfigData();
  // Parses a configuration text; nothing, with the reason in `error`, when it is refused.
  static std::optional<SDKConfigData> Parse(std::string_view text, std::string& error);
  // Every type of every category in value order, none enabled, no items.
  static SDKConfigData GetInitConfigData();
  // The first package, in value order, whose name occurs in `sdkType`; Unidentify otherwise.
  static SDKPackageType GetSDKPackageType(std::string_view sdkType);
};

}  // namespace pelvora
