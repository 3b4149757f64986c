#pragma once

#include "platform/Component.h"

namespace pelvora {

// Clips what its element and everything under it draw to the element's rectangle (its
// screen-aligned bounds when turned), and keeps taps outside it from reaching the elements
// under it. Masks inside masks clip to the overlap.
class RectMask : public Component {};

}  // namespace pelvora
