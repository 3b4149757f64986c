/*
 * Stores the on/off state and, on a change, updates the graphic before it tells the listeners.
 */
#include "platform/ui/Toggle.h"

namespace pelvora {

void Toggle::SetIsOn(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  SyncGraphic();
  if (!notify) return;
  auto listeners = onValueChanged_;
  for (auto& l : listeners) l(on);
}

void Toggle::SyncGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

}  // namespace pelvora
