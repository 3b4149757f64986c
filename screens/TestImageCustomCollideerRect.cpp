/*
 * Limits an image's taps to a circle, using the collider that Awake looks up.
 */
#include "screens/TestImageCustomCollideerRect.h"

#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace pelvora {

void TestImageCustomCollideerRect::Awake() { collider2d = GetComponent<CircleCollider2D>(); }

bool TestImageCustomCollideerRect::IsRaycastLocationValid(Vec2 screenPoint) const {
  const CircleCollider2D* circle = collider2d.Get();
  const RectTransform* rt = GetComponent<RectTransform>();
  if (!circle || !rt) return true;
  // Canvas units to pixels, as the element is drawn.
  const Canvas* canvas = rt->canvas();
  float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  Vec2 centre = rt->ScreenPosition() + circle->offset * scale;
  // With a scale of 2 and a radius of 50, taps up to 100 pixels from the centre count, the edge
  // included.
  return (screenPoint - centre).Length() <= circle->radius * scale;
}

}  // namespace pelvora
