#pragma once

#include "screens/UpgradePanel.h"

namespace pelvora {

// The treasury panel: the manager's carrying capacity, trip time and loading time.
class UpgradeTreasury : public UpgradePanel {
 public:
  static constexpr int kCap = 1200;
  int Level() const override;
  int Cap() const override { return kCap; }
  float Price(int n) const override;
  EventName RefreshEvent() const override;
  bool RaiseLevel(int amount) override;
  void UpdateItemInfo() override;
  void UpdateTreasuryinfo(EventInfo* info) { UpdateInfo(info); }

 protected:
  bool ClearsTutorialOnClose() const override { return true; }
};

}  // namespace pelvora
