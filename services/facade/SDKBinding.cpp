/*
 * Gives the game one entry point to the ad, purchase, share, analytics, feedback and game-centre
 * adapters. On waking it reads the configuration, starts the shared services and creates the
 * enabled adapters into one map per category, keyed by service type. Three seconds later it fills
 * additionData from the online parameters; until then playing ads and showing banners are refused.
 * Later calls look up an adapter in its map, or draw one by weight for videos and interstitials,
 * and pass the request on. Callbacks that may outlive the facade test its life token or go through
 * LifeGuard.
 */
#include "services/facade/SDKBinding.h"

#include "core/ServicesVersion.h"
#include "platform/Log.h"
#include "services/config/SDKConfigReader.h"
#include "services/config/SDKData.h"
#include "services/config/SDKFactory.h"
#include "services/facade/WeightedDraw.h"
#include "services/net/HttpUtils.h"
#include "services/net/SDKService.h"
#include "services/net/TaviParamManager.h"
#include "services/net/UFThreadLoom.h"
#include "services/rateus/SDKRateUs.h"
#include "services/update/SDKBundleUpdate.h"
#include "services/util/EnumText.h"
#include "services/util/LifeGuard.h"
#include "services/util/OnceCallback.h"

namespace pelvora {
namespace {

// The rank name of every leaderboard operation of the facade.
const std::string kRankName = "normal";

template <class E>
void LogEvent(E type, bool state) {
  Log::Info(EnumText::Name(type) + "  " + (state ? "True" : "False"));
}

// Creates and starts the adapter of every enabled entry of one category, in the file's order.
template <class E, class I, class Init>
void CreateAdapters(const InsertionOrderedMap<E, SDKUnitState>& selection, InsertionOrderedMap<E, LiveRef<I>>& into,
                    Init&& init) {
  for (const auto& [type, state] : selection) {
    // UPAdsVideo asks for "UPAdsVideoSDKManager". A type with no registered class gives null and
    // is skipped, so an enabled entry may end up without an adapter.
    I* adapter = SDKFactory::CreateSceneInstance<I>(SDKFactory::GetSDKClassName(EnumText::Name(type)), true);
    if (!adapter) continue;
    // Recovers the Component behind the interface pointer, which LiveRef takes as well.
    auto* component = dynamic_cast<Component*>(adapter);
    if (!component) continue;
    init(*adapter, state);
    into.Set(type, LiveRef<I>(adapter, *component));
  }
}

// Null both for a type that was never created and for one whose LiveRef no longer yields an
// adapter, so callers need no other test.
template <class E, class I>
I* Present(const InsertionOrderedMap<E, LiveRef<I>>& map, E type) {
  const LiveRef<I>* ref = map.Get(type);
  return ref ? ref->Get() : nullptr;
}

template <class E, class I, class Q>
bool AnyAnswers(const InsertionOrderedMap<E, LiveRef<I>>& map, Q query) {
  for (const auto& [type, ref] : map) {
    if (I* adapter = ref.Get(); adapter && (adapter->*query)()) return true;
  }
  return false;
}

}  // namespace

// A facade that finds the setup done skips the block and, not being started_, destroys its own
// scene object.
void SDKBinding::Awake() {
  if (!alreadyInitial()) {
    engine().DontDestroyOnLoad(&gameObject());
    Initial();
    // Leaves additionData unset for three seconds, during which VideoIsReady, PlayVideo, PlayInter
    // and ShowBanner return false.
    Invoke("DelayInitial", 3.0, [this] { DelayInitial(); });
    started_ = Ref<SDKBinding>(this);
    // The reader is stored outside this object, so it holds a weak token and reads verson only
    // after finding the facade alive.
    std::weak_ptr<LifeToken> life = Life();
    ServicesVersion::SetReader([this, life]() -> std::string {
      auto l = life.lock();
      return l && !l->destroyed ? verson : std::string();
    });
  }
  // The started facade is the single instance (the first one Instance() finds). Asking
  // Instance() here would deadlock when Instance() itself is creating this object.
  if (started_.Get() != this) engine().Destroy(&gameObject());
}

void SDKBinding::OnDestroy() {
  // A surplus facade destroyed by Awake must not clear the reader that belongs to the started one.
  if (started_.Raw() == this) ServicesVersion::SetReader(nullptr);
}

void SDKBinding::Initial() {
  SDKConfigData config = SDKConfigReader::ReadConfigData();
  // Set before InitSDKByConfig, because the purchasing adapters receive this list in Initial.
  itemsDataList = config.itemsDataList;
  InitCommonScripts();
  InitSDKByConfig(config);
}

void SDKBinding::InitCommonScripts() {
  HttpUtils::SetOptions(SDKData::Settings()->http);
  UFThreadLoom::Current();
  TaviParamManager::Instance();
  SDKService* service = SDKService::Instance();
  SDKRateUs::Instance();
  SDKBundleUpdate::Instance();
  if (!service) return;
  // The guest login's outcome is not the facade's concern: a failure leaves the backend client
  // without account and changes nothing else.
  std::weak_ptr<LifeToken> life = service->Life();
  // Login is tried only after a successful registration. The raw pointer is used only once the
  // token shows that the service still exists.
  service->startRegister([service, life](bool success, const std::string&) {
    auto l = life.lock();
    if (success && l && !l->destroyed) service->loginWithGuest(nullptr);
  });
}

// Each category goes into its own map. The advertising adapters also get a listener, added after
// Initial, so an event raised inside Initial does not reach the facade. LifeGuard ties the
// handlers to this object, since the adapters sit on scene objects of their own.
void SDKBinding::InitSDKByConfig(const SDKConfigData& config) {
  CreateAdapters(config.GetSelectedIap(), iapSDKDic,
                 [&](IPurchasingManager& a, const SDKUnitState& s) { a.Initial(s.sdkInfo, itemsDataList); });
  CreateAdapters(config.GetSelectShare(), shareSDKDic,
                 [](IShareManager& a, const SDKUnitState& s) { a.Initial(s.sdkInfo); });
  CreateAdapters(config.GetSelectedBannerAds(), bannerAdsSDKDic, [this](IBannerAdsManager& a, const SDKUnitState& s) {
    a.Initial(s.sdkInfo);
    a.AddListener(LifeGuard::Bind(*this, [this](BannerEventType t, bool v) { BannerEventHandler(t, v); }));
  });
  CreateAdapters(config.GetSelectedInterAds(), interAdsSDKDic, [this](IInterAdsManager& a, const SDKUnitState& s) {
    a.Initial(s.sdkInfo);
    a.AddListener(LifeGuard::Bind(*this, [this](InterEventType t, bool v) { InterEventHandler(t, v); }));
  });
  CreateAdapters(config.GetSelectedVideoAds(), videoAdsSDKDic, [this](IVideoAdsManager& a, const SDKUnitState& s) {
    a.Initial(s.sdkInfo);
    a.AddListener(LifeGuard::Bind(*this, [this](VideoEventType t, bool v) { VideoEventHandler(t, v); }));
  });
  CreateAdapters(config.GetSelectedAnalystic(), analysticSDKDic,
                 [](IAnalysticManager& a, const SDKUnitState& s) { a.Initial(s.sdkInfo); });
  CreateAdapters(config.GetSelectedFeedback(), feedbackSDKDic,
                 [](IFeedbackManager& a, const SDKUnitState& s) { a.Initial(s.sdkInfo); });
  CreateAdapters(config.GetSelectedGameCenter(), gameCenterSDKDic,
                 [](IGameCenterManager& a, const SDKUnitState& s) { a.Initial(s.sdkInfo); });
}

void SDKBinding::DelayInitial() { InitAdditionData(); }

// Builds the values aside and stores them in one move. Without a parameter manager additionData is
// still set, with the defaults of SDKAdditionData, and so ends the waiting period.
void SDKBinding::InitAdditionData() {
  SDKAdditionData data;
  TaviParamManager* params = TaviParamManager::Instance();
  if (params) {
    // Only 1 counts as on: a parameter of 0 or 2 switches the feature off, a missing one leaves it
    // on.
    data.verifyMode = params->GetParam_Int(TaviParamsType::VerifyMode, 1) == 1;
    data.showBanner = params->GetParam_Int(TaviParamsType::ShowBanner, 1) == 1;
    data.interCount = params->GetParam_Int(TaviParamsType::InterCount, 3);
    // The enumerator's text is the parameter's name, so changing that text changes which weight is
    // read. The default of 1 gives networks without a parameter equal weight.
    EnumText::ForEach<InterAdsSDKType>(
        [&](InterAdsSDKType t) { data.interChance[t] = params->GetParam_Int(EnumText::Name(t), 1); });
    EnumText::ForEach<VideoAdsSDKType>(
        [&](VideoAdsSDKType t) { data.videoChance[t] = params->GetParam_Int(EnumText::Name(t), 1); });
  }
  additionData = std::move(data);
}

// Stricter than VideoIsAvaliable: additionData must be set and the network must have a weight
// above zero. A loaded video of weight 0 counts there but not here.
bool SDKBinding::VideoIsReady() const {
  if (!additionData) return false;
  for (const auto& [type, ref] : videoAdsSDKDic) {
    IVideoAdsManager* adapter = ref.Get();
    auto it = additionData->videoChance.find(type);
    if (adapter && adapter->VideoIsAvaliable() && it != additionData->videoChance.end() && it->second > 0) return true;
  }
  return false;
}

// On false the callback is never called; on true it hears either the adapter's report or the
// timeout.
bool SDKBinding::PlayVideo(BoolCallback callback) {
  if (!additionData || videoAdsSDKDic.empty()) return false;
  std::vector<IVideoAdsManager*> candidates;
  std::vector<int64_t> weights;
  for (const auto& [type, ref] : videoAdsSDKDic) {
    IVideoAdsManager* adapter = ref.Get();
    // Skipped networks leave no gap in the two lists, which stay parallel. With three networks and
    // the second not loaded, index 1 means the third.
    if (!adapter || !adapter->VideoIsAvaliable()) continue;
    auto it = additionData->videoChance.find(type);
    candidates.push_back(adapter);
    weights.push_back(it == additionData->videoChance.end() ? 0 : it->second);
  }
  auto chosen = WeightedDraw::Pick(weights, draw_);
  if (!chosen) return false;
  // Both the adapter and the timer hold a copy of `once`, so the first to report settles the
  // outcome.
  OnceCallback<bool> once(std::move(callback));
  candidates[*chosen]->PlayVideo([once](bool earned) { once(earned); });
  // A network that never reports would leave the caller waiting (its sound muted) for good.
  double timeout = SDKData::Settings()->videoCallbackTimeoutSeconds;
  // A reward reported after this moment comes too late, so the timeout has to exceed the longest
  // video a network may show; the default is 180 seconds.
  Invoke("VideoOutcomeTimeout", timeout, [once] {
    if (once(false)) Log::Warning("SDKBinding: the rewarded video never reported its outcome; counted as not earned");
  });
  return true;
}

// Draws like PlayVideo but sets no timer: after true, the callback depends on the adapter's report
// alone. False again means that it is never called.
bool SDKBinding::PlayInter(BoolCallback callback) {
  if (!additionData || interAdsSDKDic.empty()) return false;
  std::vector<IInterAdsManager*> candidates;
  std::vector<int64_t> weights;
  for (const auto& [type, ref] : interAdsSDKDic) {
    IInterAdsManager* adapter = ref.Get();
    if (!adapter || !adapter->InterIsAvaliable()) continue;
    auto it = additionData->interChance.find(type);
    candidates.push_back(adapter);
    weights.push_back(it == additionData->interChance.end() ? 0 : it->second);
  }
  auto chosen = WeightedDraw::Pick(weights, draw_);
  if (!chosen) return false;
  OnceCallback<bool> once(std::move(callback));
  candidates[*chosen]->PlayInter([once](bool closed) { once(closed); });
  return true;
}

bool SDKBinding::ShowBanner(BannerAdsSDKType sdkType) {
  if (bannerAdsSDKDic.empty() || !additionData || !additionData->showBanner) return false;
  IBannerAdsManager* adapter = Present(bannerAdsSDKDic, sdkType);
  if (!adapter || !adapter->BannerIsAvaliable()) return false;
  adapter->ShowBanner();
  return true;
}

// Does not look at additionData, so a banner can be hidden whatever the online parameters say.
void SDKBinding::HideBanner(BannerAdsSDKType sdkType) {
  if (IBannerAdsManager* adapter = Present(bannerAdsSDKDic, sdkType)) adapter->HideBanner();
}

// These four queries ask the adapters directly and ignore weights, the ShowBanner parameter and
// the three-second wait.
bool SDKBinding::VideoIsAvaliable() const { return AnyAnswers(videoAdsSDKDic, &IVideoAdsManager::VideoIsAvaliable); }
bool SDKBinding::InterIsAvaliable() const { return AnyAnswers(interAdsSDKDic, &IInterAdsManager::InterIsAvaliable); }
bool SDKBinding::BannerIsAvaliable() const {
  return AnyAnswers(bannerAdsSDKDic, &IBannerAdsManager::BannerIsAvaliable);
}
bool SDKBinding::BannerIsShowing() const { return AnyAnswers(bannerAdsSDKDic, &IBannerAdsManager::BannerIsShowing); }

void SDKBinding::PurchaseItem(IAPSDKType sdkType, ItemName itemName, PurchaseCallback callback) {
  IPurchasingManager* adapter = Present(iapSDKDic, sdkType);
  std::optional<ItemUnit> item = GetItemInfo(itemName);
  if (!adapter || !item) {
    if (callback) callback(false, "");
    return;
  }
  std::weak_ptr<LifeToken> life = Life();
  std::string asked = item->itemID;
  adapter->PurchaseItem(asked, [this, life, asked, callback](bool success, const std::string& productId) {
    // A success for another product than the one asked for is not this purchase's success.
    bool ok = success && productId == asked;
    if (success && !ok) Log::Error("SDKBinding: purchase of " + asked + " reported success for " + productId);
    // The caller hears first, so AlreadyPurchase() read inside the callback still gives the value
    // from before this purchase.
    if (callback) callback(ok, productId);
    // Taken only now, since the callback may itself have destroyed the facade, and engine() needs
    // it alive.
    auto l = life.lock();
    if (ok && l && !l->destroyed) SDKAdditionData::SetAlreadyPurchase(engine().store(), true);
  });
}

void SDKBinding::RestorePurchase(IAPSDKType sdkType, PurchaseCallback callback) {
  if (IPurchasingManager* adapter = Present(iapSDKDic, sdkType)) {
    adapter->RestorePurchase(std::move(callback));
  } else if (callback) {
    callback(false, "");
  }
}

// The enumerator's value is the index in the configured list, so list and enumeration must keep
// the same order. With four items, 3 is the last valid value and 4 gives nothing. Callers receive
// a copy and cannot alter the facade's list.
std::optional<ItemUnit> SDKBinding::GetItemInfo(ItemName itemName) const {
  auto i = static_cast<int64_t>(itemName);
  if (i < 0 || i >= static_cast<int64_t>(itemsDataList.size())) return std::nullopt;
  return itemsDataList[static_cast<size_t>(i)].Clone();
}

bool SDKBinding::AlreadyPurchase() const { return SDKAdditionData::AlreadyPurchase(engine().store()); }
bool SDKBinding::AlreadyReview() const { return SDKAdditionData::AlreadyReview(engine().store()); }

// False means no adapter, and the callback is then never called. True only says that the request
// was passed on, here and in the game-centre and feedback methods.
bool SDKBinding::Share(ShareSDKType sdkType, ShareContentType contentType, BoolCallback callback) {
  IShareManager* adapter = Present(shareSDKDic, sdkType);
  if (!adapter) return false;
  adapter->Share(std::move(callback), contentType);
  return true;
}

bool SDKBinding::ShowLeaderBoard(GameCenterSDKType sdkType) {
  IGameCenterManager* adapter = Present(gameCenterSDKDic, sdkType);
  if (!adapter) return false;
  adapter->ShowLeaderBoard();
  return true;
}

bool SDKBinding::SubmitScores(GameCenterSDKType sdkType, const std::string& LeaderBoardID, int64_t scores) {
  IGameCenterManager* adapter = Present(gameCenterSDKDic, sdkType);
  if (!adapter) return false;
  adapter->SubmitScores(LeaderBoardID, scores);
  return true;
}

bool SDKBinding::ShowFeedback(FeedbackSDKType sdkType) {
  IFeedbackManager* adapter = Present(feedbackSDKDic, sdkType);
  if (!adapter) return false;
  adapter->ShowFeedback();
  return true;
}

bool SDKBinding::GetUnreadCount(FeedbackSDKType sdkType, std::function<void(int)> callback) {
  IFeedbackManager* adapter = Present(feedbackSDKDic, sdkType);
  if (!adapter) return false;
  adapter->getUnreadCount(std::move(callback));
  return true;
}

// Makes up a whole method body and relies on the parameter name sdkType. The last return has no
// semicolon because the line using the macro supplies it.
#define PELVORA_ANALYTICS(call)                                   \
  IAnalysticManager* adapter = Present(analysticSDKDic, sdkType); \
  if (!adapter) return false;                                     \
  adapter->call;                                                  \
  return true

bool SDKBinding::Analystic_Payment(AnalysticSDKType sdkType, double cash, int currency, int channel) {
  PELVORA_ANALYTICS(Payment(cash, static_cast<double>(currency), channel));
}
bool SDKBinding::Analystic_Payment(AnalysticSDKType sdkType, double cash, const std::string& productID, int amount,
                                   double price, int channel) {
  PELVORA_ANALYTICS(Payment(cash, productID, amount, price, channel));
}
bool SDKBinding::Analystic_BuyItem(AnalysticSDKType sdkType, const std::string& itemName, int number, double price) {
  PELVORA_ANALYTICS(BuyItem(itemName, number, price));
}
bool SDKBinding::Analystic_UseItem(AnalysticSDKType sdkType, const std::string& itemName, int number, double price) {
  PELVORA_ANALYTICS(UseItem(itemName, number, price));
}
bool SDKBinding::Analystic_BonusCount(AnalysticSDKType sdkType, int currency, int source) {
  PELVORA_ANALYTICS(BonusCount(currency, source));
}
bool SDKBinding::Analystic_PlayerLevel(AnalysticSDKType sdkType, int level) { PELVORA_ANALYTICS(PlayerLevel(level)); }
bool SDKBinding::Analystic_StartLevel(AnalysticSDKType sdkType, const std::string& levelName) {
  PELVORA_ANALYTICS(StartLevel(levelName));
}
bool SDKBinding::Analystic_FinishLevel(AnalysticSDKType sdkType, const std::string& levelName) {
  PELVORA_ANALYTICS(FinishLevel(levelName));
}
bool SDKBinding::Analystic_FailLevel(AnalysticSDKType sdkType, const std::string& levelName) {
  PELVORA_ANALYTICS(FailLevel(levelName));
}
bool SDKBinding::Analystic_OpenPage(AnalysticSDKType sdkType, const std::string& pageName) {
  PELVORA_ANALYTICS(OpenPage(pageName));
}
bool SDKBinding::Analystic_EventCount(AnalysticSDKType sdkType, const std::string& eventID) {
  PELVORA_ANALYTICS(EventCount(eventID));
}
bool SDKBinding::Analystic_EventCount(AnalysticSDKType sdkType, const std::string& eventID, const std::string& label) {
  PELVORA_ANALYTICS(EventCount(eventID, label));
}

#undef PELVORA_ANALYTICS

bool SDKBinding::Review(BoolCallback callback) {
  SDKRateUs* rate = SDKRateUs::Instance();
  if (!rate) return false;
  rate->Review(std::move(callback));
  return true;
}

// With no bool result, a missing service is reported through the callback as false with
// kNotAvailable; the two rank queries do the same.
void SDKBinding::GetServerTime(TextCallback callback) {
  if (SDKService* service = SDKService::Instance()) {
    service->getServerTime(std::move(callback));
  } else if (callback) {
    callback(false, std::string(kNotAvailable));
  }
}

// Sends under the same rank name that the two rank queries ask for. Nothing is reported back, and
// without the service the call does nothing.
void SDKBinding::uploadScore(const std::string& name, int headID, float score) {
  if (SDKService* service = SDKService::Instance()) service->uploadRankInfo(name, headID, score, kRankName);
}

void SDKBinding::todayRankInfo(TextCallback callback) {
  if (SDKService* service = SDKService::Instance()) {
    service->TodayRank(std::move(callback), kRankName);
  } else if (callback) {
    callback(false, std::string(kNotAvailable));
  }
}

void SDKBinding::totalRankInfo(TextCallback callback) {
  if (SDKService* service = SDKService::Instance()) {
    service->TotalRank(std::move(callback), kRankName);
  } else if (callback) {
    callback(false, std::string(kNotAvailable));
  }
}

// Asks the manager on each call, as GetParam_Int does, so the answer may differ from the copy kept
// in additionData.
std::string SDKBinding::GetParam(TaviParamsType pType, std::string_view defaultVal) const {
  TaviParamManager* params = TaviParamManager::Instance();
  return params ? params->GetParam(pType, defaultVal) : std::string(defaultVal);
}

int SDKBinding::GetParam_Int(TaviParamsType pType, int defaultVal) const {
  TaviParamManager* params = TaviParamManager::Instance();
  return params ? params->GetParam_Int(pType, defaultVal) : defaultVal;
}

// Listeners run before the log line, so what they log stands ahead of the event that caused it.
// The interstitial and video handlers work the same way.
void SDKBinding::BannerEventHandler(BannerEventType type, bool state) {
  if (!onBannerEvent.Empty()) onBannerEvent.Raise(type, state);
  LogEvent(type, state);
}

void SDKBinding::InterEventHandler(InterEventType type, bool state) {
  if (!onInterEvent.Empty()) onInterEvent.Raise(type, state);
  LogEvent(type, state);
}

void SDKBinding::VideoEventHandler(VideoEventType type, bool state) {
  if (!onVideoEvent.Empty()) onVideoEvent.Raise(type, state);
  LogEvent(type, state);
}

}  // namespace pelvora
