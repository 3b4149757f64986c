/*
 * Forwards the game's analytics calls to a LocalAnalytics writer and follows which page is open.
 * Initial starts the writer; calls made before that leave no line. Pausing and quitting flush the
 * queue, and destruction stops the writer.
 */
#include "services/ads/UmengSDKManager.h"

#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "services/config/SDKData.h"

namespace pelvora {

void UmengSDKManager::Initial(SDKUnitInfo info) {
  sdkInfo_ = std::move(info);
  UmengSDKInit();
}

// A folder from the settings wins over the platform default. If the writer cannot start, the game
// carries on and later calls are dropped.
void UmengSDKManager::UmengSDKInit() {
  auto settings = SDKData::Settings();
  std::string folder =
      settings->dataFolder.empty() ? DataFolder::Default(std::string(SDKData::APP_NAME)) : settings->dataFolder;
  analytics_.Start(settings->umengKeyAndroid, std::string(SDKData::APP_CHANNEL), folder, settings->localAnalytics);
}

// Closes the old page before opening the new one. From empty, "home" writes only pageBegin; "shop"
// then writes pageEnd for "home" and pageBegin for "shop"; "shop" again writes nothing.
void UmengSDKManager::OpenPage(const std::string& pageName) {
  if (pageName == curActivePage) return;
  Log::Info("结束：" + curActivePage + "  开始:" + pageName);
  if (!curActivePage.empty()) analytics_.PageEnd(curActivePage);
  curActivePage = pageName;
  analytics_.PageBegin(pageName);
}

// The argument order changes on the way: Payment(6, 60, 2) becomes Pay(6, 2, 60), so the channel
// is written as "source" and the currency as "coin".
void UmengSDKManager::Payment(double cash, double currency, int channel) { analytics_.Pay(cash, channel, currency); }
void UmengSDKManager::Payment(double cash, const std::string& productID, int amount, double price, int channel) {
  analytics_.Pay(cash, channel, productID, amount, price);
}
void UmengSDKManager::BuyItem(const std::string& itemName, int number, double price) {
  analytics_.Buy(itemName, number, price);
}
void UmengSDKManager::UseItem(const std::string& itemName, int number, double price) {
  analytics_.Use(itemName, number, price);
}
// The whole number widens to a double, so 5 is written as 5.0.
void UmengSDKManager::BonusCount(int currency, int source) { analytics_.Bonus(currency, source); }
void UmengSDKManager::PlayerLevel(int level) { analytics_.SetUserLevel(level); }
void UmengSDKManager::StartLevel(const std::string& levelName) { analytics_.StartLevel(levelName); }
void UmengSDKManager::FinishLevel(const std::string& levelName) { analytics_.FinishLevel(levelName); }
void UmengSDKManager::FailLevel(const std::string& levelName) { analytics_.FailLevel(levelName); }
void UmengSDKManager::EventCount(const std::string& eventID) { analytics_.Event(eventID); }
void UmengSDKManager::EventCount(const std::string& eventID, const std::string& label) {
  analytics_.Event(eventID, label);
}

// Blocks the caller for up to two seconds; resuming does nothing.
void UmengSDKManager::OnApplicationPause(bool paused) {
  // Going to the background may be the last chance to write.
  if (paused) analytics_.Flush();
}
// Flushes but leaves the writer running, so events sent during the rest of the shutdown are still
// taken until OnDestroy.
void UmengSDKManager::OnApplicationQuit() { analytics_.Flush(); }
void UmengSDKManager::OnDestroy() { analytics_.Stop(); }

}  // namespace pelvora
