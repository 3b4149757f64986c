#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace pelvora {

class RectTransform;
class Scrollbar;

// A scrolling view: `content` (a direct child of `viewport`, which defaults to this element)
// is larger than the viewport and is dragged inside it with the primary pointer, then keeps
// going and slows down (`inertia`, `decelerationRate`: the share of speed left after a second).
// At the ends it springs back (`Elastic`, over about `elasticity` seconds), stops (`Clamped`)
// or goes on (`Unrestricted`). A RectMask on the viewport clips the content to it (one is
// added at start when missing). Linked scroll bars show where the view is and scroll it.
// While `frozen` the pointer and the bars are ignored and the content stays where it is.
// Runs on real time, so menus scroll while the game is paused.
class ScrollRect : public Component {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  // Screen pixels a press must travel before it drags (and no longer clicks a button).
  float dragThreshold = 10;
  bool frozen = false;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;

  // 0..1 along each axis: x 0 shows the left end, y 0 the bottom; an axis whose content fits
  // reads 0 or 1 by the side it sits on.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  // Viewport units per second.
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }
  // Runs with the normalized position whenever the content moves.
  void AddListener(std::function<void(Vec2)> listener) { onValueChanged_.push_back(std::move(listener)); }

  // The viewport's rectangle and the content's bounds, both in viewport units.
  Rect ViewBounds() const;
  Rect ContentBounds() const;

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  RectTransform* View() const;
  bool AcceptsPress(Vec2 screen) const;
  void CancelButtonPress();
  Vec2 ScreenToView(Vec2 screenDelta) const;
  // How far the content must move (viewport units) to be within range after moving by `delta`.
  Vec2 OffsetFor(Vec2 delta) const;
  void MoveContent(Vec2 delta);
  void SetAxis(int axis, float value);
  void Motion(float dt);
  void SyncBars();
  void Notify();

  std::vector<std::function<void(Vec2)>> onValueChanged_;
  Vec2 velocity_;
  Vec2 pressAt_;
  Vec2 dragFrom_;
  Vec2 contentFrom_;
  Vec2 lastPosition_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool syncing_ = false;
  bool linked_ = false;
};

}  // namespace pelvora
