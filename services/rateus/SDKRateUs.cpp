/*
 * Opens store and Facebook pages, and judges a rating by how long the player was away. Review
 * stores the callback before it opens the store page; the pause that follows records the time, and
 * the resume compares it with the present and answers the callback. Once a rating has counted,
 * later pauses and resumes are ignored.
 */
#include "services/rateus/SDKRateUs.h"

#include <chrono>
#include <cmath>

#include "core/StoreKeys.h"
#include "platform/DeviceInfo.h"
#include "platform/Log.h"
#include "platform/UrlOpener.h"
#include "services/config/SDKAdditionData.h"
#include "services/config/SDKData.h"

namespace pelvora {

void SDKRateUs::SetClock(Clock clock) { clock_ = std::move(clock); }

int64_t SDKRateUs::Now() {
  if (clock_) return clock_();
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<int64_t>(std::llround(std::chrono::duration<double>(since).count()));
}

void SDKRateUs::Awake() { isRateUsed = false; }

std::string SDKRateUs::StorePage(const std::string& packageName) {
  // Both prefixes end in "id=", so the package name is appended as it stands.
  return std::string(DeviceInfo::IsOnDevice() ? kMarketPrefix : kStoreWebPrefix) + packageName;
}

void SDKRateUs::Review(Callback callback) {
  _callback = std::move(callback);
  RateInMarket();
}

void SDKRateUs::RateInMarket() {
  std::string package = SDKData::APP_PACKAGE_NAME();
  if (package.empty()) {
    Log::Error("SDKRateUs: no package name is set; the store page cannot be opened");
    return;
  }
  UrlOpener::OpenUrl(StorePage(package));
}

void SDKRateUs::OnApplicationPause(bool paused) {
  if (isRateUsed) return;
  if (paused) {
    _timeCheck = Now();
    return;
  }
  if (_callback) {
    int64_t now = Now();
    // Left at 100 and back at 114 counts as a rating; back at 113 does not. Without a recorded
    // pause the answer is false.
    if (_timeCheck && now - *_timeCheck >= kSecondsAway) {
      isRateUsed = true;
      SDKAdditionData::SetAlreadyReview(engine().store(), true);
    }
    Callback callback = std::move(_callback);
    _callback = nullptr;
    callback(isRateUsed);
    _timeCheck.reset();
  }
  _callback = nullptr;
}

void SDKRateUs::OpenFacebook() {
  std::string id = SDKData::OtherSetting("FACEBOOK_PAGE_ID");
  std::string web = SDKData::OtherSetting("FACEBOOK_PAGE_URL");
  // An installed app is not enough: with no page id set, the web address is still used.
  if (DeviceInfo::IsAppInstalled(std::string(kFacebookPackage)) && !id.empty()) {
    UrlOpener::OpenUrl("fb://page/" + id + "/");
  } else if (!web.empty()) {
    UrlOpener::OpenUrl(web);
  } else {
    Log::Warning("SDKRateUs: no Facebook page is set (FACEBOOK_PAGE_URL)");
  }
}

void SDKRateUs::OnRateToHuawei() { RateToOther(SDKData::APP_PACKAGE_NAME(), std::string(kHuaweiMarket)); }

void SDKRateUs::RateToOther(const std::string& appPkg, const std::string& marketPkg) {
  if (!DeviceInfo::IsOnDevice()) return;
  UrlOpener::OpenUrlWith(std::string(kMarketPrefix) + appPkg, marketPkg);
}

void SDKRateUs::openIOSinMarket(const std::string&) {}

}  // namespace pelvora
