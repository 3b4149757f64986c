#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"

namespace pelvora {

// A bar with a handle, used as a slider: dragging sets `value` between 0 and 1.
class Scrollbar : public Component {
 public:
  bool interactable = true;
  float value() const { return value_; }
  void SetValue(float v, bool notify = true);
  void AddListener(std::function<void(float)> listener) { onValueChanged_.push_back(std::move(listener)); }

 private:
  float value_ = 0;
  std::vector<std::function<void(float)>> onValueChanged_;
};

}  // namespace pelvora
