/*
 * Pairs the parallel type and state lists of each service category and checks that they fit
 * together. The per-category getters share one template that joins entry i of the types with entry
 * i of the states and keeps the enabled ones. InvariantError runs a second template over the same
 * lists; SDKConfigReader::Parse calls it before handing data out, which is what makes pairing by
 * index meaningful.
 */
#include "services/config/SDKConfigData.h"

#include <algorithm>

#include "services/util/EnumText.h"

namespace pelvora {
namespace {

template <class E>
InsertionOrderedMap<E, SDKUnitState> Selected(const std::vector<E>& types, const std::vector<SDKUnitState>& states) {
  InsertionOrderedMap<E, SDKUnitState> out;
  // The shorter list bounds the loop, so lists that were never checked cannot be read past their
  // end: 3 types with 2 states look at 2 pairs.
  for (size_t i = 0; i < types.size() && i < states.size(); ++i) {
    if (states[i].selected()) out.Set(types[i], states[i]);
  }
  return out;
}

template <class E>
std::optional<std::string> CategoryError(const char* category, const std::vector<E>& types,
                                         const std::vector<SDKUnitState>& states) {
  if (types.size() != states.size()) {
    return std::string(category) + ": " + std::to_string(types.size()) + " types but " + std::to_string(states.size()) +
           " states";
  }
  for (size_t i = 0; i < types.size(); ++i) {
    // Searches the entries before i; find returns the end of that prefix when the type is new. For
    // types {0, 1, 0}, i = 2 searches {0, 1}, meets the 0 and reports it as listed twice.
    if (std::find(types.begin(), types.begin() + static_cast<std::ptrdiff_t>(i), types[i]) !=
        types.begin() + static_cast<std::ptrdiff_t>(i)) {
      return std::string(category) + ": the type " + EnumText::Name(types[i]) + " is listed twice";
    }
  }
  return std::nullopt;
}

}  // namespace

InsertionOrderedMap<IAPSDKType, SDKUnitState> SDKConfigData::GetSelectedIap() const {
  return Selected(allIAP, iapState);
}
InsertionOrderedMap<ShareSDKType, SDKUnitState> SDKConfigData::GetSelectShare() const {
  return Selected(allShare, shareState);
}
InsertionOrderedMap<BannerAdsSDKType, SDKUnitState> SDKConfigData::GetSelectedBannerAds() const {
  return Selected(allBannerAds, bannerAdsState);
}
InsertionOrderedMap<InterAdsSDKType, SDKUnitState> SDKConfigData::GetSelectedInterAds() const {
  return Selected(allInterAds, interAdsState);
}
InsertionOrderedMap<VideoAdsSDKType, SDKUnitState> SDKConfigData::GetSelectedVideoAds() const {
  return Selected(allVideoAds, videoAdsState);
}
InsertionOrderedMap<AnalysticSDKType, SDKUnitState> SDKConfigData::GetSelectedAnalystic() const {
  return Selected(allAnalystic, analysticState);
}
InsertionOrderedMap<FeedbackSDKType, SDKUnitState> SDKConfigData::GetSelectedFeedback() const {
  return Selected(allFeedback, feedbackState);
}
InsertionOrderedMap<GameCenterSDKType, SDKUnitState> SDKConfigData::GetSelectedGameCenter() const {
  return Selected(allGameCenter, gameCenterState);
}

std::vector<SDKUnitState> SDKConfigData::GetAllSDKState() const {
  std::vector<SDKUnitState> out;
  // The list holds pointers so that the eight vectors are not copied just to be walked; their
  // order here fixes the order of the result.
  for (const auto* list : {&iapState, &shareState, &bannerAdsState, &interAdsState, &videoAdsState, &analysticState,
                           &feedbackState, &gameCenterState}) {
    out.insert(out.end(), list->begin(), list->end());
  }
  return out;
}

std::optional<std::string> SDKConfigData::InvariantError() const {
  // The first broken category ends the check, so the text describes one fault even when several
  // categories have one.
  if (auto e = CategoryError("IAP", allIAP, iapState)) return e;
  if (auto e = CategoryError("Share", allShare, shareState)) return e;
  if (auto e = CategoryError("BannerAds", allBannerAds, bannerAdsState)) return e;
  if (auto e = CategoryError("InterAds", allInterAds, interAdsState)) return e;
  if (auto e = CategoryError("VideoAds", allVideoAds, videoAdsState)) return e;
  if (auto e = CategoryError("Analystic", allAnalystic, analysticState)) return e;
  if (auto e = CategoryError("Feedback", allFeedback, feedbackState)) return e;
  if (auto e = CategoryError("GameCenter", allGameCenter, gameCenterState)) return e;
  return std::nullopt;
}

}  // namespace pelvora
