#pragma once

namespace pelvora {

// A price or experience curve: value(lv) = Coefficient x bottom ^ (lv / Power).
struct UpgradeInfo {
  float bottom = 0;  // the base
  float Power = 0;   // the level divisor
  float Coefficient = 0;
};

}  // namespace pelvora
