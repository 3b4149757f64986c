/*
 * Times drawing one busy scene in two ways: through the game's SdlBackend, and as a prepared list
 * of plain SDL calls. BusyScene fills an engine with sprites, labels and canvases. BM_Frame first
 * renders it untimed to warm the backend, then builds a RawSdlFrame from the scene's draw list and
 * times both drawings back to back in each iteration. The raw side keeps the labels it was built
 * with, even when the scene's text changes. BM_DrawList times only the building of the draw list.
 */
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SpriteCache.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/ImageFill.h"
#include "platform/ui/TextLayout.h"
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
  // Labels that Animate rewrites, five in the world and three on the heads-up display. The
  // pointers are borrowed: the components belong to objects in the engine.
  std::vector<Text*> counters;

  static EngineServices Services(int w, int h) {
    EngineServices s;
    s.screenWidth = w;
    s.screenHeight = h;
    return s;
  }

  // Both anchors are the same point, so the element does not stretch with its parent: pos is an
  // offset from that point and size is the full size.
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
    // A grid of 25 columns and 12 rows: i = 26 lands in column 1, row 1, at (-11.9, -5.8).
    for (int i = 0; i < 300; ++i) {
      GameObject* o = engine.CreateObject("sprite");
      o->transform().SetLocalPosition({-13.0f + (i % 25) * 1.1f, -7.0f + (i / 25) * 1.2f, 0});
      // Turned sprites are spread over many angles: i = 7 gives 91 degrees, and i = 28 gives 364 %
      // 360 = 4.
      if (i % 7 == 0) o->transform().SetLocalRotationZ(static_cast<float>(i * 13 % 360));
      auto* r = o->AddComponent<SpriteRenderer>();
      // The remainders decide how many different looks there are. As 6 is a multiple of 3, each
      // picture has one size (the star is 1.4, for instance), and as a mirrored sprite needs an
      // even i, only the square, the star and the panel are mirrored.
      r->sprite = pictures[i % 6];
      r->size = {0.8f + (i % 3) * 0.3f, 0.8f + (i % 3) * 0.3f};
      r->sortingOrder = i % 5;
      r->flipX = i % 4 == 0;
    }
    for (int i = 0; i < 30; ++i) {
      GameObject* o = engine.CreateObject("worldLabel");
      o->transform().SetLocalPosition({-12.0f + (i % 10) * 2.6f, -5.0f + (i / 10) * 4.0f, 0});
      // Odd labels share one text and even ones each have their own, such as "1074K" for i = 2.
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
      // The rows hang from the panel's top edge, 60 apart; the last is at -360, inside the panel's
      // height of 420.
      RectTransform* row = Element(&panel->gameObject(), "row", {0.5f, 1}, {0, -60.0f - i * 60}, {640, 50});
      row->gameObject().AddComponent<Image>()->color = {0.9f, 0.9f, 0.95f, 1};
      Label(&Element(&row->gameObject(), "rowText", {0.5f, 0.5f}, {-80, 0}, {420, 40})->gameObject(),
            "号柜台 升级后 制作一支需要 " + std::to_string(i + 1) + " 秒", 22);
      Label(&Element(&row->gameObject(), "rowValue", {1, 0.5f}, {-60, 0}, {100, 40})->gameObject(), "x" + std::to_string(i), 22);
    }
  }

  // What changes between frames: a few counters, the fills.
  void Animate(int frame) {
    // The frame number moves each counter on by 7, so none keeps its text from one frame to the
    // next: frame 2 shows 14/s to 21/s over the eight counters.
    for (size_t i = 0; i < counters.size(); ++i) counters[i]->text = std::to_string(frame * 7 + static_cast<int>(i)) + "/s";
  }
};

