#pragma once

#include <cstdint>

#include "platform/ui/Gradient.h"

namespace pelvora {

// A colour as designers write it: 8 bits per channel.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color32&) const = default;
  Color ToColor() const;
  // Each channel rounded to the nearest step; values outside 0..1 are taken as the nearest end.
  static Color32 FromColor(Color c);
};

// The vertical gradient effect of titles and pictures, set in 8-bit colours (white at the top,
// black at the bottom by default). The blending and the tweens it follows are the platform's
// gradient; a flat element takes the top colour.
class XGradient : public Gradient {
 public:
  Color32 topColor32() const { return Color32::FromColor(topColor); }
  Color32 bottomColor32() const { return Color32::FromColor(bottomColor); }
  void SetTopColor(Color32 c) { topColor = c.ToColor(); }
  void SetBottomColor(Color32 c) { bottomColor = c.ToColor(); }
};

}  // namespace pelvora
