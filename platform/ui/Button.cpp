/*
 * Runs a button's listeners and works out which graphic it tints and with what look; the press
 * state arrives from outside through SetPressed.
 */
#include "platform/ui/Button.h"

#include "platform/GameObject.h"

namespace pelvora {

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return;
  // A listener may add or remove listeners; this click runs the ones present now.
  auto listeners = onClick_;
  for (auto& [id, l] : listeners) l();
}

bool Button::RemoveListener(int id) {
  for (auto it = onClick_.begin(); it != onClick_.end(); ++it) {
    if (it->first != id) continue;
    onClick_.erase(it);
    return true;
  }
  return false;
}

Graphic* Button::target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

// Disabled wins over pressed. The sprite pointer refers to this button's own string, so a Look
// must not outlive the button.
Button::Look Button::CurrentLook() const {
  if (!interactable) return {disabledColor, disabledSprite.empty() ? nullptr : &disabledSprite};
  if (pressed_) return {pressedColor, pressedSprite.empty() ? nullptr : &pressedSprite};
  return {normalColor, nullptr};
}

}  // namespace pelvora
