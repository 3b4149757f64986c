#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"

namespace pelvora {

// An on/off switch; a click flips it.
class Toggle : public Component {
 public:
  bool interactable = true;
  bool isOn() const { return isOn_; }
  // Sets the state and tells the listeners when it changed (unless `notify` is false).
  void SetIsOn(bool on, bool notify = true);
  void AddListener(std::function<void(bool)> listener) { onValueChanged_.push_back(std::move(listener)); }
  void Click() {
    if (interactable) SetIsOn(!isOn_);
  }

 private:
  bool isOn_ = false;
  std::vector<std::function<void(bool)>> onValueChanged_;
};

}  // namespace pelvora
