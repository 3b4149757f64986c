/*
 * Abstract contract through which a caller starts a feedback service and opens or closes its
 * screen, with the unread count delivered through a callback instead of a return value.
 */
#pragma once

#include <functional>

#include "services/config/SDKUnitInfo.h"

namespace pelvora {

// A feedback adapter.
class IFeedbackManager {
 public:
  using CountCallback = std::function<void(int)>;
  virtual ~IFeedbackManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  virtual void Initial(SDKUnitInfo info) = 0;
  virtual void ShowFeedback() = 0;
  virtual void CloseFeedback() = 0;
  // The number of unread replies.
  virtual void getUnreadCount(CountCallback callback) = 0;
};

}  // namespace pelvora
