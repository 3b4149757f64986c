#pragma once

#include <functional>

#include "services/config/SDKUnitInfo.h"

namespace pelvora {

// One adapter for all three ad formats. No class implements it and the facade does not use it;
// it stays for a network that offers the three formats behind one object.
class IAdsManager {
 public:
  using Callback = std::function<void(bool)>;
  virtual ~IAdsManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  virtual void Initial(SDKUnitInfo info) = 0;
  virtual void PlayAds_Video(Callback callback) = 0;
  virtual void PlayAds_Inter(Callback callback) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual bool VideoIsAvaliable() const = 0;
  virtual bool InterIsAvaliable() const = 0;
  virtual bool BannerIsAvaliable() const = 0;
};

}  // namespace pelvora
