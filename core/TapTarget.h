#pragma once

#include "platform/Component.h"

namespace pelvora {

// A world button: the game controller calls OnClick when a released tap lands on its area
// (objects tagged "ButtonManager" on layer 8).
class TapTarget : public Component {
 public:
  virtual void OnClick() = 0;
  // The pointer went down on the button (true), or that press ended (false): released, or
  // cancelled because the gesture turned into a drag. A release that clicks comes before
  // OnClick.
  virtual void OnPress(bool /*pressed*/) {}
};

}  // namespace pelvora
