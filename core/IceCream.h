#pragma once

#include <string>

#include "core/IceCreamType.h"

namespace pelvora {

// One ice-cream kind's presentation: its name key and its four pictures (sprite names).
struct IceCream {
  IceCreamType type = IceCreamType::韭菜火炬冰淇淋;
  std::string name;           // localisation key of the display name
  std::string Icon;           // the finished ice-cream, on the making table and in a guest's hand
  std::string CommodityIcon;  // the kind board item and the guest's refusal bubble
  std::string CounterIcon;    // the sign on a counter
  std::string UISelectIcon;   // the kind chooser
};

}  // namespace pelvora
