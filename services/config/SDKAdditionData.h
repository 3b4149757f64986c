#pragma once

#include <cstdint>
#include <map>

#include "platform/KeyValueStore.h"
#include "services/config/InterAdsSDKType.h"
#include "services/config/VideoAdsSDKType.h"

namespace pelvora {

// Switches and network weights the facade takes from the online parameters three seconds
// after start-up, and the two stored flags of the services layer.
struct SDKAdditionData {
  bool verifyMode = true;  // no operation reads it
  bool showBanner = true;  // gates banner display
  int32_t interCount = 3;  // no operation reads it
  std::map<VideoAdsSDKType, int32_t> videoChance;
  std::map<InterAdsSDKType, int32_t> interChance;

  // "AlreadyPurchase" and "_TAVI_RATE_US_": true only for a stored 1.
  static bool AlreadyPurchase(const KeyValueStore& store);
  static void SetAlreadyPurchase(KeyValueStore& store, bool value);
  static bool AlreadyReview(const KeyValueStore& store);
  static void SetAlreadyReview(KeyValueStore& store, bool value);
};

}  // namespace pelvora
