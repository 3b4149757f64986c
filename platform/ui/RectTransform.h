#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

class Canvas;

// Placement of a user-interface element inside its parent's rectangle, in canvas units.
// Anchors are fractions of the parent's rectangle; with equal anchors the element has
// `sizeDelta` as its size and `anchoredPosition` as the offset of its pivot from the anchor.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  // Rectangle in the canvas's units (origin lower left of the canvas).
  Rect CanvasRect() const;
  // Rectangle in screen pixels.
  Rect ScreenRect() const;
  // The canvas this element belongs to (nearest up the hierarchy).
  Canvas* canvas() const;

  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Stretches the element over its whole parent.
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
};

}  // namespace pelvora
