#pragma once

#include "screens/UpgradePanel.h"

namespace pelvora {

// The security panel: the guests' arrival interval and walking speed. It refreshes on its own
// level changes, tab selections and openings only, not on coin changes.
class UpgradeSecurity : public UpgradePanel {
 public:
  static constexpr int kCap = 600;
  int Level() const override;
  int Cap() const override { return kCap; }
  float Price(int n) const override;
  EventName RefreshEvent() const override;
  bool RaiseLevel(int amount) override;
  float LevelFill(int L) const override { return static_cast<float>(L) / static_cast<float>(kCap); }
  void UpdateItemInfo() override;
  void UpdateSecurityinfo(EventInfo* info) { UpdateInfo(info); }
};

}  // namespace pelvora
