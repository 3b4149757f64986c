/*
 * Registers this object as `instance` until it is destroyed.
 */
#include "screens/GeneralUI.h"

namespace pelvora {

void GeneralUI::Awake() { instance = this; }

void GeneralUI::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace pelvora
