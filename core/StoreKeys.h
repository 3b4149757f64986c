#pragma once

#include <string>
#include <string_view>

namespace pelvora {

// Every key the game keeps in the key-value store, in one place. Ids inside keys are decimal
// without leading zeros (counter 3's takings: "Workbench3CurrentCoin").
namespace StoreKeys {

// Player progress.
inline constexpr std::string_view kCoinFloat = "CoinFloat";            // float, 100
inline constexpr std::string_view kGold = "Gold";                      // float, 1
inline constexpr std::string_view kAvgCoin = "avgCoin";                // float, 1
inline constexpr std::string_view kShopLevel = "shopLevel";            // int, 1
inline constexpr std::string_view kShopExp = "shopExp";                // float, 0
inline constexpr std::string_view kTreasuryLevel = "TreasuryLevel";    // int, 1
inline constexpr std::string_view kFlyingCarLevel = "FlyingCarLevel";  // int, 1
inline constexpr std::string_view kSecurityLevel = "SecurityLevel";    // int, 1
inline constexpr std::string_view kFlyCatNum = "FlyCatNum";            // int, 1
inline constexpr std::string_view kWorkbenchLevel = "WorkbenchLevel";  // int array, 6 x 0
inline constexpr std::string_view kCommodityLevel = "CommodityLevel";  // int array, 6 x -1
inline constexpr std::string_view kCommodityIsUpgrade = "CommodityIsUpgrade";  // int, -1
inline constexpr std::string_view kEndDoubleTime = "endDoubleTime";            // string, now
inline constexpr std::string_view kLastTimeGetReward = "lastTimeGetReward";    // string, now

// Achievement counters, each stored under its field name.
inline constexpr std::string_view kAllCoin = "A_allCoin";          // float, 0
inline constexpr std::string_view kUnclockWork = "A_UnclockWork";  // int, 1
inline constexpr std::string_view kUnclockIce = "A_UnclockIce";    // int, 1
inline constexpr std::string_view kBossLevel = "A_BossLevel";      // int, 1
inline constexpr std::string_view kWorkLevel = "A_WorkLevel";      // int, 1
inline constexpr std::string_view kFlyCatLevel = "A_FlyCatLevel";  // int, 1
inline constexpr std::string_view kGuestNum = "A_GuestNum";        // int, 0
inline constexpr std::string_view kClickDoor = "A_ClickDoor";      // int, 0
inline constexpr std::string_view kAccelerate = "A_Accelerate";    // int, 0
inline constexpr std::string_view kWatchTime = "A_WatchTime";      // int, 0

// The shop floor.
inline constexpr std::string_view kBossMoney = "BossMoney";          // float, 0
inline constexpr std::string_view kTreasuryMoney = "TreasuryMoney";  // float, 0
// Everything guests ever paid at the counters: every coin of it is on the floor, was credited
// or was spent, which the kill trials check.
inline constexpr std::string_view kTakingsTotal = "TakingsTotal";  // float, 0

// Audio and settings.
inline constexpr std::string_view kMusicVolume = "MusicVolume";  // float, 1
inline constexpr std::string_view kMusicIsMute = "MusicIsMute";  // int, 0
inline constexpr std::string_view kSoundVolume = "SoundVolume";  // float, 1
inline constexpr std::string_view kSoundIsMute = "SoundIsMute";  // int, 0
inline constexpr std::string_view kVibrate = "vibrate";          // int, 0 (0: on, 1: off)

// Panels, tutorial and services.
inline constexpr std::string_view kItem1WatchTime = "Item1WatchTime";  // int, 0
inline constexpr std::string_view kItem2WatchTime = "Item2WatchTime";  // int, 0
inline constexpr std::string_view kGetRewardTime = "getRewardTime";    // int, 0
inline constexpr std::string_view kFirstShowBaseTutorial = "FirstShowBaseTutorial";  // int, 0
inline constexpr std::string_view kTaviParams = "TaviParams";          // string, empty
inline constexpr std::string_view kTaviUdid = "_TAVI_UDID_";           // string, empty
inline constexpr std::string_view kTaviRateUs = "_TAVI_RATE_US_";      // int, 0
inline constexpr std::string_view kAlreadyPurchase = "AlreadyPurchase";  // int, 0

// Composed keys.
// "Workbench" + id + suffix: "Level" (int, 0), "Type" (int, 0), "CurrentCoin" (float, 0).
inline std::string Workbench(int id, std::string_view suffix) {
  return "Workbench" + std::to_string(id) + std::string(suffix);
}
// "Commodity" + id + "EndUpgradeTime": string, now.
inline std::string CommodityEndUpgradeTime(int id) { return "Commodity" + std::to_string(id) + "EndUpgradeTime"; }
// id + "CommodityIsUnclock": int, 0.
inline std::string CommodityIsUnclock(int id) { return std::to_string(id) + "CommodityIsUnclock"; }
// Achievement name + "Level": int, 0.
inline std::string AchievementLevel(std::string_view name) { return std::string(name) + "Level"; }
// A courier's load in flight, by its slot: float, 0.
inline std::string FlyCatMoney(int slot) { return "FlyCat" + std::to_string(slot) + "Money"; }

}  // namespace StoreKeys
}  // namespace pelvora
