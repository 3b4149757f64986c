#pragma once

#include <functional>

#include "services/config/BannerEventType.h"
#include "services/config/SDKUnitInfo.h"

namespace pelvora {

// A banner advertising adapter.
class IBannerAdsManager {
 public:
  using Listener = std::function<void(BannerEventType, bool)>;
  virtual ~IBannerAdsManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  // Stores the info and starts the vendor SDK; called once, right after creation.
  virtual void Initial(SDKUnitInfo info) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual bool BannerIsShowing() const = 0;
  // A banner can be shown now.
  virtual bool BannerIsAvaliable() const = 0;
  // Subscribes to the adapter's events; returns an id for RemoveListener.
  virtual int AddListener(Listener listener) = 0;
  virtual void RemoveListener(int id) = 0;
};

}  // namespace pelvora
