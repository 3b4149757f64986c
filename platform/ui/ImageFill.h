#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/ui/Image.h"

namespace pelvora {

// The part of a filled image that shows, as triangles (three corners each) in the unit square
// of the picture: (0,0) is its lower left, so positions double as picture coordinates.
class ImageFill {
 public:
  static std::vector<Vec2> Triangles(Image::FillMethod method, float amount, bool reverse);
  // The two triangles of the whole square.
  static std::vector<Vec2> FullQuad();
};

}  // namespace pelvora
