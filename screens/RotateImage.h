#pragma once

#include "platform/Component.h"

namespace pelvora {

// Turns its object about the axis facing the viewer by a fixed step every frame: a loading
// spinner. The rate is per frame, not per second.
class RotateImage : public Component {
 public:
  static constexpr float kDegreesPerFrame = 10;
  void Update() override;
};

}  // namespace pelvora
