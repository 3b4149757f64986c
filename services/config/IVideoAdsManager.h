#pragma once

#include <functional>

#include "services/config/SDKUnitInfo.h"
#include "services/config/VideoEventType.h"

namespace pelvora {

// A rewarded-video advertising adapter.
class IVideoAdsManager {
 public:
  using Listener = std::function<void(VideoEventType, bool)>;
  using Callback = std::function<void(bool)>;
  virtual ~IVideoAdsManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  virtual void Initial(SDKUnitInfo info) = 0;
  // Shows a rewarded video; the callback is the request's close event, called once with true
  // when the viewer earned the reward and false otherwise.
  virtual void PlayVideo(Callback callback) = 0;
  virtual bool VideoIsAvaliable() const = 0;
  virtual int AddListener(Listener listener) = 0;
  virtual void RemoveListener(int id) = 0;
};

}  // namespace pelvora
