/*
 * Declares a component that offers the banner interface to the game and relays network reports to
 * its listeners.
 */
#pragma once

#include <string>

#include "platform/Component.h"
#include "services/config/IBannerAdsManager.h"
#include "services/util/ListenerList.h"

namespace pelvora {

// The banner adapter on the advertising network, placement "HengFu", shown at the top.
class UPAdsBannerSDKManager : public Component, public IBannerAdsManager {
 public:
  const SDKUnitInfo& sdkInfo() const override { return sdkInfo_; }
  void SetSdkInfo(SDKUnitInfo info) override { sdkInfo_ = std::move(info); }
  void Initial(SDKUnitInfo info) override;
  void ShowBanner() override;
  void HideBanner() override;
  bool BannerIsShowing() const override { return bannerIsShowing; }
  bool BannerIsAvaliable() const override;
  // The returned id is what RemoveListener takes, so a caller that wants to unsubscribe must keep
  // it.
  int AddListener(Listener listener) override { return onBannerEvent.Add(std::move(listener)); }
  void RemoveListener(int id) override { onBannerEvent.Remove(id); }

  // The two handlers run through the network slots set in Initial and only raise events; neither
  // changes bannerIsShowing.
  void UPBannerDidShowCallback(const std::string& a, const std::string& b);
  void UPBannerDidHideCallback(bool isTop);
  void BannerSuccessToLoad();
  void BannerFailToLoad();

  // The bool tells success for OnBannerLoaded; show and hide events carry false.
  ListenerList<BannerEventType, bool> onBannerEvent;
  bool bannerIsShowing = false;

 private:
  SDKUnitInfo sdkInfo_;
};

}  // namespace pelvora
