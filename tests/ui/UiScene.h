/*
 * Builds small scenes for UI tests on an engine whose screen size is fixed at construction.
 * Services supplies that size before the engine exists; the Make helpers then add objects to the
 * engine. A test usually makes a canvas, hangs elements under it or under each other, and steps
 * the engine to let them update.
 */
#pragma once

#include <string>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelvora::test {

// A headless engine with helpers to build canvases and elements.
struct UiScene {
  Engine engine;

  explicit UiScene(int width = 1280, int height = 720) : engine(Services(width, height)) {}

  static EngineServices Services(int w, int h) {
    EngineServices s;
    s.screenWidth = w;
    s.screenHeight = h;
    return s;
  }

  Camera* MakeCamera(Vec2 position = {0, 0}, float size = 5) {
    GameObject* o = engine.CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetLocalPosition({position.x, position.y, -10});
    auto* c = o->AddComponent<Camera>();
    c->orthographicSize = size;
    return c;
  }

  // At the default reference and screen size one canvas unit is one pixel, so tests can use screen
  // coordinates directly.
  Canvas* MakeCanvas(const std::string& name, int order = 0, Vec2 reference = {1280, 720}, float match = 0.5f,
                     GameObject* parent = nullptr) {
    GameObject* o = engine.CreateObject(name, parent);
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    c->referenceResolution = reference;
    c->matchWidthOrHeight = match;
    o->AddComponent<RectTransform>();
    o->AddComponent<GraphicRaycaster>();
    return c;
  }

  // An element with an image, anchored at one point of its parent.
  GameObject* MakeElement(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                          Vec2 pivot = {0.5f, 0.5f}, bool image = true) {
    GameObject* o = engine.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    // With both anchors on the same point, sizeDelta is the element's full size whatever the
    // parent measures, and anchoredPosition is the offset from that point to the pivot.
    rt->SetAnchors(anchor, anchor);
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    if (image) o->AddComponent<Image>();
    return o;
  }

  void Frame() { engine.Step(1.0 / 60); }
};

}  // namespace pelvora::test
