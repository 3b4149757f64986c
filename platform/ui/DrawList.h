#pragma once

#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ui/Affine2D.h"
#include "platform/ui/Image.h"

namespace pelvora {

class Engine;
class GameObject;
class MeshEffect;
class Text;

// One thing to draw this frame: a sprite, a user-interface image or a text label, with where it
// goes on the screen. A window backend draws the items in order; the list itself needs none.
struct DrawItem {
  enum class Kind { Sprite, Image, Text };
  Kind kind = Kind::Sprite;
  // The item's rectangle in its own units, and the map from those units to screen pixels (y up).
  Rect rect;
  Affine2D toScreen;
  Color color;
  // Picture name under resources/art; empty: a plain rectangle of `color`.
  std::string_view sprite;
  bool flipX = false, flipY = false;
  // Images.
  Image::Type type = Image::Type::Simple;
  Image::FillMethod fillMethod = Image::FillMethod::Horizontal;
  float fillAmount = 1;
  bool fillReverse = false;
  bool preserveAspect = false;
  // Texts: the label and its font size in screen pixels.
  const Text* text = nullptr;
  float fontPixels = 0;
  // Inside a RectMask: only the part within `clip` (screen pixels, y up) shows.
  bool clipped = false;
  Rect clip;
  // Enabled effects on the item's triangles, in component order.
  std::vector<MeshEffect*> effects;
  // The object drawn, for tools and tests.
  const GameObject* source = nullptr;
};

// Everything a frame shows, in drawing order: world sprites by sorting layer, sorting order and
// creation order through the main camera; world texts; world-space canvases; then screen-space
// canvases by sorting order, each depth-first in hierarchy order (later siblings on top).
struct DrawList {
  Color background = Color::Black();
  bool hasCamera = false;
  std::vector<DrawItem> items;

  static DrawList Build(const Engine& engine);
};

}  // namespace pelvora
