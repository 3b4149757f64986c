#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

// A busy frame: 300 sprites over the world, 30 labels in the world and 20 on two canvases, a
// heads-up display with bars, a radial timer and buttons, and a panel over it.
struct BusyScene {
  Engine engine;
  std::vector<Text*> counters;

  static EngineServices Services(int w, int h) {
    EngineServices s;
    s.screenWidth = w;
    s.screenHeight = h;
    return s;
  }

  RectTransform* Element(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* o = engine.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }

  Text* Label(GameObject* parent, const std::string& text, float size) {
    auto* t = parent->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = {0.15f, 0.1f, 0.1f, 1};
    return t;
  }

  GameObject* Canvas_(const char* name, int order) {
    GameObject* c = engine.CreateObject(name);
    c->AddComponent<Canvas>()->sortingOrder = order;
    c->AddComponent<RectTransform>();
    c->AddComponent<GraphicRaycaster>();
    return c;
  }

  BusyScene(int w, int h) : engine(Services(w, h)) {
    GameObject* cam = engine.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->orthographicSize = 8;
    const char* pictures[] = {"test/square", "test/circle", "test/star", "test/arrow", "test/panel", "test/ring"};
    for (int i = 0; i < 300; ++i) {
      GameObject* o = engine.CreateObject("sprite");
      o->transform().SetLocalPosition({-13.0f + (i % 25) * 1.1f, -7.0f + (i / 25) * 1.2f, 0});
      if (i % 7 == 0) o->transform().SetLocalRotationZ(static_cast<float>(i * 13 % 360));
      auto* r = o->AddComponent<SpriteRenderer>();
      r->sprite = pictures[i % 6];
      r->size = {0.8f + (i % 3) * 0.3f, 0.8f + (i % 3) * 0.3f};
      r->sortingOrder = i % 5;
      r->flipX = i % 4 == 0;
    }
    for (int i = 0; i < 30; ++i) {
      GameObject* o = engine.CreateObject("worldLabel");
      o->transform().SetLocalPosition({-12.0f + (i % 10) * 2.6f, -5.0f + (i / 10) * 4.0f, 0});
      Text* t = Label(o, i % 2 ? "升级" : std::to_string(1000 + i * 37) + "K", 0.45f);
      if (i < 5) counters.push_back(t);
    }
    GameObject* hud = Canvas_("hud", 10);
    for (int i = 0; i < 6; ++i) {
      RectTransform* b = Element(hud, "button", {1, 0}, {-90.0f - i * 150, 70}, {130, 80});
      b->gameObject().AddComponent<Image>()->sprite = "test/panel";
      b->gameObject().AddComponent<Button>()->interactable = i != 3;
      Label(&Element(&b->gameObject(), "text", {0.5f, 0.5f}, {0, 0}, {120, 40})->gameObject(), "Button " + std::to_string(i), 24);
    }
    RectTransform* bar = Element(hud, "exp", {0, 1}, {260, -40}, {400, 30});
    auto* fill = bar->gameObject().AddComponent<Image>();
    fill->type = Image::Type::Filled;
    fill->fillAmount = 0.6f;
    fill->color = {0.3f, 0.8f, 0.3f, 1};
    RectTransform* timer = Element(hud, "timer", {1, 1}, {-80, -80}, {100, 100});
    auto* radial = timer->gameObject().AddComponent<Image>();
    radial->sprite = "test/ring";
    radial->type = Image::Type::Filled;
    radial->fillMethod = Image::FillMethod::Radial360;
    radial->fillAmount = 0.7f;
    for (int i = 0; i < 8; ++i) {
      Text* t = Label(&Element(hud, "hudLabel", {0, 1}, {120.0f + i * 140, -90}, {130, 40})->gameObject(),
                      "金钱 " + std::to_string(i * 1234), 26);
      if (i < 3) counters.push_back(t);
    }
    GameObject* panelCanvas = Canvas_("panel", 20);
    RectTransform* panel = Element(panelCanvas, "panel", {0.5f, 0.5f}, {0, 0}, {700, 420});
    panel->gameObject().AddComponent<Image>()->sprite = "test/panel";
    for (int i = 0; i < 6; ++i) {
      RectTransform* row = Element(&panel->gameObject(), "row", {0.5f, 1}, {0, -60.0f - i * 60}, {640, 50});
      row->gameObject().AddComponent<Image>()->color = {0.9f, 0.9f, 0.95f, 1};
      Label(&Element(&row->gameObject(), "rowText", {0.5f, 0.5f}, {-80, 0}, {420, 40})->gameObject(),
            "号柜台 升级后 制作一支需要 " + std::to_string(i + 1) + " 秒", 22);
      Label(&Element(&row->gameObject(), "rowValue", {1, 0.5f}, {-60, 0}, {100, 40})->gameObject(), "x" + std::to_string(i), 22);
    }
  }

  // What changes between frames: a few counters, the fills.
  void Animate(int frame) {
    for (size_t i = 0; i < counters.size(); ++i) counters[i]->text = std::to_string(frame * 7 + static_cast<int>(i)) + "/s";
  }
};

void BM_Frame(benchmark::State& state, bool changingText) {
  LogCapture quiet;
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BusyScene scene(w, h);
  WindowOptions o;
  o.width = w;
  o.height = h;
  o.offscreen = true;
  auto backend = SdlBackend::Create(o);
  if (!backend) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (int i = 0; i < 3; ++i) backend->Render(scene.engine);
  int frame = 0;
  size_t labels = 0;
  for (auto _ : state) {
    if (changingText) scene.Animate(++frame);
    backend->Render(scene.engine);
    labels += backend->lastFrame().labelsRendered;
  }
  state.counters["items"] = static_cast<double>(backend->lastFrame().items);
  state.counters["labels/frame"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kAvgIterations);
}

void BM_DrawList(benchmark::State& state) {
  BusyScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(DrawList::Build(scene.engine));
}

BENCHMARK_CAPTURE(BM_Frame, static, false)->Args({1280, 720})->Args({2436, 1125})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, changingText, true)->Args({1280, 720})->Args({2436, 1125})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawList)->Args({1280, 720})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelvora
