#pragma once

namespace pelvora {

// The six ice-cream kinds, numbered 0 to 5; the kind list is indexed by this number.
enum class IceCreamType : int { Vanilla = 0, Strawberry = 1, Chocolate = 2, Matcha = 3, Mango = 4, Rainbow = 5 };

inline constexpr int kIceCreamKindCount = 6;

}  // namespace pelvora
