/*
 * Turns a class name into the recipe that builds it. GetSDKClassName makes the key, such as
 * "UPAdsVideoSDKManager" from "UPAdsVideo", and Find, used by the header's templates, looks it up
 * in a table that it shares with Register under one mutex. An unknown name gives null.
 */
#include "services/config/SDKFactory.h"

#include <map>
#include <mutex>

#include "services/ads/UPAdsBannerSDKManager.h"
#include "services/ads/UPAdsInterSDKManager.h"
#include "services/ads/UPAdsVideoSDKManager.h"
#include "services/ads/UmengSDKManager.h"
#include "services/config/SDKDefine.h"
#include "services/iap/SandboxStore.h"

namespace pelvora {
namespace {

std::mutex gMutex;

// Built on the first call; both callers hold gMutex while they use it.
std::map<std::string, SDKFactory::Maker, std::less<>>& Registry() {
  static std::map<std::string, SDKFactory::Maker, std::less<>> registry{
      {"UPAdsBannerSDKManager", SDKFactory::Maker::Of<UPAdsBannerSDKManager>()},
      {"UPAdsInterSDKManager", SDKFactory::Maker::Of<UPAdsInterSDKManager>()},
      {"UPAdsVideoSDKManager", SDKFactory::Maker::Of<UPAdsVideoSDKManager>()},
      {"UmengSDKManager", SDKFactory::Maker::Of<UmengSDKManager>()},
      {"TaviIAPSDKManager", SDKFactory::Maker::Of<SandboxStore>()},
  };
  return registry;
}

}  // namespace

std::string SDKFactory::GetSDKClassName(std::string_view sdkType) {
  return std::string(sdkType) + std::string(SDKDefine::SDK_SCRIPT_SUFFIX);
}

void SDKFactory::Register(const std::string& className, Maker maker) {
  std::lock_guard lock(gMutex);
  Registry()[className] = std::move(maker);
}

// The pointer stays good after the lock is released, since std::map does not move its nodes when
// others are added.
const SDKFactory::Maker* SDKFactory::Find(const std::string& className) {
  std::lock_guard lock(gMutex);
  auto& r = Registry();
  auto it = r.find(className);
  return it == r.end() ? nullptr : &it->second;
}

}  // namespace pelvora
