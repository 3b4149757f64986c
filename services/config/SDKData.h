#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "services/config/ServicesSettings.h"

namespace pelvora {

// The app's identity and credentials. Fixed names are constants; hosts, identifiers, keys
// and secrets come from the settings file (ServicesSettings), never from source.
class SDKData {
 public:
  static constexpr std::string_view APP_VERSION = "1.0";
  static constexpr std::string_view APP_NAME = "Pelvora";
  static constexpr std::string_view APP_CHANNEL = "Taptap";
  // Placement names of the advertising SDK.
  static constexpr std::string_view UPADS_BANNER_KEY = "HengFu";
  static constexpr std::string_view UPADS_INTER_KEY = "ChaPing";
  static constexpr std::string_view UPADS_REWARD_KEY = "JiLi";
  static constexpr std::string_view SHARE_IMAGE_NAME = "ShareImage.png";
  // Zones of a network that has no adapter here.
  static constexpr std::string_view LUMEN_VIDEO_ZONEID = "rewardedVideo";
  static constexpr std::string_view LUMEN_INTER_ZONEID = "video";

  static std::string APP_ID() { return Settings()->appId; }
  static std::string TEAM_ID() { return Settings()->teamId; }
  static std::string APP_PACKAGE_NAME() { return Settings()->packageName; }
  static std::string GAME_UPDATE_BOUNDLE() { return Settings()->updateServer; }
  static std::string TAVI_KEY() { return Settings()->taviKey; }
  static std::string UMENG_KEY_ANDROID() { return Settings()->umengKeyAndroid; }
  static std::string UMENG_KEY_IOS() { return Settings()->umengKeyIos; }
  // A setting of a service without adapter ("GOOGLE_PLAY_KEY", "ADJUST_TOKEN", ...); empty when absent.
  static std::string OtherSetting(std::string_view name);

  // The settings in force: the shipped file, read on first use, unless replaced.
  static std::shared_ptr<const ServicesSettings> Settings();
  // Replaces the settings (the command line's services address, a test's peer) and registers
  // their keys for masking in log lines.
  static void Apply(ServicesSettings settings);
};

}  // namespace pelvora
