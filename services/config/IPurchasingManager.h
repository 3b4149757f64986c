#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/config/ItemUnit.h"
#include "services/config/SDKUnitInfo.h"

namespace pelvora {

// A purchasing adapter. No such adapter is part of this build; the interface is where one goes.
class IPurchasingManager {
 public:
  using Callback = std::function<void(bool success, const std::string& productId)>;
  virtual ~IPurchasingManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  // `itemsList` is the configuration's item catalogue.
  virtual void Initial(SDKUnitInfo info, const std::vector<ItemUnit>& itemsList) = 0;
  virtual void PurchaseItem(const std::string& itemID, Callback callback) = 0;
  virtual void RestorePurchase(Callback callback) = 0;
};

}  // namespace pelvora
