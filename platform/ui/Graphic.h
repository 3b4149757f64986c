#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// A drawn user-interface element: images and text labels. Only graphics with `raycastTarget`
// take part in hit tests.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
};

}  // namespace pelvora
