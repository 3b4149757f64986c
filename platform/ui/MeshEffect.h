#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// One corner of a drawn user-interface triangle. `position` is in the element's own units
// (origin at its pivot), `uv` in the picture (0,0 lower left), `color` multiplies the picture.
struct UIVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

// An effect on the triangles of the graphic on the same object, applied every time it is drawn
// while the effect is enabled (a colour gradient, for example). A text label's triangles cover
// its whole block of lines.
class MeshEffect : public Component {
 public:
  // `triangles` holds three vertices per triangle.
  virtual void ModifyMesh(std::vector<UIVertex>& triangles) = 0;
};

}  // namespace pelvora
