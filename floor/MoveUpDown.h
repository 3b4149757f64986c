#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// Bobs a decorative object to and fro: it drifts by `velocity` (world units per second, in
// its parent's frame) and turns back every `interval` seconds.
class MoveUpDown : public Component {
 public:
  Vec2 velocity{0, 1};
  float interval = 1.5f;

  void ChangeDir() { velocity = velocity * -1.0f; }

  void Start() override;
  void Update() override;

 private:
  bool still_ = false;
};

}  // namespace pelvora
