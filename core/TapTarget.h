#pragma once

#include "platform/Component.h"

namespace pelvora {

// A world button: the game controller calls OnClick when a released tap lands on its area
// (objects tagged "ButtonManager" on layer 8).
class TapTarget : public Component {
 public:
  virtual void OnClick() = 0;
};

}  // namespace pelvora
