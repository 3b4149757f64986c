#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class RectTransform;

// A bar with a handle, used as a slider: pressing or dragging sets `value` between 0 and 1 from
// the pointer's place along the bar. The handle slides inside its parent's rectangle (the
// sliding area; without a handle, the bar's own rectangle) and covers `size` of it.
class Scrollbar : public Component {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  // Share of the sliding area the handle covers, 0..1.
  float size = 0.2f;
  Ref<RectTransform> handleRect;

  float value() const { return value_; }
  void SetValue(float v, bool notify = true);
  void AddListener(std::function<void(float)> listener) { onValueChanged_.push_back(std::move(listener)); }
  // The value a pointer at this screen point asks for; nothing when the bar is not laid out.
  std::optional<float> ValueAt(Vec2 screenPoint) const;
  // Places the handle's anchors for the current value.
  void UpdateVisuals();

  void OnEnable() override { UpdateVisuals(); }

 private:
  float value_ = 0;
  std::vector<std::function<void(float)>> onValueChanged_;
};

}  // namespace pelvora
