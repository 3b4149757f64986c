#pragma once

#include <optional>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/Affine2D.h"

namespace pelvora {

class Canvas;
class GameObject;

// Where an element sits: its rectangle in its own units (origin at its pivot), and the maps from
// those units to canvas units (origin at the lower left of the root canvas) and to screen pixels
// (origin at the lower left, y up). `visible` is false for a world canvas no camera shows.
struct UILayout {
  Rect rect;
  Affine2D toCanvas;
  Affine2D toScreen;
  bool visible = true;
};

// Placement of a user-interface element inside its parent's rectangle, in canvas units.
// Anchors are fractions of the parent's rectangle; with equal anchors the element has
// `sizeDelta` as its size and `anchoredPosition` as the offset of its pivot from the anchor.
// The object's transform adds its local position to `anchoredPosition` and scales and rotates
// the element about its pivot, children included.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  // The element's layout, computed up through its parents.
  UILayout Layout() const;
  // The element's layout inside a parent's layout.
  UILayout ChildLayout(const UILayout& parent) const;

  // Rectangle in the element's own units, relative to its pivot.
  Rect rect() const { return Layout().rect; }
  // Bounding rectangle in the canvas's units (origin lower left of the canvas).
  Rect CanvasRect() const;
  // Bounding rectangle in screen pixels.
  Rect ScreenRect() const;
  // The screen point of the pivot (a target for things flying to an element).
  Vec2 ScreenPosition() const;
  // Whether a screen point lies inside the (possibly rotated) rectangle.
  bool ContainsScreenPoint(Vec2 screen) const;
  // A screen point in the element's own units; nothing when the element is squashed flat.
  std::optional<Vec2> ScreenToLocal(Vec2 screen) const;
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

  // The layout of any object under a canvas: objects without a rectangle pass their parent's
  // layout on; outside every canvas the parent is the screen, one unit per pixel.
  static UILayout LayoutOf(const GameObject& object);
};

}  // namespace pelvora
