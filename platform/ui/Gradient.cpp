/*
 * Colours a graphic's vertices by their height, with both end colours worked out afresh on each
 * call so that a running tween on the same object shows through.
 */
#include "platform/ui/Gradient.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Tween.h"

namespace pelvora {
namespace {

const Tween* TweenOf(const GameObject& o, Tween::Property p) {
  // When several tweens drive the same property, the first in the order of GetComponents wins.
  for (const Tween* t : o.GetComponents<Tween>()) {
    if (t->property == p) return t;
  }
  return nullptr;
}

Color Lerp(Color a, Color b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

}  // namespace

Color Gradient::EffectiveTop() const {
  Color top = topColor;
  if (const Tween* c = TweenOf(gameObject(), Tween::Property::Color)) top = c->currentColor();
  // Alpha comes after colour, because the colour step replaces the whole value, alpha included.
  if (const Tween* a = TweenOf(gameObject(), Tween::Property::Alpha)) top.a = a->currentAlpha();
  return top;
}

Color Gradient::EffectiveBottom() const {
  Color bottom = bottomColor;
  if (const Tween* a = TweenOf(gameObject(), Tween::Property::Alpha)) bottom.a = a->currentAlpha();
  return bottom;
}

void Gradient::ModifyMesh(std::vector<UIVertex>& triangles) {
  if (triangles.empty()) return;
  Color top = EffectiveTop(), bottom = EffectiveBottom();
  auto [lo, hi] = std::minmax_element(triangles.begin(), triangles.end(),
                                      [](const UIVertex& a, const UIVertex& b) { return a.position.y < b.position.y; });
  float lowest = lo->position.y;
  float h = hi->position.y - lowest;
  for (UIVertex& v : triangles) {
    // No height, no direction to blend along: the top colour is the one designers pick first.
    float k = h > 0 ? (v.position.y - lowest) / h : 1.0f;
    // With corners from y -10 to y 30, a vertex at y 0 has k = 10 / 40 = 0.25: three quarters
    // bottom colour.
    v.color = Lerp(bottom, top, k);
  }
}

}  // namespace pelvora
