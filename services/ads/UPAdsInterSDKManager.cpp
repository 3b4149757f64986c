/*
 * Plays interstitials for one placement and answers each request through its callback. PlayInter
 * stores the callback and shows the card, and the network's close report later takes the callback
 * back out and calls it with true. Load, show and close reports also go to onInterEvent listeners.
 * showing_ separates a close that belongs to a request from a stray one.
 */
#include "services/ads/UPAdsInterSDKManager.h"

#include "platform/Log.h"
#include "services/ads/LocalAdNetwork.h"
#include "services/config/SDKData.h"
#include "services/util/LifeGuard.h"

namespace pelvora {

void UPAdsInterSDKManager::Initial(SDKUnitInfo info) {
  sdkInfo_ = std::move(info);
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  if (!net) return;
  // Called without a check, since the network ignores repeated initialisation.
  net->Initialize(1);
  net->SetInterstitialLoadCallbacks(
      std::string(SDKData::UPADS_INTER_KEY),
      LifeGuard::Bind(*this, [this](const std::string& a, const std::string& b) { UPInterstitialLoadSuccess(a, b); }),
      LifeGuard::Bind(*this, [this](const std::string& a, const std::string& b) { UPInterstitialLoadFail(a, b); }));
  net->SetInterstitialDidClose(LifeGuard::Bind(
      *this, [this](const std::string& a, const std::string& b) { UPInterstitialDidCloseCallback(a, b); }));
  net->SetInterstitialDidShow(LifeGuard::Bind(
      *this, [this](const std::string& a, const std::string& b) { UPInterstitialDidShowCallback(a, b); }));
}

// Moving alone may leave the member non-empty, so it is cleared explicitly; a second take then
// yields an empty callback.
IInterAdsManager::Callback UPAdsInterSDKManager::TakeCallback() {
  Callback c = std::move(onInterCloseEvent);
  onInterCloseEvent = nullptr;
  return c;
}

void UPAdsInterSDKManager::PlayInter(Callback callback) {
  // An earlier request still waiting is answered now, so that no request goes unanswered.
  if (Callback earlier = TakeCallback()) earlier(false);
  showing_ = false;
  // The callback and showing_ are both in place before ShowInterstitial, so a close reported
  // during that call would still find its request.
  onInterCloseEvent = std::move(callback);
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  if (net && InterIsAvaliable()) {
    showing_ = true;
    net->ShowInterstitial(std::string(SDKData::UPADS_INTER_KEY));
    return;
  }
  // Not ready when asked: the answer comes after this call returns, as a close would.
  if (Callback c = TakeCallback()) Invoke("InterNotReady", 0, [c] { c(false); });
}

bool UPAdsInterSDKManager::InterIsAvaliable() const {
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  return net && net->IsInterstitialReady(std::string(SDKData::UPADS_INTER_KEY));
}

void UPAdsInterSDKManager::UPInterstitialLoadSuccess(const std::string&, const std::string&) {
  onInterEvent.Raise(InterEventType::OnInterLoaded, true);
}

void UPAdsInterSDKManager::UPInterstitialLoadFail(const std::string&, const std::string&) {
  onInterEvent.Raise(InterEventType::OnInterLoaded, false);
}

void UPAdsInterSDKManager::UPInterstitialDidShowCallback(const std::string&, const std::string&) {
  onInterEvent.Raise(InterEventType::OnInterPlay, false);
}

// State is cleared before the callback runs, so the callback may request the next interstitial at
// once. The requester is answered first, the listeners after. With two close reports for one
// showing and no new request between them, the second only logs the warning.
void UPAdsInterSDKManager::UPInterstitialDidCloseCallback(const std::string&, const std::string&) {
  if (!showing_) {
    Log::Warning("UPAdsInter: a close report without an interstitial on show is ignored");
    return;
  }
  showing_ = false;
  if (Callback c = TakeCallback()) c(true);
  onInterEvent.Raise(InterEventType::OnInterClose, true);
}

}  // namespace pelvora
