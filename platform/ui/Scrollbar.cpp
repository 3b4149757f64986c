/*
 * Links a scrollbar's value to its handle in both directions. ValueAt turns a screen point into a
 * value, SetValue stores a value and tells the listeners, and UpdateVisuals turns the stored value
 * into handle anchors. Both conversions mirror reversed directions with 1 minus the value, so
 * pointer and handle agree on which end is 0.
 */
#include "platform/ui/Scrollbar.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace pelvora {
namespace {

bool Horizontal(Scrollbar::Direction d) {
  return d == Scrollbar::Direction::LeftToRight || d == Scrollbar::Direction::RightToLeft;
}
bool Reversed(Scrollbar::Direction d) {
  return d == Scrollbar::Direction::RightToLeft || d == Scrollbar::Direction::TopToBottom;
}

}  // namespace

void Scrollbar::SetValue(float v, bool notify) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Compared after clamping, so asking for 1.3 when the value is already 1 notifies nobody.
  if (value_ == v) return;
  value_ = v;
  UpdateVisuals();
  if (!notify) return;
  // Looping over a copy lets a listener call AddListener without invalidating the loop.
  auto listeners = onValueChanged_;
  for (auto& l : listeners) l(v);
}

std::optional<float> Scrollbar::ValueAt(Vec2 screenPoint) const {
  const RectTransform* area = nullptr;
  if (RectTransform* handle = handleRect.Get()) {
    GameObject* p = handle->gameObject().parent();
    area = p ? p->GetComponent<RectTransform>() : nullptr;
  }
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return std::nullopt;
  UILayout l = area->Layout();
  auto inv = l.toScreen.Inverse();
  if (!inv) return std::nullopt;
  Vec2 local = inv->Apply(screenPoint);
  bool h = Horizontal(direction);
  float start = h ? l.rect.x : l.rect.y;
  float length = h ? l.rect.width : l.rect.height;
  float handle = std::clamp(size, 0.0f, 1.0f) * length;
  // With length 100 and size 0.2 the handle is 20 and the travel 80; a pointer 50 along gives (50
  // - 10) / 80 = 0.5.
  float travel = length - handle;
  // The handle's centre follows the pointer; a full-size handle has nowhere to go.
  float t = travel > 0 ? ((h ? local.x : local.y) - start - handle / 2) / travel : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return Reversed(direction) ? 1 - t : t;
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.Get();
  if (!handle) return;
  float s = std::clamp(size, 0.0f, 1.0f);
  float v = Reversed(direction) ? 1 - value_ : value_;
  // Size 0.2 and value 0.5 give lo 0.4, so the handle spans 0.4 to 0.6 of its parent.
  float lo = v * (1 - s);
  if (Horizontal(direction)) {
    handle->SetAnchors({lo, 0}, {lo + s, 1});
  } else {
    handle->SetAnchors({0, lo}, {1, lo + s});
  }
}

}  // namespace pelvora