// The same pictures drawn with plain SDL calls: every picture rasterised beforehand at exactly the
// size, mirroring and turn it is drawn with, every label rendered beforehand, and each drawn with
// one SDL_RenderCopy (plain rectangles filled, filled images as their triangles) on a software
// renderer of the same size. What the game's drawing is measured against.
class RawSdlFrame {
 public:
  // If the surface or renderer can't be made, the constructor leaves early and ok() returns false;
  // Draw must not be called then.
  RawSdlFrame(int w, int h, const DrawList& list) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) return;
    sprites_ = std::make_unique<SpriteCache>(renderer_);
    text_ = std::make_unique<TextRenderer>(renderer_, FontLocator::Find(""));
    // Must be set before the loop: Add converts positions with ToPixels, which reads it.
    height_ = h;
    background_ = list.background;
    for (const DrawItem& item : list.items) Add(item);
  }
  // The caches hold textures of this renderer, so they go before it. The surface goes last, as the
  // renderer draws into it.
  ~RawSdlFrame() {
    text_.reset();
    sprites_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return renderer_ != nullptr; }
  size_t commands() const { return commands_.size(); }

  void Draw() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(background_.r), Byte(background_.g), Byte(background_.b), 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Commands run in the order of the draw list, so later items paint over earlier ones.
    for (const Command& c : commands_) {
      if (c.texture) {
        // SDL keeps the colour and alpha on the texture, and several commands may share one, so
        // both are set again before each copy.
        SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.texture, c.color.a);
        SDL_RenderCopy(renderer_, c.texture, nullptr, &c.dst);
      } else if (!c.triangles.empty()) {
        // With no index list, SDL takes the vertices three at a time. No texture is passed, so the
        // vertex colours alone paint the triangles.
        SDL_RenderGeometry(renderer_, nullptr, c.triangles.data(), static_cast<int>(c.triangles.size()), nullptr, 0);
      } else {
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRect(renderer_, &c.dst);
      }
    }
    SDL_RenderPresent(renderer_);
  }

 private:
  // The fields that are set choose the drawing: a texture is copied to dst, else triangles are
  // drawn, else dst is filled with the colour. The texture is borrowed from the sprite or text
  // cache, which must outlive the command.
  struct Command {
    SDL_Texture* texture = nullptr;
    SDL_Rect dst{};
    SDL_Color color{};
    std::vector<SDL_Vertex> triangles;
  };
  // Clamping comes first, so 1.2 gives 255 and does not wrap around; 0.5 gives 128.
  static Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
  static SDL_Color Bytes(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }
  // Screen positions in the draw list run up from the bottom and SDL's run down from the top. With
  // a height of 720, y = 100 becomes 620.
  Affine2D ToPixels(const Affine2D& m) const { return Affine2D{1, 0, 0, -1, 0, static_cast<float>(height_)} * m; }

  // Turns one item into at most one command. Items that give no texture, or text too small to
  // draw, leave no command, so commands() can be lower than the number of items.
  void Add(const DrawItem& item) {
    Affine2D m = ToPixels(item.toScreen);
    Command c;
    c.color = Bytes(item.color);
    if (item.kind == DrawItem::Kind::Text) {
      LabelStyle style;
      style.pixels = std::max(1, static_cast<int>(std::lround(item.fontPixels)));
      if (style.pixels < 2 || !item.text) return;
      style.bold = item.text->bold;
      style.align = TextLayout::HorizontalOf(item.text->alignment);
      TextRenderer::Label label = text_->Get(item.text->text, style);
      if (!label.texture) return;
      Vec2 axis = item.toScreen.AxisScale();
      // The label is measured in pixels but placed in the item's own units, hence the division: 90
      // pixels at 45 pixels per unit are 2 units. The copy below keeps the pixel size, so the
      // label is not rescaled.
      Vec2 size{static_cast<float>(label.width) / axis.x, static_cast<float>(label.height) / axis.y};
      Vec2 at = TextLayout::PlaceBlock(item.rect, size, item.text->alignment);
      // y still runs up in the item's units, so the block's top edge is at.y + size.y.
      Vec2 topLeft = m.Apply({at.x, at.y + size.y});
      c.texture = label.texture;
      c.dst = {static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)), label.width, label.height};
      commands_.push_back(c);
      return;
    }
    const Rect& r = item.rect;
    bool filled = item.kind == DrawItem::Kind::Image && item.type == Image::Type::Filled;
    if (filled) {
      for (Vec2 uv : ImageFill::Triangles(item.fillMethod, item.fillAmount, item.fillReverse)) {
        // uv runs from 0 to 1 across the rectangle: with x = 10 and width 40, u = 0.5 lands at 30
        // before the transform.
        Vec2 p = m.Apply({r.x + uv.x * r.width, r.y + uv.y * r.height});
        c.triangles.push_back({{p.x, p.y}, c.color, {uv.x, 1 - uv.y}});
      }
      commands_.push_back(std::move(c));
      return;
    }
    float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height;
    // These are the picture's own corners, not the rectangle's: mirroring in x puts its left edge
    // on x1. The mirroring thus reaches the cache through the quad alone.
    Vec2 tl = m.Apply({item.flipX ? x1 : x0, item.flipY ? y0 : y1});
    Vec2 tr = m.Apply({item.flipX ? x0 : x1, item.flipY ? y0 : y1});
    Vec2 bl = m.Apply({item.flipX ? x1 : x0, item.flipY ? y1 : y0});
    if (item.sprite.empty()) {
      // SDL_RenderFillRect takes only upright rectangles in whole pixels, so the item is filled as
      // its rounded bounds on the screen.
      Rect box = BoundsOf(m, r);
      c.dst = {static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)), static_cast<int>(std::lround(box.width)),
               static_cast<int>(std::lround(box.height))};
      commands_.push_back(c);
      return;
    }
    // The quad is the top left corner with the edges along the picture's top and left side.
    // Rasterising it here keeps that work out of the timed Draw.
    PictureQuad quad{tl, tr - tl, bl - tl};
    sprites_->Prepare(item.sprite, quad);
    SpriteCache::Placed placed = sprites_->Place(item.sprite, quad);
    if (!placed.texture) return;
    c.texture = placed.texture;
    c.dst = {placed.x, placed.y, placed.width, placed.height};
    commands_.push_back(c);
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SpriteCache> sprites_;
  std::unique_ptr<TextRenderer> text_;
  std::vector<Command> commands_;
  int height_ = 0;
  Color background_;
};

