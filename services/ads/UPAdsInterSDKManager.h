#pragma once

#include <string>

#include "platform/Component.h"
#include "services/config/IInterAdsManager.h"
#include "services/util/ListenerList.h"

namespace pelvora {

// The interstitial adapter on the advertising network, placement "ChaPing". Each request's
// callback is called exactly once: true when its interstitial closes, false when none was
// ready or a later request took its place. It is cleared before it is called, so duplicate
// reports reach nobody.
class UPAdsInterSDKManager : public Component, public IInterAdsManager {
 public:
  const SDKUnitInfo& sdkInfo() const override { return sdkInfo_; }
  void SetSdkInfo(SDKUnitInfo info) override { sdkInfo_ = std::move(info); }
  void Initial(SDKUnitInfo info) override;
  void PlayInter(Callback callback) override;
  bool InterIsAvaliable() const override;
  int AddListener(Listener listener) override { return onInterEvent.Add(std::move(listener)); }
  void RemoveListener(int id) override { onInterEvent.Remove(id); }

  void UPInterstitialLoadSuccess(const std::string& a, const std::string& b);
  void UPInterstitialLoadFail(const std::string& a, const std::string& b);
  void UPInterstitialDidShowCallback(const std::string& a, const std::string& b);
  void UPInterstitialDidCloseCallback(const std::string& a, const std::string& b);

  // The latest request's completion callback, until it is called.
  Callback onInterCloseEvent;
  ListenerList<InterEventType, bool> onInterEvent;

 private:
  Callback TakeCallback();
  SDKUnitInfo sdkInfo_;
  // An interstitial of the latest request is on show and has not closed yet.
  bool showing_ = false;
};

}  // namespace pelvora
