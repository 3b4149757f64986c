/*
 * Supplies the shared panel with the treasury level, its prices and three value rows, keeping no
 * level of its own. One cost function serves both price and capacity, told apart by its second
 * argument: 0 for the price, 1 for the capacity.
 */
#include "screens/UpgradeTreasury.h"

#include "core/Events.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"

namespace pelvora {

int UpgradeTreasury::Level() const { return MyPlayerManager::Instance()->TreasuryLevel(); }
float UpgradeTreasury::Price(int n) const { return NumberManager::Instance()->costUpgradeTreasury(n, 0); }
EventName UpgradeTreasury::RefreshEvent() const { return Events::kUpdateTreasuryinfo; }

bool UpgradeTreasury::RaiseLevel(int amount) {
  MyPlayerManager::Instance()->UpdateTreasuryLevel(amount);
  return true;
}

void UpgradeTreasury::UpdateItemInfo() {
  NumberManager* n = NumberManager::Instance();
  const NumberInfo& d = n->NumberData;
  int L = Level();
  int next = L + upgradeNumber;
  float capacity = n->costUpgradeTreasury(L, 1);
  // The second text is the gain, not the new total: with 500 now and 650 after, it formats 150
  // behind the plus sign.
  Row(UpgradeItemKind::Capacity, MathUtil::ReadLongNumber(capacity),
      After() + "+" + MathUtil::ReadLongNumber(n->costUpgradeTreasury(next, 1) - capacity));
  // Steps drops the remainder, so with a divisor of 10, level 25 takes two steps off and reads
  // 2.98S.
  auto trip = [&](int lv) { return General(3 - static_cast<float>(Steps(lv, d.bossMoveTime)) * 0.01f) + "S"; };
  auto load = [&](int lv) { return General(2 - static_cast<float>(Steps(lv, d.bossLoadingMoney)) * 0.01f) + "S"; };
  Row(UpgradeItemKind::MoveTime, trip(L), After() + " " + trip(next));
  Row(UpgradeItemKind::MoneyTime, load(L), After() + " " + load(next));
}

}  // namespace pelvora
