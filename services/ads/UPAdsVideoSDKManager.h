#pragma once

#include <string>

#include "platform/Component.h"
#include "services/config/IVideoAdsManager.h"
#include "services/util/ListenerList.h"

namespace pelvora {

// The rewarded-video adapter on the advertising network, custom id "JiLi". Each request's
// callback is called exactly once: true when the reward was given; false when it was
// abandoned, when the video closed without either report, when none was ready or when a later
// request took its place. It is cleared before it is called, so duplicate reports reach nobody.
class UPAdsVideoSDKManager : public Component, public IVideoAdsManager {
 public:
  const SDKUnitInfo& sdkInfo() const override { return sdkInfo_; }
  void SetSdkInfo(SDKUnitInfo info) override { sdkInfo_ = std::move(info); }
  void Initial(SDKUnitInfo info) override;
  void PlayVideo(Callback callback) override;
  bool VideoIsAvaliable() const override;
  int AddListener(Listener listener) override { return onVideoEvent.Add(std::move(listener)); }
  void RemoveListener(int id) override { onVideoEvent.Remove(id); }

  void UPRewardDidOpenCallback(const std::string& a, const std::string& b);
  void UPRewardDidCloseCallback(const std::string& a, const std::string& b);
  void UPRewardDidGivenCallback(const std::string& a, const std::string& b);
  void UPRewardDidAbandonCallback(const std::string& a, const std::string& b);
  void RewardSuccessToLoad(const std::string& a, const std::string& b);

  // The latest request's completion callback, until it is called.
  Callback onVideoCloseEvent;
  ListenerList<VideoEventType, bool> onVideoEvent;

 private:
  Callback TakeCallback();
  // Ends the showing with its outcome: the callback, then the close event.
  void Outcome(bool earned, const char* report);
  SDKUnitInfo sdkInfo_;
  bool showing_ = false;
};

}  // namespace pelvora
