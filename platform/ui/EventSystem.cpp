#include "platform/ui/EventSystem.h"

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Toggle.h"

namespace pelvora {
namespace {

bool Interactable(const Component* c) {
  if (auto* b = dynamic_cast<const Button*>(c)) return b->interactable;
  if (auto* t = dynamic_cast<const Toggle*>(c)) return t->interactable;
  if (auto* s = dynamic_cast<const Scrollbar*>(c)) return s->interactable;
  return false;
}

}  // namespace

namespace {
// The last one found; searched again only when it has gone or been switched off.
Ref<EventSystem> gCurrent;
}  // namespace

EventSystem* EventSystem::current() {
  if (EventSystem* known = gCurrent.Get(); known && known->IsActiveAndEnabled()) return known;
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (EventSystem* s : e->FindObjectsOfType<EventSystem>()) {
    if (s->enabled()) {
      gCurrent = Ref<EventSystem>(s);
      return s;
    }
  }
  return nullptr;
}

Component* EventSystem::ControlAt(Vec2 p) {
  auto hits = UIHitTest::RaycastAll(p);
  if (hits.empty()) return nullptr;
  // The topmost element decides, even when it belongs to no control: it covers what lies below.
  for (GameObject* o = hits.front(); o; o = o->parent()) {
    Component* found = nullptr;
    if (auto* b = o->GetComponent<Button>()) found = b;
    else if (auto* t = o->GetComponent<Toggle>()) found = t;
    else if (auto* s = o->GetComponent<Scrollbar>()) found = s;
    if (found && found->enabled()) return found;
  }
  return nullptr;
}

void EventSystem::Release() {
  if (auto* b = dynamic_cast<Button*>(pressed_.Get())) b->SetPressed(false);
  pressed_ = nullptr;
}

void EventSystem::Update() {
  Input& in = engine().input();
  if (!in.GetMouseButtonDown(0) || current() != this) return;
  Release();
  Component* c = ControlAt(in.mousePosition());
  if (c && Interactable(c)) pressed_ = c;
}

void EventSystem::LateUpdate() {
  // Most frames nothing is pressed.
  if (!pressed_ || current() != this) return;
  Input& in = engine().input();
  Vec2 p = in.mousePosition();
  Component* held = pressed_.Get();
  if (!held) return;
  if (!held->IsActiveAndEnabled() || !Interactable(held)) {
    Release();
    return;
  }
  auto* button = dynamic_cast<Button*>(held);
  auto* bar = dynamic_cast<Scrollbar*>(held);
  if (bar) {
    if (auto v = bar->ValueAt(p)) bar->SetValue(*v);
  }
  bool over = ControlAt(p) == held;
  bool up = in.GetMouseButtonUp(0);
  if (button) button->SetPressed(over && !up);
  if (!up) {
    // A pointer that is neither held nor released has lost its press (a cancelled touch).
    if (!in.GetMouseButton(0)) Release();
    return;
  }
  Release();
  if (!over) return;
  if (button) button->Click();
  if (auto* toggle = dynamic_cast<Toggle*>(held)) toggle->Click();
}

}  // namespace pelvora