void BM_Frame(benchmark::State& state, bool changingText) {
  LogCapture quiet;
  // The scene, the window and the raw surface share this size, so both sides draw the same number
  // of pixels.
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
  // Until every look has its raster (a frame spends a few milliseconds making them).
  for (int i = 0; i < 200; ++i) {
    backend->Render(scene.engine);
    // At least four frames are drawn before this can stop. After 200 the run goes on even if the
    // last frame still rasterised something.
    if (i > 2 && backend->lastFrame().picturesRasterised == 0) break;
  }
  RawSdlFrame raw(w, h, DrawList::Build(scene.engine));
  if (!raw.ok()) {
    state.SkipWithError("no raw SDL renderer");
    return;
  }
  // One untimed drawing, so that the first timed one is not also the first use of the textures.
  raw.Draw();
  int frame = 0;
  size_t labels = 0;
  double ours = 0, plain = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    // Changed before t0, so the cost of making the strings stays out of ours_ms. The benchmark's
    // own time per iteration includes it, along with both drawings; the counters tell them apart.
    if (changingText) scene.Animate(++frame);
    auto t0 = Clock::now();
    backend->Render(scene.engine);
    auto t1 = Clock::now();
    raw.Draw();
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    labels += backend->lastFrame().labelsRendered;
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(backend->lastFrame().items);
  state.counters["labels/frame"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kAvgIterations);
  // The sums are in seconds: 0.6 s over 200 iterations is 3 ms per frame.
  state.counters["ours_ms"] = ours / n * 1000;
  state.counters["raw_sdl_ms"] = plain / n * 1000;
  // Measured in the same run, frame by frame: the game's drawing over raw SDL drawing the same.
  state.counters["vs_raw_sdl"] = plain > 0 ? ours / plain : 0;
}

// Needs no backend, as nothing is drawn: this is the share of a frame spent turning the scene into
// draw items.
void BM_DrawList(benchmark::State& state) {
  BusyScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(DrawList::Build(scene.engine));
}

// Each variant runs at two sizes; the larger has about three times the pixels, which shows how the
// cost grows with the area.
BENCHMARK_CAPTURE(BM_Frame, static, false)->Args({1280, 720})->Args({2436, 1125})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, changingText, true)->Args({1280, 720})->Args({2436, 1125})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawList)->Args({1280, 720})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelvora
