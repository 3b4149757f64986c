/*
 * Stores the flag before raising, so listeners reading selected() see the new value.
 */
#include "services/config/SDKUnitState.h"

namespace pelvora {

void SDKUnitState::SetSelected(bool value) {
  if (selected_ == value) return;
  selected_ = value;
  onSelectedChange_.Raise(sdkType, value);
}

}  // namespace pelvora
