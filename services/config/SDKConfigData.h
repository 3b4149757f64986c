#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/config/AnalysticSDKType.h"
#include "services/config/BannerAdsSDKType.h"
#include "services/config/FeedbackSDKType.h"
#include "services/config/GameCenterSDKType.h"
#include "services/config/IAPSDKType.h"
#include "services/config/InterAdsSDKType.h"
#include "services/config/ItemUnit.h"
#include "services/config/SDKUnitState.h"
#include "services/config/ShareSDKType.h"
#include "services/config/VideoAdsSDKType.h"
#include "services/util/InsertionOrderedMap.h"

namespace pelvora {

// The parsed services configuration: per category the service types that exist and, at the
// same index, each one's state; and the item catalogue.
// Invariant: in each category both lists have the same length and a type occurs at most once.
struct SDKConfigData {
  std::vector<IAPSDKType> allIAP;
  std::vector<SDKUnitState> iapState;
  std::vector<ShareSDKType> allShare;
  std::vector<SDKUnitState> shareState;
  std::vector<BannerAdsSDKType> allBannerAds;
  std::vector<SDKUnitState> bannerAdsState;
  std::vector<InterAdsSDKType> allInterAds;
  std::vector<SDKUnitState> interAdsState;
  std::vector<VideoAdsSDKType> allVideoAds;
  std::vector<SDKUnitState> videoAdsState;
  std::vector<AnalysticSDKType> allAnalystic;
  std::vector<SDKUnitState> analysticState;
  std::vector<FeedbackSDKType> allFeedback;
  std::vector<SDKUnitState> feedbackState;
  std::vector<GameCenterSDKType> allGameCenter;
  std::vector<SDKUnitState> gameCenterState;
  std::vector<ItemUnit> itemsDataList;

  // The enabled entries of a category, in the file's order (the weighted draw depends on it).
  InsertionOrderedMap<IAPSDKType, SDKUnitState> GetSelectedIap() const;
  InsertionOrderedMap<ShareSDKType, SDKUnitState> GetSelectShare() const;
  InsertionOrderedMap<BannerAdsSDKType, SDKUnitState> GetSelectedBannerAds() const;
  InsertionOrderedMap<InterAdsSDKType, SDKUnitState> GetSelectedInterAds() const;
  InsertionOrderedMap<VideoAdsSDKType, SDKUnitState> GetSelectedVideoAds() const;
  InsertionOrderedMap<AnalysticSDKType, SDKUnitState> GetSelectedAnalystic() const;
  InsertionOrderedMap<FeedbackSDKType, SDKUnitState> GetSelectedFeedback() const;
  InsertionOrderedMap<GameCenterSDKType, SDKUnitState> GetSelectedGameCenter() const;
  // Every state, categories in the order IAP, share, banner, interstitial, video, analytics,
  // feedback, leaderboard, each in list order.
  std::vector<SDKUnitState> GetAllSDKState() const;

  // What breaks the invariant, naming the category; nothing when it holds.
  std::optional<std::string> InvariantError() const;
};

}  // namespace pelvora
