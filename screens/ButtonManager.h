#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/TapTarget.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class GameObject;
class Text;
class Tween;

// A tappable object of the shop floor (tag "ButtonManager", an area on layer 8). The game
// controller's tap router presses and clicks it. Every tap it answers is shown at once: the
// `Click` look appears for half a second, or else the `visual` punches out and settles; the
// button's sound plays and the device gives a light vibration. While the finger is down the
// visual sinks a little; a press that turns into a drag springs back and clicks nothing.
class ButtonManager : public TapTarget {
 public:
  // The feedback look shown briefly on a tap (optional).
  Ref<GameObject> Click;
  // The counter this button belongs to; -1 when it belongs to none. A locked counter's
  // buttons do nothing.
  int floorNum = -1;
  // What scales on a press and a tap: the picture the player sees (this object when unset).
  Ref<GameObject> visual;
  // Played on every tap it answers; empty when the action sounds by itself.
  std::string sound = "btnClick";
  float pressScale = 0.92f;
  float punchScale = 1.15f;

  // Adds what a tap does; the number returned removes that one again.
  int AddListener(std::function<void()> listener) {
    onEvent.push_back({++lastListener_, std::move(listener)});
    return lastListener_;
  }
  // Removes the listener `id` names; false when there is none (already removed).
  bool RemoveListener(int id);
  void RemoveAllListeners() { onEvent.clear(); }
  size_t listenerCount() const { return onEvent.size(); }

  void OnClick() override;
  void OnPress(bool pressed) override;
  // The feedback routine, run under its name "IE_DelayClick".
  Routine IE_DelayClick();
  // Whether the pointer (on a touch screen, the first touch) is over the interface.
  bool IsTouchedUI() const;
  // Whether a panel is open over the floor.
  static bool UIIsShow();
  // The caption: the text of the first child, looked up when first asked.
  Text* text();
  // Whether the button's counter is locked, or its floorNum names no counter (logged once).
  bool Locked();

  void Awake() override;
  void OnDisable() override;

 private:
  void Invoke();
  void RestartFeedback();
  GameObject* Visual() const;
  void SetVisualScale(float factor);
  void Punch();

  std::vector<std::pair<int, std::function<void()>>> onEvent;
  int lastListener_ = 0;
  Ref<Text> text_;
  Ref<Tween> punch_;
  Vec3 restScale_{1, 1, 1};
  bool reportedFloor_ = false;
};

}  // namespace pelvora
