#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// A picture drawn in the world at the object's position. The backend draws renderers by
// sortingLayer, then sortingOrder, then creation order.
class SpriteRenderer : public Component {
 public:
  // Picture resource name under resources/art without extension, e.g. "props/lamp".
  std::string sprite;
  Color color;
  // World size of the picture at scale 1.
  Vec2 size{1, 1};
  // 0..1 within the picture; (0.5, 0.5) is the centre.
  Vec2 pivot{0.5f, 0.5f};
  int sortingLayer = 0;
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
};

}  // namespace pelvora
