#pragma once

#include <string>

#include "services/config/SDKUnitInfo.h"

namespace pelvora {

// An analytics adapter.
class IAnalysticManager {
 public:
  virtual ~IAnalysticManager() = default;

  virtual const SDKUnitInfo& sdkInfo() const = 0;
  virtual void SetSdkInfo(SDKUnitInfo info) = 0;
  virtual void Initial(SDKUnitInfo info) = 0;
  // A real-money payment that bought an amount of in-game currency.
  virtual void Payment(double cash, double currency, int channel) = 0;
  // A real-money payment for a product.
  virtual void Payment(double cash, const std::string& productID, int amount, double price, int channel) = 0;
  // An item bought with in-game currency.
  virtual void BuyItem(const std::string& itemName, int number, double price) = 0;
  virtual void UseItem(const std::string& itemName, int number, double price) = 0;
  // Currency granted for free, with a source code.
  virtual void BonusCount(int currency, int source) = 0;
  virtual void PlayerLevel(int level) = 0;
  virtual void StartLevel(const std::string& levelName) = 0;
  virtual void FinishLevel(const std::string& levelName) = 0;
  virtual void FailLevel(const std::string& levelName) = 0;
  // The player entered a screen.
  virtual void OpenPage(const std::string& pageName) = 0;
  virtual void EventCount(const std::string& eventID) = 0;
  virtual void EventCount(const std::string& eventID, const std::string& label) = 0;
};

}  // namespace pelvora
