/*
 * Abstract contract for a sharing service: the caller picks the content kind with each request,
 * and a boolean comes back through the callback, not as a return value.
 */
#pragma once

#include <functional>

#include "services/config/SDKUnitInfo.h"
#include "services/config/ShareContentType.h"

namespace pelvora {

// A sharing adapter.
class IShareManager {
 public:
  using Callback = std::function<void(bool)>;
  virtual ~IShareManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  virtual void Initial(SDKUnitInfo info) = 0;
  virtual void Share(Callback callback, ShareContentType contentType) = 0;
};

}  // namespace pelvora
