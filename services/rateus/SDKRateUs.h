#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Singleton.h"

namespace pelvora {

// Sends the player to the game's store page to rate it, and counts a rating when they stayed
// away from the game for at least 14 seconds afterwards (remembered under "_TAVI_RATE_US_").
// Store pages and web addresses open through the engine's URL opener; on the desktop no store
// app exists, so the store's web page is opened instead. Time away is measured on a monotonic
// clock, so changing the system's clock neither gives nor takes a rating.
class SDKRateUs : public Singleton<SDKRateUs> {
 public:
  using Callback = std::function<void(bool rated)>;
  // Whole seconds of a monotonic clock.
  using Clock = std::function<int64_t()>;

  static constexpr int64_t kSecondsAway = 14;
  static constexpr std::string_view kMarketPrefix = "market://details?id=";
  static constexpr std::string_view kStoreWebPrefix = "https://play.google.com/store/apps/details?id=";
  static constexpr std::string_view kFacebookPackage = "com.facebook.katana";
  static constexpr std::string_view kHuaweiMarket = "com.huawei.appmarket";

  // When the app last went to the background; absent when not set.
  std::optional<int64_t> _timeCheck;
  Callback _callback;
  bool isRateUsed = false;

  void Awake() override;
  void OnApplicationPause(bool paused) override;

  // Keeps the callback (replacing a pending one) and opens the game's own store page.
  void Review(Callback callback);
  bool isHasRateUs() const { return isRateUsed; }
  // The publisher's page: in the Facebook app when installed, else its web address. The page
  // id ("FACEBOOK_PAGE_ID") and address ("FACEBOOK_PAGE_URL") are settings; without them
  // nothing opens.
  void OpenFacebook();
  // The game's page in Huawei's store.
  void OnRateToHuawei();
  // The page of `appPkg` in the store app `marketPkg`; nothing when not on a device.
  static void RateToOther(const std::string& appPkg, const std::string& marketPkg);
  void openIOSinMarket(const std::string& appid);

  // The store page the game opens: the store app's address on a device, the web page here.
  static std::string StorePage(const std::string& packageName);

  // Tests move time themselves; null puts the steady clock back.
  static void SetClock(Clock clock);

 private:
  void RateInMarket();
  static int64_t Now();
  static inline Clock clock_;
};

}  // namespace pelvora
