/*
 * Works out where an element lies by recursing up to the root canvas, or to the screen when there
 * is none, and applying each parent's layout on the way back down. Nothing is cached, so every
 * query reflects the current fields and transforms but costs a walk up the hierarchy.
 */
#include "platform/ui/RectTransform.h"

#include "platform/Engine.h"
#include "platform/ui/Canvas.h"

namespace pelvora {

UILayout RectTransform::LayoutOf(const GameObject& o) {
  // Only a root canvas ends the recursion; a nested canvas is placed like any other element.
  if (auto* c = o.GetComponent<Canvas>(); c && c->isRootCanvas()) return c->RootLayout();
  UILayout parent;
  if (o.parent()) {
    parent = LayoutOf(*o.parent());
  } else {
    Engine& e = o.engine();
    parent.rect = {0, 0, static_cast<float>(e.screenWidth()), static_cast<float>(e.screenHeight())};
  }
  if (auto* rt = o.GetComponent<RectTransform>()) return rt->ChildLayout(parent);
  return parent;
}

UILayout RectTransform::Layout() const { return LayoutOf(gameObject()); }

UILayout RectTransform::ChildLayout(const UILayout& parent) const {
  const Rect& pr = parent.rect;
  float minX = pr.x + pr.width * anchorMin.x, maxX = pr.x + pr.width * anchorMax.x;
  float minY = pr.y + pr.height * anchorMin.y, maxY = pr.y + pr.height * anchorMax.y;
  // In a parent 400 wide with anchors 0 and 1, a sizeDelta.x of -20 gives a width of 380. With a
  // centred pivot and no offsets the pivot lands at 200, so 10 units stay free on each side.
  float w = (maxX - minX) + sizeDelta.x;
  float h = (maxY - minY) + sizeDelta.y;
  const Transform& t = transform();
  Vec3 lp = t.localPosition();
  // The anchor reference point is the pivot-weighted point between the anchors.
  Vec2 pivotAt{minX + (maxX - minX) * pivot.x + anchoredPosition.x + lp.x,
               minY + (maxY - minY) * pivot.y + anchoredPosition.y + lp.y};
  // The order matters: points are scaled first, then rotated, then moved, so both scale and
  // rotation act about the pivot, which is the origin of the element's units.
  Affine2D local = Affine2D::Translate(pivotAt);
  if (t.localRotationZ() != 0) local = local * Affine2D::Rotate(t.localRotationZ());
  Vec3 s = t.localScale();
  local = local * Affine2D::Scale({t.turnedY() ? -s.x : s.x, s.y});
  UILayout l;
  l.rect = {-w * pivot.x, -h * pivot.y, w, h};
  l.toCanvas = parent.toCanvas * local;
  l.toScreen = parent.toScreen * local;
  l.visible = parent.visible;
  return l;
}

Rect RectTransform::CanvasRect() const {
  UILayout l = Layout();
  return BoundsOf(l.toCanvas, l.rect);
}

Rect RectTransform::ScreenRect() const {
  UILayout l = Layout();
  return BoundsOf(l.toScreen, l.rect);
}

Vec2 RectTransform::ScreenPosition() const { return Layout().toScreen.Apply({0, 0}); }

std::optional<Vec2> RectTransform::ScreenToLocal(Vec2 screen) const {
  auto inv = Layout().toScreen.Inverse();
  if (!inv) return std::nullopt;
  return inv->Apply(screen);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  UILayout l = Layout();
  auto inv = l.toScreen.Inverse();
  return l.visible && inv && l.rect.Contains(inv->Apply(screen));
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

}  // namespace pelvora
