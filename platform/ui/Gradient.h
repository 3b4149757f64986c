#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/ui/MeshEffect.h"

namespace pelvora {

// A vertical colour gradient over a text or image: each corner gets the colour between
// `bottomColor` (at the lowest corner) and `topColor` (at the highest), replacing its colour.
// A colour tween on the same object sets the top colour, an alpha tween the alpha of both
// ends, so a tweened title keeps its gradient. A flat element (every corner at one height)
// takes the top colour.
class Gradient : public MeshEffect {
 public:
  Color topColor = Color::White();
  Color bottomColor = Color::Black();

  void ModifyMesh(std::vector<UIVertex>& triangles) override;
  // The two ends after the tweens on the object have had their say.
  Color EffectiveTop() const;
  Color EffectiveBottom() const;
};

}  // namespace pelvora
