#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "services/config/AnalysticSDKType.h"
#include "services/config/BannerAdsSDKType.h"
#include "services/config/FeedbackSDKType.h"
#include "services/config/GameCenterSDKType.h"
#include "services/config/IAPSDKType.h"
#include "services/config/IAnalysticManager.h"
#include "services/config/IBannerAdsManager.h"
#include "services/config/IFeedbackManager.h"
#include "services/config/IGameCenterManager.h"
#include "services/config/IInterAdsManager.h"
#include "services/config/IPurchasingManager.h"
#include "services/config/IShareManager.h"
#include "services/config/IVideoAdsManager.h"
#include "services/config/InterAdsSDKType.h"
#include "services/config/ItemName.h"
#include "services/config/ItemUnit.h"
#include "services/config/SDKAdditionData.h"
#include "services/config/SDKConfigData.h"
#include "services/config/ShareContentType.h"
#include "services/config/ShareSDKType.h"
#include "services/config/VideoAdsSDKType.h"
#include "services/net/TaviParamsType.h"
#include "services/util/InsertionOrderedMap.h"
#include "services/util/ListenerList.h"
#include "services/util/LiveRef.h"

namespace pelvora {

// The one object through which the game reaches the publisher services. Created in the first
// scene, it reads the configuration, starts the common services and one adapter per enabled
// service, and three seconds later takes the online switches and network weights. It chooses by
// weight which network plays a rewarded video or an interstitial and forwards everything else
// to the adapter of the type asked for. A facade in a later scene removes itself.
//
// Every PlayVideo or PlayInter that returns true calls its callback exactly once.
class SDKBinding : public Singleton<SDKBinding> {
 public:
  using BoolCallback = std::function<void(bool)>;
  using PurchaseCallback = std::function<void(bool success, const std::string& productId)>;
  using TextCallback = std::function<void(bool success, const std::string& text)>;

  // The adapters, in the configuration's order.
  InsertionOrderedMap<IAPSDKType, LiveRef<IPurchasingManager>> iapSDKDic;
  InsertionOrderedMap<ShareSDKType, LiveRef<IShareManager>> shareSDKDic;
  InsertionOrderedMap<BannerAdsSDKType, LiveRef<IBannerAdsManager>> bannerAdsSDKDic;
  InsertionOrderedMap<InterAdsSDKType, LiveRef<IInterAdsManager>> interAdsSDKDic;
  InsertionOrderedMap<VideoAdsSDKType, LiveRef<IVideoAdsManager>> videoAdsSDKDic;
  InsertionOrderedMap<AnalysticSDKType, LiveRef<IAnalysticManager>> analysticSDKDic;
  InsertionOrderedMap<FeedbackSDKType, LiveRef<IFeedbackManager>> feedbackSDKDic;
  InsertionOrderedMap<GameCenterSDKType, LiveRef<IGameCenterManager>> gameCenterSDKDic;
  // Events of every banner, interstitial and video adapter.
  ListenerList<BannerEventType, bool> onBannerEvent;
  ListenerList<InterEventType, bool> onInterEvent;
  ListenerList<VideoEventType, bool> onVideoEvent;
  // A version label set in the scene; the balance loader's start-up line shows it.
  std::string verson;
  // Absent for the first three seconds.
  std::optional<SDKAdditionData> additionData;
  std::vector<ItemUnit> itemsDataList;

  // Whether a facade has started the services layer in the running engine.
  static bool alreadyInitial() { return static_cast<bool>(started_); }

  void Awake() override;
  void OnDestroy() override;

  bool PlayVideo(BoolCallback callback);
  // Whether PlayVideo would find a network with a video ready now.
  bool VideoIsReady() const;
  // The callback may be absent.
  bool PlayInter(BoolCallback callback);
  bool ShowBanner(BannerAdsSDKType sdkType);
  void HideBanner(BannerAdsSDKType sdkType);
  bool VideoIsAvaliable() const;
  bool InterIsAvaliable() const;
  bool BannerIsAvaliable() const;
  bool BannerIsShowing() const;

  void PurchaseItem(IAPSDKType sdkType, ItemName itemName, PurchaseCallback callback);
  void RestorePurchase(IAPSDKType sdkType, PurchaseCallback callback);
  std::optional<ItemUnit> GetItemInfo(ItemName itemName) const;
  bool AlreadyPurchase() const;
  bool AlreadyReview() const;

  bool Share(ShareSDKType sdkType, ShareContentType contentType, BoolCallback callback);
  bool ShowLeaderBoard(GameCenterSDKType sdkType);
  bool SubmitScores(GameCenterSDKType sdkType, const std::string& LeaderBoardID, int64_t scores);
  bool ShowFeedback(FeedbackSDKType sdkType);
  bool GetUnreadCount(FeedbackSDKType sdkType, std::function<void(int)> callback);

  bool Analystic_Payment(AnalysticSDKType sdkType, double cash, int currency, int channel);
  bool Analystic_Payment(AnalysticSDKType sdkType, double cash, const std::string& productID, int amount, double price,
                         int channel);
  bool Analystic_BuyItem(AnalysticSDKType sdkType, const std::string& itemName, int number, double price);
  bool Analystic_UseItem(AnalysticSDKType sdkType, const std::string& itemName, int number, double price);
  bool Analystic_BonusCount(AnalysticSDKType sdkType, int currency, int source);
  bool Analystic_PlayerLevel(AnalysticSDKType sdkType, int level);
  bool Analystic_StartLevel(AnalysticSDKType sdkType, const std::string& levelName);
  bool Analystic_FinishLevel(AnalysticSDKType sdkType, const std::string& levelName);
  bool Analystic_FailLevel(AnalysticSDKType sdkType, const std::string& levelName);
  bool Analystic_OpenPage(AnalysticSDKType sdkType, const std::string& pageName);
  bool Analystic_EventCount(AnalysticSDKType sdkType, const std::string& eventID);
  bool Analystic_EventCount(AnalysticSDKType sdkType, const std::string& eventID, const std::string& label);

  // Pass-throughs to the rate-us component and the backend client. Without them (the engine
  // is going) these answer "not available": false, or a callback with (false, kNotAvailable).
  static constexpr std::string_view kNotAvailable = "not available";
  bool Review(BoolCallback callback);
  void GetServerTime(TextCallback callback);
  void uploadScore(const std::string& name, int headID, float score);
  void todayRankInfo(TextCallback callback);
  void totalRankInfo(TextCallback callback);

  std::string GetParam(TaviParamsType pType, std::string_view defaultVal) const;
  int GetParam_Int(TaviParamsType pType, int defaultVal) const;

  // Reseeds the generator of the weighted draws (tests use fixed seeds).
  void SetDrawSeed(uint64_t seed) { draw_.seed(seed); }

 private:
  void Initial();
  void InitCommonScripts();
  void InitSDKByConfig(const SDKConfigData& config);
  void DelayInitial();
  void InitAdditionData();
  void BannerEventHandler(BannerEventType type, bool state);
  void InterEventHandler(InterEventType type, bool state);
  void VideoEventHandler(VideoEventType type, bool state);

  static inline Ref<SDKBinding> started_;
  std::mt19937_64 draw_{std::random_device{}()};
};

}  // namespace pelvora
