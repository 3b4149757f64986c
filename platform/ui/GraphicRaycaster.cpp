/*
 * Finds the interface elements under a screen point by walking each layer's hierarchy and deriving
 * layouts on the way down. Collect gathers hits in drawing order, and Raycast appends them
 * reversed. RaycastAll does this for the layers of each render mode, overlay first.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace pelvora {
namespace {

// Depth-first in drawing order: later entries draw over earlier ones.
void Collect(GameObject& o, const UILayout& layout, Vec2 p, std::vector<GameObject*>& drawOrderHits) {
  // What a mask clips away cannot be tapped either.
  if (auto* m = o.GetComponent<RectMask>(); m && m->enabled() && o.GetComponent<RectTransform>() &&
                                             !BoundsOf(layout.toScreen, layout.rect).Contains(p)) {
    // This drops the whole subtree, not just the masked object.
    return;
  }
  auto* g = o.GetComponent<Graphic>();
  if (g && g->enabled() && g->raycastTarget && g->color.a > 0 && o.GetComponent<RectTransform>()) {
    // Mapping the point into the element's own units keeps the test exact for rotated elements. A
    // layout without an inverse cannot be hit.
    auto inv = layout.toScreen.Inverse();
    if (inv && layout.rect.Contains(inv->Apply(p)) && g->IsRaycastLocationValid(p)) {
      drawOrderHits.push_back(&o);
    }
  }
  // Children are visited even when this object was missed, since they may reach outside its
  // rectangle.
  for (size_t i = 0; i < o.childCount(); ++i) {
    GameObject& ch = *o.child(i);
    if (!ch.activeInHierarchy() || ch.IsDestroyed()) continue;
    // A nested layer is tested on its own.
    if (auto* c = ch.GetComponent<Canvas>(); c && c->enabled() && c->isLayer()) continue;
    auto* rt = ch.GetComponent<RectTransform>();
    Collect(ch, rt ? rt->ChildLayout(layout) : layout, p, drawOrderHits);
  }
}

}  // namespace

void GraphicRaycaster::Raycast(Vec2 p, std::vector<GameObject*>& hits) const {
  if (!IsActiveAndEnabled()) return;
  UILayout layout = RectTransform::LayoutOf(gameObject());
  if (!layout.visible) return;
  std::vector<GameObject*> drawn;
  Collect(gameObject(), layout, p, drawn);
  // If A has the children B and C, the walk yields A, B, C and the caller gets C, B, A.
  hits.insert(hits.end(), drawn.rbegin(), drawn.rend());
}

std::vector<GameObject*> UIHitTest::RaycastAll(Vec2 p) {
  std::vector<GameObject*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  for (auto mode : {Canvas::RenderMode::ScreenSpaceOverlay, Canvas::RenderMode::WorldSpace}) {
    auto layers = Canvas::Layers(*e, mode);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      if (auto* r = (*it)->GetComponent<GraphicRaycaster>()) r->Raycast(p, out);
    }
  }
  return out;
}

}  // namespace pelvora
