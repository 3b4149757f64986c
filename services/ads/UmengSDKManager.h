#pragma once

#include <string>

#include "platform/Component.h"
#include "services/ads/LocalAnalytics.h"
#include "services/config/IAnalysticManager.h"

namespace pelvora {

// The analytics adapter on the local analytics writer, started with the Android analytics key
// and the "Taptap" channel. Page tracking keeps exactly one page open once one was opened.
class UmengSDKManager : public Component, public IAnalysticManager {
 public:
  const SDKUnitInfo& sdkInfo() const override { return sdkInfo_; }
  void SetSdkInfo(SDKUnitInfo info) override { sdkInfo_ = std::move(info); }
  void Initial(SDKUnitInfo info) override;
  void Payment(double cash, double currency, int channel) override;
  void Payment(double cash, const std::string& productID, int amount, double price, int channel) override;
  void BuyItem(const std::string& itemName, int number, double price) override;
  void UseItem(const std::string& itemName, int number, double price) override;
  void BonusCount(int currency, int source) override;
  void PlayerLevel(int level) override;
  void StartLevel(const std::string& levelName) override;
  void FinishLevel(const std::string& levelName) override;
  void FailLevel(const std::string& levelName) override;
  void OpenPage(const std::string& pageName) override;
  void EventCount(const std::string& eventID) override;
  void EventCount(const std::string& eventID, const std::string& label) override;

  void UmengSDKInit();
  void PageBegin(const std::string& pageName) { analytics_.PageBegin(pageName); }
  void PageEnd(const std::string& pageName) { analytics_.PageEnd(pageName); }

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // The page currently tracked; empty before the first.
  std::string curActivePage;
  LocalAnalytics& analytics() { return analytics_; }

 private:
  SDKUnitInfo sdkInfo_;
  LocalAnalytics analytics_;
};

}  // namespace pelvora
