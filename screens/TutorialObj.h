#pragma once

#include "platform/Ref.h"

namespace pelvora {

class GameObject;

// What the highlight overlay brings forward (`obj`) and whose tap ends it (`button`).
struct TutorialObj {
  Ref<GameObject> obj;
  Ref<GameObject> button;
};

}  // namespace pelvora
