#pragma once

#include "core/UpgradeInfo.h"

namespace pelvora {

// Single balance values.
struct NumberInfo {
  // Level divisors of the speed and pause steps of the manager and the courier.
  int bossMoveTime = 0;
  int bossLoadingMoney = 0;
  int flyMoveTime = 0;
  int flyLoadingmoney = 0;
  float ShopValue = 0;  // percent of the experience requirement paid at a shop level-up
  UpgradeInfo ShopExp;  // experience needed per shop level
  float offlineReward = 0;  // divisor of the offline reward
};

}  // namespace pelvora
