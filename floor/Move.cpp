/*
 * Steers a NavAgent towards the pointer while the button is held. Start looks for an agent only if
 * none was assigned; releasing the button sets no new destination, so the last one stands.
 */
#include "floor/Move.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"

namespace pelvora {

void Move::Start() {
  if (!agent) agent = GetComponent<NavAgent>();
  if (!agent) Log::Warning("Move on '" + gameObject().name() + "' has no NavAgent to steer; it stays where it is.");
}

void Move::Update() {
  NavAgent* a = agent.Get();
  Input& in = engine().input();
  if (!a || !in.GetMouseButton(0)) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  a->SetDestination(cam->ScreenToWorldPoint(in.mousePosition()).xy());
}

}  // namespace pelvora
