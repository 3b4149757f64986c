/*
 * Feeds the courier's figures into the shared upgrade panel: level and price come from the player
 * and number managers, and the rows compare now with the state after upgradeNumber more levels. On
 * a purchase the base panel calls RaiseLevel first and AfterPurchase second, so the courier count
 * is worked out from the raised level.
 */
#include "screens/UpgradeCashTruck.h"

#include "core/Events.h"
#include "core/MathUtil.h"
#include "core/MyPlayerManager.h"
#include "core/NumberManager.h"
#include "core/XLocalization.h"
#include "floor/MapManager.h"

namespace pelvora {

int UpgradeCashTruck::Level() const { return MyPlayerManager::Instance()->FlyingCarLevel(); }
float UpgradeCashTruck::Price(int n) const { return NumberManager::Instance()->costUpgradeFlying(n, 0); }
EventName UpgradeCashTruck::RefreshEvent() const { return Events::kUpdateFlyingCatinfo; }

bool UpgradeCashTruck::RaiseLevel(int amount) {
  MyPlayerManager::Instance()->UpdateFlyingCarLevel(amount);
  return true;
}

void UpgradeCashTruck::AfterPurchase() {
  MyPlayerManager* p = MyPlayerManager::Instance();
  int wanted = p->FlyingCarLevel() >= kSecondCourierLevel ? 2 : 1;
  // UpdateFlyCatNum is handed the difference: one courier where two are wanted passes 1.
  if (p->FlyCatNum() != wanted) p->UpdateFlyCatNum(wanted - p->FlyCatNum());
  if (MapManager::instance) MapManager::instance->generateFlyCat();
}

void UpgradeCashTruck::UpdateItemInfo() {
  NumberManager* n = NumberManager::Instance();
  const NumberInfo& d = n->NumberData;
  int L = Level();
  int next = L + upgradeNumber;
  float capacity = n->costUpgradeFlying(L, 1);
  Row(UpgradeItemKind::Capacity, MathUtil::ReadLongNumber(capacity),
      After() + "+" + MathUtil::ReadLongNumber(n->costUpgradeFlying(next, 1) - capacity));
  // Each step takes 0.01 off a base of 3, so 40 steps show "2.6S".
  auto trip = [&](int lv) { return General(3 - static_cast<float>(Steps(lv, d.flyMoveTime)) * 0.01f) + "S"; };
  auto load = [&](int lv) { return General(2 - static_cast<float>(Steps(lv, d.flyLoadingmoney)) * 0.01f) + "S"; };
  Row(UpgradeItemKind::MoveTime, trip(L), After() + " " + trip(next));
  Row(UpgradeItemKind::MoneyTime, load(L), After() + " " + load(next));
  std::string trucks = XLocalization::Get("辆");
  // True only when the purchase crosses the threshold: 245 plus 10 shows "+1", 250 plus 10 shows
  // "+0".
  bool second = L < kSecondCourierLevel && next >= kSecondCourierLevel;
  Row(UpgradeItemKind::TrucksNumber, (L < kSecondCourierLevel ? "1" : "2") + trucks,
      After() + (second ? "+1" : "+0") + trucks);
}

}  // namespace pelvora
