#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace pelvora {

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Picture resource name under resources/art without extension; empty draws a plain rectangle.
  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // 0..1: the share shown of a filled image.
  float fillAmount = 1;
  // Horizontal: false fills from the left. Vertical: false fills from the bottom.
  // Radial: false starts at the top and runs clockwise.
  bool fillReverse = false;
  // Draws the picture at its own aspect ratio, centred in the rectangle.
  bool preserveAspect = false;
};

}  // namespace pelvora
