#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class NavAgent;

// Sends its object, through the path agent on it, to the point under the pointer while the
// primary pointer button is held.
class Move : public Component {
 public:
  Ref<NavAgent> agent;

  void Start() override;
  void Update() override;
};

}  // namespace pelvora
