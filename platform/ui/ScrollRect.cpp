/*
 * Scrolls by changing the content's anchoredPosition. Update turns the pointer into a press and,
 * past the threshold, a drag; Motion then coasts or springs the content when no drag is on, or
 * measures its speed when one is; the bars are written last. OffsetFor supplies the correction
 * back into range that dragging, springing and clamping share. Moves go through MoveContent, which
 * brings the bars up to date before it tells the listeners.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace pelvora {
namespace {

// Returns a reference, so callers can also assign to the chosen axis.
float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Min(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float Size(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }

// How far past an end a drag shows for `overshoot`: less and less the further it goes.
float Rubber(float overshoot, float viewSize) {
  if (viewSize <= 0) return 0;
  // For an overshoot of 100 in a view of 200, k = 1 - 1 / 1.275, about 0.216, so some 43 units
  // show. As k stays below 1, the result is bounded by the view size.
  float k = 1 - 1 / (std::fabs(overshoot) * 0.55f / viewSize + 1);
  return k * viewSize * (overshoot < 0 ? -1.0f : 1.0f);
}

// A critically damped spring from `current` toward `target` taking about `smoothTime`.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(smoothTime, 1e-4f);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // Approximates e^-x (for x = 1 it gives 0.368), which keeps the spring from blowing up on long
  // frames.
  float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // No swinging past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = 0;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

Rect ScrollRect::ViewBounds() const {
  RectTransform* v = View();
  return v ? v->Layout().rect : Rect{};
}

Rect ScrollRect::ContentBounds() const {
  RectTransform* v = View();
  RectTransform* c = content.Get();
  if (!v || !c) return {};
  UILayout vl = v->Layout(), cl = c->Layout();
  auto inv = vl.toCanvas.Inverse();
  if (!inv) return {};
  // Goes from content units to canvas units to view units, so the content's own scale and rotation
  // count towards its bounds.
  return BoundsOf(*inv * cl.toCanvas, cl.rect);
}

Vec2 ScrollRect::OffsetFor(Vec2 delta) const {
  Rect view = ViewBounds(), c = ContentBounds();
  c.x += delta.x;
  c.y += delta.y;
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal : vertical)) continue;
    // Example for the vertical axis: with a view from 0 to 100 and content from -150 to 50, the
    // content's top lies 50 short of the view's top, so the offset is +50. An axis that is
    // switched off keeps offset 0.
    float vMin = Min(view, axis), vMax = vMin + Size(view, axis);
    float cMin = Min(c, axis), cMax = cMin + Size(c, axis);
    float& o = Axis(offset, axis);
    if (cMax - cMin <= vMax - vMin) {
      // Content that fits rests against the left or the top.
      o = axis == 0 ? vMin - cMin : vMax - cMax;
    } else if (cMin > vMin) {
      o = vMin - cMin;
    } else if (cMax < vMax) {
      o = vMax - cMax;
    }
  }
  return offset;
}

void ScrollRect::MoveContent(Vec2 delta) {
  RectTransform* c = content.Get();
  // A zero move returns early, so listeners are not called while the content rests.
  if (!c || (delta.x == 0 && delta.y == 0)) return;
  c->anchoredPosition = c->anchoredPosition + delta;
  Notify();
}

void ScrollRect::Notify() {
  SyncBars();
  // Iterates over a copy, so a listener may add another one without invalidating the loop.
  auto listeners = onValueChanged_;
  Vec2 p = normalizedPosition();
  for (auto& l : listeners) l(p);
}

Vec2 ScrollRect::normalizedPosition() const {
  Rect view = ViewBounds(), c = ContentBounds();
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float room = Size(c, axis) - Size(view, axis);
    float past = Min(view, axis) - Min(c, axis);
    // With a view of 100 and content of 300 the room is 200; content starting 50 below the view's
    // lower edge reads 0.25. Past an end the value leaves 0..1.
    Axis(out, axis) = room > 0 ? past / room : (past > 0 ? 1.0f : 0.0f);
  }
  return out;
}

void ScrollRect::SetAxis(int axis, float value) {
  Rect view = ViewBounds(), c = ContentBounds();
  float room = Size(c, axis) - Size(view, axis);
  // Content that fits has no room to scroll, and a non-finite value would spoil the position for
  // good.
  if (room <= 0 || !std::isfinite(value)) return;
  // The inverse of normalizedPosition. The value is not clamped here, so one outside 0..1 places
  // the content past an end.
  float want = Min(view, axis) - value * room;
  Vec2 delta;
  Axis(delta, axis) = want - Min(c, axis);
  // Otherwise an earlier fling would carry the content away from the requested place.
  Axis(velocity_, axis) = 0;
  MoveContent(delta);
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  // Each axis moves and notifies separately, so listeners can run twice and first see only x
  // changed.
  SetAxis(0, p.x);
  SetAxis(1, p.y);
}
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetAxis(0, x); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetAxis(1, y); }

void ScrollRect::SyncBars() {
  Rect view = ViewBounds(), c = ContentBounds();
  Vec2 p = normalizedPosition();
  // While this is set, the bar listeners added in Start return at once, so writing a bar's value
  // cannot scroll the content in turn.
  syncing_ = true;
  for (int axis = 0; axis < 2; ++axis) {
    Scrollbar* bar = (axis == 0 ? horizontalScrollbar : verticalScrollbar).Get();
    if (!bar) continue;
    float contentSize = Size(c, axis);
    bar->size = contentSize > 0 ? std::clamp(Size(view, axis) / contentSize, 0.0f, 1.0f) : 1.0f;
    bar->SetValue(std::clamp(Axis(p, axis), 0.0f, 1.0f), false);
    bar->UpdateVisuals();
  }
  syncing_ = false;
}

void ScrollRect::Start() {
  if (RectTransform* v = View(); v && !v->GetComponent<RectMask>()) v->gameObject().AddComponent<RectMask>();
  // Guards against adding a second listener to the same bar if Start runs again.
  if (!linked_) {
    linked_ = true;
    Ref<ScrollRect> self(this);
    for (int axis = 0; axis < 2; ++axis) {
      Scrollbar* bar = (axis == 0 ? horizontalScrollbar : verticalScrollbar).Get();
      if (!bar) continue;
      bar->AddListener([self, axis](float v) {
        // The bar may outlive this object, so the reference is checked on each call.
        ScrollRect* s = self.Get();
        if (!s || s->syncing_ || s->frozen || !s->IsActiveAndEnabled()) return;
        s->SetAxis(axis, v);
      });
    }
  }
  lastPosition_ = content ? content->anchoredPosition : Vec2{};
  SyncBars();
}

void ScrollRect::OnDisable() {
  pressed_ = dragging_ = false;
  velocity_ = {};
}

Vec2 ScrollRect::ScreenToView(Vec2 screenDelta) const {
  RectTransform* v = View();
  if (!v) return {};
  auto inv = v->Layout().toScreen.Inverse();
  // A distance must not pick up the view's translation, only its scale and rotation: 50 pixels at
  // scale 2 become 25 units.
  return inv ? inv->ApplyVector(screenDelta) : Vec2{};
}

bool ScrollRect::AcceptsPress(Vec2 p) const {
  RectTransform* v = View();
  if (!v || !content || !v->ContainsScreenPoint(p)) return false;
  auto hits = UIHitTest::RaycastAll(p);
  // Gaps without any raycast target can still start a drag.
  if (hits.empty()) return true;
  // Something else drawn over the view takes the press; so does a scroll bar inside it.
  const GameObject* top = hits.front();
  const GameObject& self = gameObject();
  if (top != &self && !top->IsChildOf(&self) && top != &v->gameObject() && !top->IsChildOf(&v->gameObject())) {
    return false;
  }
  for (const GameObject* o = top; o; o = o->parent()) {
    if (o->GetComponent<Scrollbar>()) return false;
    if (o == &self) break;
  }
  return true;
}

void ScrollRect::CancelButtonPress() {
  // A drag is not a tap: the button it started on must not click on release. Switching the
  // event system off and on lets go of its press.
  EventSystem* es = EventSystem::current();
  if (!es) return;
  Component* held = es->pressedControl();
  if (!held) return;
  const GameObject& o = held->gameObject();
  // Only a control on or under this object is let go; a press held elsewhere is left alone.
  if (&o != &gameObject() && !o.IsChildOf(&gameObject())) return;
  es->SetEnabled(false);
  es->SetEnabled(true);
}

void ScrollRect::Update() {
  float dt = engine().time().unscaledDeltaTime();
  Input& in = engine().input();
  if (frozen) {
    // Forgetting the press means that unfreezing does not resume an old drag.
    pressed_ = dragging_ = false;
    velocity_ = {};
  } else {
    Vec2 p = in.mousePosition();
    if (in.GetMouseButtonDown(0) && AcceptsPress(p)) {
      pressed_ = true;
      dragging_ = false;
      pressAt_ = p;
      velocity_ = {};
    }
    // The second test catches a button that is already up although its release frame was not seen
    // here.
    if (pressed_ && (in.GetMouseButtonUp(0) || !in.GetMouseButton(0))) {
      pressed_ = dragging_ = false;
    }
    if (pressed_ && !dragging_ && (p - pressAt_).Length() >= dragThreshold) {
      dragging_ = true;
      // Start from here, so the content does not jump by the threshold.
      dragFrom_ = p;
      contentFrom_ = content ? content->anchoredPosition : Vec2{};
      CancelButtonPress();
    }
    if (dragging_ && content) {
      Vec2 d = ScreenToView(p - dragFrom_);
      if (!horizontal) d.x = 0;
      if (!vertical) d.y = 0;
      // Measured from the start of the drag rather than summed per frame, so the rubber shrinkage
      // does not build up and dragging back retraces the same path.
      Vec2 want = contentFrom_ + d;
      Vec2 delta = want - content->anchoredPosition;
      Vec2 offset = OffsetFor(delta);
      delta = delta + offset;
      if (movementType == MovementType::Elastic) {
        Vec2 view{ViewBounds().width, ViewBounds().height};
        for (int axis = 0; axis < 2; ++axis) {
          float o = Axis(offset, axis);
          // The offset leads back into range, so subtracting its damped size leaves the content
          // partly past the end on the side it was pulled to.
          if (o != 0) Axis(delta, axis) -= Rubber(o, Axis(view, axis));
        }
      }
      MoveContent(delta);
    }
  }
  // Runs after the drag has moved the content, so the speed it measures includes this frame.
  Motion(dt);
  // The list may have grown or a frozen bar been pulled: the bars show the truth again.
  SyncBars();
}

void ScrollRect::Motion(float dt) {
  RectTransform* c = content.Get();
  // Also turns away a zero step, which the division by dt below could not take.
  if (!c || !(dt > 0)) return;
  if (!dragging_) {
    Vec2 offset = OffsetFor({});
    Vec2 delta;
    for (int axis = 0; axis < 2; ++axis) {
      float& v = Axis(velocity_, axis);
      float o = Axis(offset, axis);
      if (movementType == MovementType::Elastic && o != 0) {
        float at = Axis(c->anchoredPosition, axis);
        if (elasticity <= 0) {
          Axis(delta, axis) = o;
          v = 0;
        } else {
          // The spring takes over the current speed through v, so a fling that passes an end slows
          // down and returns without a jolt.
          Axis(delta, axis) = SmoothDamp(at, at + o, v, elasticity, dt) - at;
        }
      } else if (inertia && !frozen) {
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a speed
        // of 1000 is 135 after one second. Speeds below 1 are cut to 0 so the content comes to
        // rest.
        v *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (std::fabs(v) < 1) v = 0;
        Axis(delta, axis) = v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Corrects the step before it is taken: with 10 units left, a step of 30 gets a fix of -20
      // and lands exactly on the end.
      Vec2 fix = OffsetFor(delta);
      for (int axis = 0; axis < 2; ++axis) {
        if (Axis(fix, axis) != 0) {
          Axis(delta, axis) += Axis(fix, axis);
          Axis(velocity_, axis) = 0;
        }
      }
    }
    MoveContent(delta);
  } else if (inertia) {
    // The speed of the last frames, smoothed, is what a release flings with.
    Vec2 now = (c->anchoredPosition - lastPosition_) * (1 / dt);
    // At dt 0.02 a frame moves the speed a fifth of the way to the latest reading. The cap at 1
    // prevents overshooting it on frames longer than 0.1 seconds.
    float k = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (now - velocity_) * k;
  }
  // Stored outside drags too, so the first frame of a drag measures only its own movement.
  lastPosition_ = c->anchoredPosition;
}

}  // namespace pelvora
