#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/ui/Graphic.h"

namespace pelvora {

// Reacts to a press and release over it (the EventSystem decides). Its target graphic (by default
// the graphic on the same object) shows the normal, pressed or disabled look: a picture swap
// when one is given, and a tint multiplying the graphic's colour.
class Button : public Component {
 public:
  struct Look {
    Color tint;
    // Empty: the graphic's own picture.
    const std::string* sprite = nullptr;
  };

  bool interactable = true;
  std::string pressedSprite;
  std::string disabledSprite;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Ref<Graphic> targetGraphic;

  // Adds a listener; the number returned removes that one again.
  int AddListener(std::function<void()> listener) {
    onClick_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  // Removes the listener `id` names; false when there is none (already removed).
  bool RemoveListener(int id);
  void RemoveAllListeners() { onClick_.clear(); }
  size_t listenerCount() const { return onClick_.size(); }
  // Runs the listeners in the order they were added (when interactable).
  void Click();
  // Held down with the pointer still over it.
  bool pressed() const { return pressed_; }
  void SetPressed(bool p) { pressed_ = p; }
  // The look its target graphic shows now.
  Look CurrentLook() const;
  // The graphic the looks apply to.
  Graphic* target() const;

  void OnDisable() override { pressed_ = false; }

 private:
  std::vector<std::pair<int, std::function<void()>>> onClick_;
  int lastId_ = 0;
  bool pressed_ = false;
};

}  // namespace pelvora
