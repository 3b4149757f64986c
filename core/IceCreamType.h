#pragma once

namespace pelvora {

// The six ice-cream kinds by number; the kind list is indexed by this number. The Chinese
// names are the kinds' own names; the English ones are aliases for the same numbers.
enum class IceCreamType : int {
  韭菜火炬冰淇淋 = 0,
  金牌冰淇淋 = 1,
  蜈蚣棒冰 = 2,
  女巫特饮 = 3,
  烤鱼冰淇淋 = 4,
  蠕虫奶律 = 5,

  LeekTorch = 0,
  GoldMedal = 1,
  CentipedePop = 2,
  WitchBrew = 3,
  GrilledFish = 4,
  WormShake = 5,
};

inline constexpr int kIceCreamKindCount = 6;

}  // namespace pelvora
