#pragma once

#include <functional>

#include "services/config/InterEventType.h"
#include "services/config/SDKUnitInfo.h"

namespace pelvora {

// An interstitial advertising adapter.
class IInterAdsManager {
 public:
  using Listener = std::function<void(InterEventType, bool)>;
  using Callback = std::function<void(bool)>;
  virtual ~IInterAdsManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  virtual void Initial(SDKUnitInfo info) = 0;
  // Shows an interstitial; the completion callback (which may be absent) is the request's
  // close event and is called once.
  virtual void PlayInter(Callback callback) = 0;
  // An interstitial is loaded and ready.
  virtual bool InterIsAvaliable() const = 0;
  virtual int AddListener(Listener listener) = 0;
  virtual void RemoveListener(int id) = 0;
};

}  // namespace pelvora
