#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/ui/Graphic.h"

namespace pelvora {

// An on/off switch; a click flips it. `graphic` (a check mark) is shown only while it is on.
class Toggle : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> graphic;

  bool isOn() const { return isOn_; }
  // Sets the state and tells the listeners when it changed (unless `notify` is false).
  void SetIsOn(bool on, bool notify = true);
  void AddListener(std::function<void(bool)> listener) { onValueChanged_.push_back(std::move(listener)); }
  void Click() {
    if (interactable && IsActiveAndEnabled()) SetIsOn(!isOn_);
  }
  // Shows or hides `graphic` to match the state.
  void SyncGraphic();

  void OnEnable() override { SyncGraphic(); }

 private:
  bool isOn_ = false;
  std::vector<std::function<void(bool)>> onValueChanged_;
};

}  // namespace pelvora
