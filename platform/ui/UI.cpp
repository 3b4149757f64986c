/*
 * Resolves interface rectangles, delivers clicks and value changes, and finds what lies under a
 * screen point. CanvasRect works in canvas units through the chain of parents, and ScreenRect
 * multiplies the result by the canvas's scale factor. Hit testing starts in RaycastAll, which
 * orders the overlay canvases and lets each raycaster walk its own hierarchy against those screen
 * rectangles. Results come out topmost first, both between canvases and within one.
 */
#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Toggle.h"

namespace pelvora {

float Canvas::ScaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1;
  float w = static_cast<float>(engine().screenWidth()) / std::max(referenceResolution.x, 1.0f);
  float h = static_cast<float>(engine().screenHeight()) / std::max(referenceResolution.y, 1.0f);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blends the two ratios as powers of two, so opposite deviations cancel: ratios 2 and 0.5 at an
  // even match give 1, where a plain average would give 1.25.
  return std::pow(2.0f, std::log2(w) * (1 - m) + std::log2(h) * m);
}

Vec2 Canvas::CanvasSize() const {
  float s = ScaleFactor();
  return {static_cast<float>(engine().screenWidth()) / s, static_cast<float>(engine().screenHeight()) / s};
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

Rect RectTransform::CanvasRect() const {
  Rect parentRect;
  GameObject* p = gameObject().parent();
  RectTransform* pr = p ? p->GetComponent<RectTransform>() : nullptr;
  // A canvas's own rectangle is the full canvas, whatever its anchors say. An object without a
  // RectTransform parent is laid out against the canvas size, or against its own sizeDelta when
  // there is no canvas.
  if (GetComponent<Canvas>() || !pr) {
    Canvas* c = canvas();
    Vec2 size = c ? c->CanvasSize() : Vec2{sizeDelta.x, sizeDelta.y};
    if (GetComponent<Canvas>()) return {0, 0, size.x, size.y};
    parentRect = {0, 0, size.x, size.y};
  } else {
    parentRect = pr->CanvasRect();
  }
  float minX = parentRect.x + parentRect.width * anchorMin.x;
  float maxX = parentRect.x + parentRect.width * anchorMax.x;
  float minY = parentRect.y + parentRect.height * anchorMin.y;
  float maxY = parentRect.y + parentRect.height * anchorMax.y;
  // sizeDelta is added to the span between the anchors. Equal anchors make it the size itself;
  // anchors 0 and 1 in a parent 400 wide with sizeDelta -20 give 380, and a centred pivot then
  // puts the left edge at 200 - 190 = 10.
  float w = (maxX - minX) + sizeDelta.x;
  float h = (maxY - minY) + sizeDelta.y;
  // The anchor reference point is the pivot-weighted point between the anchors.
  float refX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float refY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {refX - w * pivot.x, refY - h * pivot.y, w, h};
}

Rect RectTransform::ScreenRect() const {
  Rect r = CanvasRect();
  Canvas* c = canvas();
  float s = c ? c->ScaleFactor() : 1;
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return;
  // The copy keeps the loop valid if a listener changes onClick_.
  auto listeners = onClick_;
  for (auto& l : listeners) l();
}

void Toggle::SetIsOn(bool on, bool notify) {
  if (isOn_ == on) return;
  isOn_ = on;
  if (!notify) return;
  auto listeners = onValueChanged_;
  for (auto& l : listeners) l(on);
}

void Scrollbar::SetValue(float v, bool notify) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (value_ == v) return;
  value_ = v;
  if (!notify) return;
  auto listeners = onValueChanged_;
  for (auto& l : listeners) l(v);
}

namespace {

// Depth-first in drawing order: later entries draw over earlier ones.
void Collect(GameObject* o, Vec2 p, std::vector<GameObject*>& drawOrderHits) {
  // An inactive object ends the walk for its whole subtree. One that merely fails the test below
  // still has its children tested, since they may reach outside its rectangle.
  if (!o->activeInHierarchy()) return;
  auto* g = o->GetComponent<Graphic>();
  auto* rt = o->GetComponent<RectTransform>();
  if (g && rt && g->enabled() && g->raycastTarget && g->color.a > 0 && rt->ScreenRect().Contains(p)) {
    drawOrderHits.push_back(o);
  }
  for (size_t i = 0; i < o->childCount(); ++i) {
    // A nested canvas is tested on its own.
    if (o->child(i)->GetComponent<Canvas>()) continue;
    Collect(o->child(i), p, drawOrderHits);
  }
}

}  // namespace

void GraphicRaycaster::Raycast(Vec2 p, std::vector<GameObject*>& hits) const {
  if (!IsActiveAndEnabled()) return;
  std::vector<GameObject*> drawn;
  Collect(&gameObject(), p, drawn);
  // Reversed so the last drawn comes first, and appended so RaycastAll can gather several canvases
  // in one list.
  hits.insert(hits.end(), drawn.rbegin(), drawn.rend());
}

std::vector<GameObject*> UIHitTest::RaycastAll(Vec2 p) {
  std::vector<GameObject*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  auto raycasters = e->FindObjectsOfType<GraphicRaycaster>();
  std::vector<std::pair<int, GraphicRaycaster*>> ordered;
  for (auto* r : raycasters) {
    auto* c = r->GetComponent<Canvas>();
    if (!c || c->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) continue;
    ordered.emplace_back(c->sortingOrder, r);
  }
  // Higher sortingOrder goes first; the stable sort keeps canvases of equal order as they were
  // found.
  std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [order, r] : ordered) r->Raycast(p, out);
  return out;
}

}  // namespace pelvora
