#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace pelvora {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A text label in UTF-8; "\n" breaks lines. Labels on canvases size in canvas units; labels in
// the world (no canvas up the hierarchy) size in world units and are placed at the object.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 28;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool bold = false;
  // Outline for labels over busy backgrounds; alpha 0 means none.
  Color outline = Color::Clear();
  Text() { raycastTarget = false; }
};

}  // namespace pelvora
