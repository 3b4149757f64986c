/*
 * Works out how canvas units map to screen pixels and which canvases are drawn as layers. A nested
 * canvas takes its scale and size from the outermost one above it, and RootLayout turns both into
 * a rectangle and its maps.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/RectTransform.h"

namespace pelvora {

// The walk goes on past the first canvas it meets, so the last match is the outermost; a disabled
// canvas counts too.
const Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (const GameObject* o = gameObject().parent(); o; o = o->parent()) {
    if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
  }
  return root;
}

float Canvas::ScaleFactor() const {
  const Canvas* root = rootCanvas();
  if (root != this) return root->ScaleFactor();
  if (renderMode == RenderMode::WorldSpace) return 1;
  float w = static_cast<float>(engine().screenWidth()) / std::max(referenceResolution.x, 1.0f);
  float h = static_cast<float>(engine().screenHeight()) / std::max(referenceResolution.y, 1.0f);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Averaging logarithms makes opposite ratios cancel: at an even match, w = 2 and h = 0.5 give 1,
  // where a plain average would give 1.25.
  return std::pow(2.0f, std::log2(w) * (1 - m) + std::log2(h) * m);
}

Vec2 Canvas::CanvasSize() const {
  const Canvas* root = rootCanvas();
  if (root != this) return root->CanvasSize();
  if (renderMode == RenderMode::WorldSpace) {
    auto* rt = GetComponent<RectTransform>();
    return rt ? rt->sizeDelta : Vec2{100, 100};
  }
  float s = ScaleFactor();
  return {static_cast<float>(engine().screenWidth()) / s, static_cast<float>(engine().screenHeight()) / s};
}

UILayout Canvas::RootLayout() const {
  auto* rt = GetComponent<RectTransform>();
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  Vec2 size = CanvasSize();
  UILayout l;
  l.rect = {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
  // The rectangle is relative to the pivot; this moves its lower corner to the origin. A centred
  // 1280 wide canvas starts at -640 and is shifted by 640.
  l.toCanvas = Affine2D::Translate({-l.rect.x, -l.rect.y});
  if (renderMode == RenderMode::ScreenSpaceOverlay) {
    float s = ScaleFactor();
    l.toScreen = Affine2D::Scale({s, s}) * l.toCanvas;
    return l;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    l.visible = false;
    return l;
  }
  // Read from right to left: canvas units to the object's own units, to the world, to the screen.
  l.toScreen = cam->WorldToScreenMatrix() * WorldMatrixOf(transform()) *
               Affine2D::Scale({worldUnitsPerUnit, worldUnitsPerUnit});
  return l;
}

std::vector<Canvas*> Canvas::Layers(const Engine& engine, RenderMode mode) {
  std::vector<Canvas*> layers;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>()) {
    if (c->enabled() && c->isLayer() && c->effectiveRenderMode() == mode) layers.push_back(c);
  }
  std::stable_sort(layers.begin(), layers.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->InstanceId() < b->InstanceId();
  });
  return layers;
}

}  // namespace pelvora
