/*
 * Checks masks, gradients, outlines and shadows by looking at the pixels they produce. A test
 * builds elements on a canvas as large as the screen, then constructs a Frame, which renders the
 * engine offscreen, saves a PNG and loads it back. Single points are read with At, while Where
 * gives the number and mean position of pixels of one colour, so the tests need no exact letter
 * shapes. A Frame is a snapshot: later changes to the scene need a new one.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

constexpr int kW = 640, kH = 360;

struct Pixel {
  int r, g, b;
};

// A frame drawn offscreen and read back, y up from the bottom like screen points.
struct Frame {
  // Stays null when the backend, the save or the load fails. At and Where read through it
  // unchecked, so a test asserts it first.
  SDL_Surface* s = nullptr;
  explicit Frame(Engine& engine) {
    auto backend = SdlBackend::Create(Options());
    if (!backend) return;
    // The process id keeps test programs running side by side out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("pelvora-effects-" + std::to_string(getpid()));
    std::string path = (dir / "frame.png").string();
    if (backend->SavePng(engine, path)) {
      SDL_Surface* raw = IMG_Load(path.c_str());
      // One known 32-bit layout, red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, lets
      // At decode a pixel with fixed shifts.
      if (raw) s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
    std::filesystem::remove_all(dir);
  }
  ~Frame() { SDL_FreeSurface(s); }
  static WindowOptions Options() {
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.offscreen = true;
    o.audio = false;
    return o;
  }
  Pixel At(int x, int y) const {
    // Surface rows run from the top, so y is flipped: in a frame 360 high, y = 0 reads row 359.
    // The pitch is in bytes and may include padding, hence a quarter of it, not the width, steps
    // one row.
    Uint32 p = static_cast<Uint32*>(s->pixels)[(s->h - 1 - y) * (s->pitch / 4) + x];
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
  }
  // Count and mean position of the pixels that pass `test`.
  struct Spread {
    int count = 0;
    double x = 0, y = 0;
  };
  Spread Where(const std::function<bool(Pixel)>& test) const {
    Spread out;
    for (int y = 0; y < s->h; ++y) {
      for (int x = 0; x < s->w; ++x) {
        if (!test(At(x, y))) continue;
        ++out.count;
        out.x += x;
        out.y += y;
      }
    }
    // With no match the mean stays at 0, 0 instead of dividing by zero.
    if (out.count) {
      out.x /= out.count;
      out.y /= out.count;
    }
    return out;
  }
};

// The gaps between the limits leave blended pixels out: halfway between red and blue, (128, 0,
// 128) counts as neither.
bool Red(Pixel p) { return p.r > 150 && p.g < 90 && p.b < 90; }
bool Blue(Pixel p) { return p.b > 150 && p.r < 90 && p.g < 90; }
bool Green(Pixel p) { return p.g > 150 && p.r < 90 && p.b < 90; }
bool White(Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

struct EffectsScene : ::testing::Test {
  Engine engine{Services()};
  // Initialised after the engine, which has to exist before it can create objects.
  GameObject* canvas = engine.CreateObject("canvas");

  static EngineServices Services() {
    EngineServices s;
    s.screenWidth = kW;
    s.screenHeight = kH;
    return s;
  }
  EffectsScene() {
    // The reference equals the screen size, so one canvas unit is one pixel and the tests can mix
    // the two.
    canvas->AddComponent<Canvas>()->referenceResolution = {kW, kH};
    canvas->AddComponent<RectTransform>();
  }
  GameObject* Element(GameObject* parent, const std::string& name, Vec2 at, Vec2 size) {
    GameObject* o = engine.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    return o;
  }
  Text* Label(Vec2 at, const std::string& text) {
    GameObject* o = Element(canvas, "label", at, {600, 120});
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = 90;
    t->bold = true;
    return t;
  }
};

TEST_F(EffectsScene, AMaskShowsOnlyWhatLiesInsideIt) {
  GameObject* view = Element(canvas, "view", {0, 0}, {200, 100});
  view->AddComponent<RectMask>();
  // Larger than the view on all sides. The view reaches 100 pixels left and right of the screen's
  // centre and 50 up and down; this picture would reach 200 and 150.
  GameObject* big = Element(view, "big", {0, 0}, {400, 300});
  big->AddComponent<Image>()->color = {1, 0, 0, 1};
  Text* t = Element(view, "text", {150, 0}, {300, 100})->AddComponent<Text>();
  t->text = "HHHHHHHH";
  t->fontSize = 60;
  Frame f(engine);
  ASSERT_TRUE(f.s);
  int cx = kW / 2, cy = kH / 2;
  EXPECT_TRUE(Red(f.At(cx, cy)));
  EXPECT_TRUE(Red(f.At(cx - 95, cy + 45)));
  // All four points lie within the unmasked picture but outside the view, so black there means the
  // mask cut it.
  for (Pixel p : {f.At(cx - 110, cy), f.At(cx, cy + 60), f.At(cx + 150, cy - 60), f.At(cx + 180, cy)}) {
    EXPECT_EQ(p.r + p.g + p.b, 0);
  }
  // The letters run out of the view on the right and are cut at its edge.
  auto white = f.Where(White);
  EXPECT_GT(white.count, 50);
  // The view's right edge is at cx + 100; the scan starts one pixel beyond it.
  for (int y = 0; y < kH; ++y) {
    for (int x = cx + 101; x < kW; ++x) ASSERT_FALSE(White(f.At(x, y))) << x << "," << y;
  }
}

TEST_F(EffectsScene, AGradientColoursTheLettersTopToBottomAndLeavesTheOutlineItsColour) {
  Text* t = Label({0, 0}, "HHH");
  t->color = Color::White();
  t->outline = {0, 1, 0, 1};
  t->outlineWidth = 0.1f;
  auto* g = t->gameObject().AddComponent<Gradient>();
  g->topColor = {1, 0, 0, 1};
  g->bottomColor = {0, 0, 1, 1};
  Frame f(engine);
  ASSERT_TRUE(f.s);
  auto red = f.Where(Red), blue = f.Where(Blue), green = f.Where(Green);
  EXPECT_GT(red.count, 100);
  EXPECT_GT(blue.count, 100);
  // Screen points count upwards, so the red top has the larger mean y.
  EXPECT_GT(red.y, blue.y + 15);
  EXPECT_GT(green.count, 200);
  // The letters' own white must be gone entirely, not just tinted at the ends.
  EXPECT_EQ(f.Where(White).count, 0);
}

TEST_F(EffectsScene, AShadowFallsBesideTheLettersByItsOffset) {
  Text* t = Label({0, 0}, "HHH");
  t->color = Color::White();
  t->shadow = {0, 1, 0, 1};
  t->shadowOffset = {0.1f, -0.1f};
  Frame f(engine);
  ASSERT_TRUE(f.s);
  auto white = f.Where(White), green = f.Where(Green);
  ASSERT_GT(white.count, 200);
  ASSERT_GT(green.count, 100);
  // 0.1 of 90 pixels to the right and down; the letters cover part of their shadow.
  EXPECT_GT(green.x, white.x + 3);
  EXPECT_LT(green.y, white.y - 3);

  // Behind an outline the shadow has the outline's shape, and the letters stay on top.
  t->outline = {0, 0, 1, 1};
  // The first frame keeps its old pixels, so the added outline needs a second render.
  Frame g(engine);
  ASSERT_TRUE(g.s);
  EXPECT_GT(g.Where(Blue).count, 100);
  EXPECT_GT(g.Where(Green).count, 100);
  EXPECT_GT(g.Where(White).count, 200);
}

}  // namespace
}  // namespace pelvora
