#pragma once

#include <string_view>

namespace pelvora {

// Fixed constants of the services layer.
struct SDKDefine {
  static constexpr std::string_view VERSION = "v1.1.7.2";
  // Adapter class names are a service type's name followed by this.
  static constexpr std::string_view SDK_SCRIPT_SUFFIX = "SDKManager";
  // The configuration file's resource folder and name.
  static constexpr std::string_view SDK_CONFIG_FILE_PATH = "Configs";
  static constexpr std::string_view SDK_CONFIG_FILE_NAME = "SDKConfig.json";
  // Editor-side names; nothing at run time reads them.
  static constexpr std::string_view EDITOR_SAVE_DATA = "SaveData.json";
  static constexpr std::string_view SDK_LOG_FILE_PATH = "_Common/SDK_UPDATE_LOG.txt";
};

}  // namespace pelvora
