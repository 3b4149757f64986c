#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"

namespace pelvora {

// The pictures a scene will draw, known from the designer data before the scene is built, so that
// they can be rasterised while an earlier scene (the loading screen) has time to spare: every
// picture under resources/art at its own size, and every "sprite" (with its "ready" and "sprites"
// variants) that a scene layout in resources/scenes gives a "size", at that size on a screen of
// the given height seen through the layout's "camera".
class PicturePlan {
 public:
  // A picture at a size (nothing: its own size), or, without a picture, a text size in pixels
  // (layout objects with a number "size") whose font is warmed.
  struct Item {
    std::string picture;
    Vec2 pixels;
  };
  static std::vector<Item> ForScreen(int screenHeight);
};

}  // namespace pelvora
