/*
 * Passes banner requests to the ad network and turns the network's reports into onBannerEvent.
 * Initial must run before any report can arrive, since it fills the network's show and hide slots.
 * The showing flag follows the requests, not the reports.
 */
#include "services/ads/UPAdsBannerSDKManager.h"

#include "services/ads/LocalAdNetwork.h"
#include "services/config/SDKData.h"
#include "services/util/LifeGuard.h"

namespace pelvora {

void UPAdsBannerSDKManager::Initial(SDKUnitInfo info) {
  sdkInfo_ = std::move(info);
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  if (!net) return;
  // Banners have no load report of their own, so a network already initialised counts as loaded
  // and listeners hear it at once.
  if (net->IsInitialized()) {
    BannerSuccessToLoad();
  } else {
    net->Initialize(1);
  }
  net->SetBannerDidShow(
      LifeGuard::Bind(*this, [this](const std::string& a, const std::string& b) { UPBannerDidShowCallback(a, b); }));
  net->SetBannerDidHide(LifeGuard::Bind(*this, [this](bool isTop) { UPBannerDidHideCallback(isTop); }));
}

void UPAdsBannerSDKManager::ShowBanner() {
  if (bannerIsShowing) return;
  if (LocalAdNetwork* net = LocalAdNetwork::Instance()) net->ShowTopBanner(std::string(SDKData::UPADS_BANNER_KEY));
  // Set even without a network instance; until HideBanner clears it, further show requests do
  // nothing.
  bannerIsShowing = true;
}

void UPAdsBannerSDKManager::HideBanner() {
  if (!bannerIsShowing) return;
  if (LocalAdNetwork* net = LocalAdNetwork::Instance()) net->HideTopBanner();
  bannerIsShowing = false;
}

// True as soon as initialisation has been requested, whether or not a banner is on show.
bool UPAdsBannerSDKManager::BannerIsAvaliable() const {
  LocalAdNetwork* net = LocalAdNetwork::Instance();
  return net && net->IsInitialized();
}

void UPAdsBannerSDKManager::UPBannerDidShowCallback(const std::string&, const std::string&) {
  onBannerEvent.Raise(BannerEventType::OnBannerShow, false);
}

void UPAdsBannerSDKManager::UPBannerDidHideCallback(bool) { onBannerEvent.Raise(BannerEventType::OnBannerHide, false); }

void UPAdsBannerSDKManager::BannerSuccessToLoad() { onBannerEvent.Raise(BannerEventType::OnBannerLoaded, true); }

void UPAdsBannerSDKManager::BannerFailToLoad() { onBannerEvent.Raise(BannerEventType::OnBannerLoaded, false); }

}  // namespace pelvora
