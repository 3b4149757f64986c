#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/Affine2D.h"

namespace pelvora {

class Engine;
struct UILayout;

// A layer of user interface. A root canvas (no canvas above it) is a layer of its own; a canvas
// nested in another draws inline with its parent unless `overrideSorting` makes it a layer.
// Screen-space layers are drawn over the world by `sortingOrder` (equal orders: creation order)
// and scale from a reference resolution: the scale factor blends the width and height ratios
// logarithmically by `matchWidthOrHeight` (0 = width, 1 = height). World-space layers sit at
// their object's transform, `worldUnitsPerUnit` world units per canvas unit, seen by the main
// camera and drawn after the world's sprites and texts.
class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  float worldUnitsPerUnit = 0.01f;

  // Screen pixels per canvas unit of a screen-space canvas (nested canvases: their root's);
  // 1 for world-space canvases, whose pixel scale depends on the camera.
  float ScaleFactor() const;
  // Size of the root canvas in canvas units: the screen size divided by the scale factor for
  // screen space, the rectangle's sizeDelta for world space.
  Vec2 CanvasSize() const;

  // The outermost canvas above or at this one.
  const Canvas* rootCanvas() const;
  bool isRootCanvas() const { return rootCanvas() == this; }
  // Whether this canvas is drawn and hit-tested as a layer of its own.
  bool isLayer() const { return isRootCanvas() || overrideSorting; }
  // The render mode of the root canvas, which a nested canvas follows.
  RenderMode effectiveRenderMode() const { return rootCanvas()->renderMode; }

  // Layout of a root canvas: its full rectangle and the maps to canvas units and screen pixels.
  UILayout RootLayout() const;

  // The layers of one render mode in drawing order (the last drawn is the topmost).
  static std::vector<Canvas*> Layers(const Engine& engine, RenderMode mode);
};

}  // namespace pelvora
