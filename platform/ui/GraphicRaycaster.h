#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

class GameObject;

// Hit test of one canvas: every active raycast-target graphic under a screen point. On a layer
// canvas it covers the whole layer, canvases drawn inline with it included.
class GraphicRaycaster : public Component {
 public:
  // Appends the hit objects, topmost first (later siblings draw over earlier ones).
  void Raycast(Vec2 screenPoint, std::vector<GameObject*>& hits) const;
};

// Hit tests over all canvases: answers "is the pointer over the interface".
class UIHitTest {
 public:
  // Every element under the point across the layers that have a raycaster: screen-space layers
  // first, topmost first, then world-space layers seen by the main camera.
  static std::vector<GameObject*> RaycastAll(Vec2 screenPoint);
  static bool IsPointerOverUI(Vec2 screenPoint) { return !RaycastAll(screenPoint).empty(); }
};

}  // namespace pelvora
