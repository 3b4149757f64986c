#pragma once

#include "screens/UpgradePanel.h"

namespace pelvora {

// The courier panel: the courier's capacity, trip and loading times, and the second courier
// from level 250 on.
class UpgradeCashTruck : public UpgradePanel {
 public:
  static constexpr int kCap = 1200;
  static constexpr int kSecondCourierLevel = 250;
  int Level() const override;
  int Cap() const override { return kCap; }
  float Price(int n) const override;
  EventName RefreshEvent() const override;
  bool RaiseLevel(int amount) override;
  // The courier count follows the level: two from level 250 on.
  void AfterPurchase() override;
  void UpdateItemInfo() override;
  void UpdateFlyingCatinfo(EventInfo* info) { UpdateInfo(info); }

 protected:
  bool ClearsTutorialOnClose() const override { return true; }
};

}  // namespace pelvora
