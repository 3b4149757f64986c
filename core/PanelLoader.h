#pragma once

#include "platform/Component.h"

namespace pelvora {

// A panel that starts hidden: its own Start never runs, so the game controller calls Loading
// at scene start to register the panel's listeners and fill it once.
class PanelLoader : public Component {
 public:
  virtual void Loading() = 0;
  // Called after the controller has shown the panel, where a panel recomputes on opening.
  virtual void OnShown() {}
};

}  // namespace pelvora
