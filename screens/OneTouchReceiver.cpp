/*
 * Turns mouse button 0 into at most one event a frame, tested in the order press, release, held.
 * Update converts the pointer to a world position through the main camera and Fire hands it to the
 * listeners, while isEnabled, switched by two EventManager events, gates the whole step.
 */
#include "screens/OneTouchReceiver.h"

#include <limits>

#include "core/EventManager.h"
#include "core/Events.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"

namespace pelvora {

void OneTouchReceiver::Start() {
  EventManager::StartListening(Events::kDisableInput, [this](EventInfo* info) { DisableInput(info); }, this);
  EventManager::StartListening(Events::kEnableInput, [this](EventInfo* info) { EnableInput(info); }, this);
}

void OneTouchReceiver::DisableInput(EventInfo*) { isEnabled = false; }
void OneTouchReceiver::EnableInput(EventInfo*) { isEnabled = true; }

void OneTouchReceiver::Fire(const BeginEvent& event, Vec3 world) {
  // A listener may change the list.
  BeginEvent copy = event;
  for (auto& listener : copy) listener(world);
}

void OneTouchReceiver::Update() {
  if (!isEnabled) return;
  const Input& input = engine().input();
  Camera* cam = Camera::main();
  if (!cam) return;
  Vec3 world = cam->ScreenToWorldPoint(input.mousePosition());
  if (input.GetMouseButtonDown(0)) {
    if (!checkIfHitThisObject) {
      Fire(eventWhenTouchDown, world);
      return;
    }
    // A zero direction tests just the point under the pointer. The press counts if the collider
    // found belongs to this very object, not to a child or another object.
    RaycastHit2D hit = engine().physics().Raycast(world.xy(), {0, 0}, std::numeric_limits<float>::infinity());
    if (hit && &hit.collider->gameObject() == &gameObject()) Fire(eventWhenTouchDown, world);
  } else if (input.GetMouseButtonUp(0)) {
    Fire(eventWhenTouchUp, world);
  } else if (input.GetMouseButton(0)) {
    Fire(eventWhenTouchMove, world);
  }
}

}  // namespace pelvora
