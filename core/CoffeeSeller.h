#pragma once

namespace pelvora {

// One level of the stepped growth curve.
struct CoffeeSeller {
  int lv = 0;
  double pAdd = 0;   // step from this level to the next
  double price = 0;  // value at this level
};

}  // namespace pelvora
