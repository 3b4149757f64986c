#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// A drawn user-interface element: images and text labels. Only graphics with `raycastTarget`
// and a visible colour (alpha above 0) take part in hit tests.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  // A further test of a hit inside the rectangle (a round button narrows it to a circle).
  virtual bool IsRaycastLocationValid(Vec2 /*screenPoint*/) const { return true; }
};

}  // namespace pelvora
