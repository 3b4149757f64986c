#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace pelvora {

// Reacts to a press and release over its object's image. Pictures for the pressed and disabled
// looks are optional; without them the backend tints the image.
class Button : public Component {
 public:
  bool interactable = true;
  std::string pressedSprite;
  std::string disabledSprite;

  void AddListener(std::function<void()> listener) { onClick_.push_back(std::move(listener)); }
  void RemoveAllListeners() { onClick_.clear(); }
  // Runs the listeners in the order they were added (when interactable).
  void Click();
  bool pressed() const { return pressed_; }
  void SetPressed(bool p) { pressed_ = p; }

 private:
  std::vector<std::function<void()>> onClick_;
  bool pressed_ = false;
};

}  // namespace pelvora
