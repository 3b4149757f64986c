#include "services/ads/UPAdsVideoSDKManager.h"

#include "platform/Log.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/config/SDKData.h"
#include "services/util/LifeGuard.h"

namespace pelvora {

void UPAdsVideoSDKManager::Initial(SDKUnitInfo info) {
  sdkInfo_ = std::move(info);
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  if (!net) return;
  net->Initialize(1);
  auto slot = [this](void (UPAdsVideoSDKManager::*handler)(const std::string&, const std::string&)) {
    return LifeGuard::Bind(*this,
                           [this, handler](const std::string& a, const std::string& b) { (this->*handler)(a, b); });
  };
  net->SetRewardDidOpen(slot(&UPAdsVideoSDKManager::UPRewardDidOpenCallback));
  net->SetRewardDidClose(slot(&UPAdsVideoSDKManager::UPRewardDidCloseCallback));
  net->SetRewardDidGiven(slot(&UPAdsVideoSDKManager::UPRewardDidGivenCallback));
  net->SetRewardDidAbandon(slot(&UPAdsVideoSDKManager::UPRewardDidAbandonCallback));
  // Load failures of rewarded videos are not observed.
  net->SetRewardedLoadCallbacks(slot(&UPAdsVideoSDKManager::RewardSuccessToLoad), nullptr);
}

IVideoAdsManager::Callback UPAdsVideoSDKManager::TakeCallback() {
  Callback c = std::move(onVideoCloseEvent);
  onVideoCloseEvent = nullptr;
  return c;
}

void UPAdsVideoSDKManager::PlayVideo(Callback callback) {
  // An earlier request still waiting is answered now, so that no request goes unanswered.
  if (Callback earlier = TakeCallback()) earlier(false);
  showing_ = false;
  onVideoCloseEvent = std::move(callback);
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  if (net && VideoIsAvaliable()) {
    showing_ = true;
    net->ShowRewarded(std::string(SDKData::UPADS_REWARD_KEY));
    return;
  }
  // Not ready when asked: the answer comes after this call returns, as an outcome would.
  if (Callback c = TakeCallback()) Invoke("VideoNotReady", 0, [c] { c(false); });
}

bool UPAdsVideoSDKManager::VideoIsAvaliable() const {
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  return net && net->IsRewardedReady();
}

void UPAdsVideoSDKManager::Outcome(bool earned, const char* report) {
  if (!showing_) {
    Log::Warning(std::string("UPAdsVideo: a ") + report + " report without a video on show is ignored");
    return;
  }
  showing_ = false;
  if (Callback c = TakeCallback()) c(earned);
  onVideoEvent.Raise(VideoEventType::OnVideoClose, earned);
}

void UPAdsVideoSDKManager::UPRewardDidOpenCallback(const std::string&, const std::string&) {
  onVideoEvent.Raise(VideoEventType::OnVideoPlay, true);
}

void UPAdsVideoSDKManager::UPRewardDidCloseCallback(const std::string&, const std::string&) {
  // The outcome comes from the "given" and "abandoned" reports; a close without either of
  // them ends the showing unrewarded.
  if (showing_) Outcome(false, "close");
}

void UPAdsVideoSDKManager::UPRewardDidGivenCallback(const std::string&, const std::string&) { Outcome(true, "given"); }

void UPAdsVideoSDKManager::UPRewardDidAbandonCallback(const std::string&, const std::string&) {
  Outcome(false, "abandoned");
}

void UPAdsVideoSDKManager::RewardSuccessToLoad(const std::string&, const std::string&) {
  onVideoEvent.Raise(VideoEventType::OnVideoLoaded, true);
}

}  // namespace pelvora
