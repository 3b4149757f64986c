#include "floor/MoveUpDown.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace pelvora {

void MoveUpDown::Start() {
  if (!(interval > 0)) {
    // Turning back every instant would be a shiver, never turning a drift off the floor.
    Log::Warning("MoveUpDown on '" + gameObject().name() + "': interval " + std::to_string(interval) +
                 " is not above 0; the object stays where it is.");
    still_ = true;
    return;
  }
  InvokeRepeating("ChangeDir", interval, interval, [this] { ChangeDir(); });
}

void MoveUpDown::Update() {
  if (still_) return;
  float dt = engine().time().deltaTime();
  Vec3 p = transform().localPosition();
  transform().SetLocalPosition({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z});
}

}  // namespace pelvora
