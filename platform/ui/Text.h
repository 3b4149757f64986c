#pragma once

#include <string>
#include <utility>

#include "platform/ui/Graphic.h"

namespace pelvora {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// The anchors by the names layouts give them.
inline constexpr std::pair<const char*, TextAnchor> kTextAnchorNames[] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

// A text label in UTF-8; "\n" breaks lines. Labels on canvases size in canvas units and lay out
// in their rectangle. Labels in the world (no canvas up the hierarchy) size in world units and
// are placed at the object: in the rectangle of a RectTransform on it (sizeDelta in world units)
// or, without one, aligned around the object's position without wrapping. Lines that do not fit
// the height overflow it.
class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 28;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  // Wraps lines at the rectangle's width (words; Chinese between any two characters).
  bool wrap = true;
  bool bold = false;
  // Distance between baselines as a multiple of the font's line height.
  float lineSpacing = 1;
  // Outline for labels over busy backgrounds; alpha 0 means none.
  Color outline = Color::Clear();
  // Outline thickness as a share of the font size.
  float outlineWidth = 0.08f;
  // Drop shadow behind the letters (and their outline); alpha 0 means none.
  Color shadow = Color::Clear();
  // Shadow offset as shares of the font size, y up: (0.06, -0.06) falls to the lower right.
  Vec2 shadowOffset{0.06f, -0.06f};
  Text() { raycastTarget = false; }
};

}  // namespace pelvora
