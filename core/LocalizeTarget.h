#pragma once

#include "platform/Component.h"

namespace pelvora {

// A component that fills itself from the localisation table. When the language changes, the
// table calls LoadKey on every such component of each object that asked it for a text.
class LocalizeTarget : public Component {
 public:
  virtual void LoadKey() = 0;
};

}  // namespace pelvora
