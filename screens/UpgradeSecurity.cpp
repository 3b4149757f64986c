/*
 * Supplies the shared panel with the security level, its prices and two value rows; the level and
 * its raise go straight to the player manager, so no copy is kept here.
 */
#include "screens/UpgradeSecurity.h"

#include "core/Events.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"

namespace pelvora {

int UpgradeSecurity::Level() const { return MyPlayerManager::Instance()->SecurityLevel(); }
float UpgradeSecurity::Price(int n) const { return NumberManager::costUpgradeSecurity(static_cast<float>(n)); }
EventName UpgradeSecurity::RefreshEvent() const { return Events::kUpdateSecurityinfo; }

bool UpgradeSecurity::RaiseLevel(int amount) {
  MyPlayerManager::Instance()->UpdateSecurityLevel(amount);
  return true;
}

void UpgradeSecurity::UpdateItemInfo() {
  int L = Level();
  int next = L + upgradeNumber;
  // Whole-number division moves the interval by 0.01 every sixth level and the speed every third:
  // going from level 13 to 23, the rows read 1.68S to 1.67S and 5.04 to 5.07.
  auto interval = [](int lv) { return General(1.7f - static_cast<float>(lv / 6) * 0.01f) + "S"; };
  auto speed = [](int lv) { return General(5 + static_cast<float>(lv / 3) * 0.01f); };
  Row(UpgradeItemKind::RefreshTime, interval(L), After() + " " + interval(next));
  Row(UpgradeItemKind::MoveSpeed, speed(L), After() + " " + speed(next));
}

}  // namespace pelvora
