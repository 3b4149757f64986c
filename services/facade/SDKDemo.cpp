/*
 * Makes sample calls on the running facade with fixed arguments and drops the results. The sample
 * methods fetch the facade afresh through Facade() and do nothing when it is null. The only state
 * kept is the id of a banner listener, taken in Awake and given back in OnDestroy; the listener
 * itself does nothing with the events.
 */
#include "services/facade/SDKDemo.h"

#include "services/facade/SDKBinding.h"

namespace pelvora {
namespace {

// The running facade; none is made here when the services did not start.
SDKBinding* Facade() { return SDKBinding::alreadyInitial() ? SDKBinding::Instance() : nullptr; }

}  // namespace

void SDKDemo::Awake() {
  if (SDKBinding* sdk = Facade()) bannerListener_ = sdk->onBannerEvent.Add([](BannerEventType, bool) {});
}

void SDKDemo::OnDestroy() {
  // Zero means that Awake found no facade and registered nothing. The id is cleared below even
  // when the facade has gone first, so a second call stops here.
  if (bannerListener_ == 0) return;
  if (SDKBinding* sdk = Facade()) sdk->onBannerEvent.Remove(bannerListener_);
  bannerListener_ = 0;
}

void SDKDemo::TaviParams() {
  if (SDKBinding* sdk = Facade()) sdk->GetParam_Int(TaviParamsType::InterCount, 3);
}

void SDKDemo::PurchaseItem() {
  SDKBinding* sdk = Facade();
  if (!sdk) return;
  sdk->AlreadyPurchase();
  // The answer may come after this method has returned, so the callback fetches the facade again
  // instead of capturing sdk.
  sdk->PurchaseItem(IAPSDKType::TaviIAP, ItemName::Item1, [](bool success, const std::string&) {
    if (!success) return;
    if (SDKBinding* s = Facade()) s->GetItemInfo(ItemName::Item1);
  });
}

void SDKDemo::Review() {
  SDKBinding* sdk = Facade();
  if (sdk && !sdk->AlreadyReview()) sdk->Review([](bool) {});
}

void SDKDemo::Ads() {
  SDKBinding* sdk = Facade();
  if (!sdk) return;
  sdk->VideoIsAvaliable();
  sdk->InterIsAvaliable();
  sdk->BannerIsAvaliable();
  sdk->ShowBanner(BannerAdsSDKType::AdmobBanner);
  sdk->HideBanner(BannerAdsSDKType::AdmobBanner);
  sdk->PlayVideo([](bool) {});
  sdk->PlayInter([](bool) {});
}

void SDKDemo::Share() {
  if (SDKBinding* sdk = Facade()) sdk->Share(ShareSDKType::Share, ShareContentType::LocalImage, nullptr);
}

void SDKDemo::ShowFeedback() {
  if (SDKBinding* sdk = Facade()) sdk->ShowFeedback(FeedbackSDKType::AliFeedback);
}

void SDKDemo::ShowLeaderBoard() {
  if (SDKBinding* sdk = Facade()) sdk->ShowLeaderBoard(GameCenterSDKType::GameCenter);
}

void SDKDemo::Analystic() {
  SDKBinding* sdk = Facade();
  if (!sdk) return;
  const auto u = AnalysticSDKType::Umeng;
  sdk->Analystic_Payment(u, 0.99, 100, 0);
  sdk->Analystic_BuyItem(u, "item name", 1, 0.99);
  sdk->Analystic_UseItem(u, "item name", 1, 0.99);
  sdk->Analystic_StartLevel(u, "level name");
  sdk->Analystic_FinishLevel(u, "level name");
  sdk->Analystic_FailLevel(u, "level name");
  sdk->Analystic_OpenPage(u, "page name");
  sdk->Analystic_EventCount(u, "event id");
  sdk->Analystic_PlayerLevel(u, 1);
  sdk->Analystic_BonusCount(u, 100, 0);
}

}  // namespace pelvora
