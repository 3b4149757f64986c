#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace pelvora {

// A layer of user interface drawn over the world. Screen-space canvases scale from a reference
// resolution: the scale factor blends the width and height ratios (logarithmically) by
// `matchWidthOrHeight` (0 = width, 1 = height).
class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  // World-space canvases: world units per canvas unit.
  float worldUnitsPerUnit = 0.01f;

  float ScaleFactor() const;
  // Size in canvas units: the screen size divided by the scale factor.
  Vec2 CanvasSize() const;
};

}  // namespace pelvora
