/*
 * Builds small scenes in an Engine, draws them through an SDL backend and checks what comes out.
 * Most tests save a frame to a PNG in a per-process temporary directory, decode it with Picture
 * and sample single pixels at spots worked out from the scene's layout. Others read the backend's
 * per-frame counters or the captured log instead of pixels. The LogCapture is made before the
 * engine and the backend, so it also outlives them. The last test opens a normal window and checks
 * pacing and the quit event.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "render/LogSearch.h"
#include "platform/SpriteRenderer.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

// The canvas uses the same numbers as its reference resolution, so one interface unit is one
// pixel, and the tests can turn anchors and sizes straight into sample points.
constexpr int kW = 640, kH = 360;

struct Rgb {
  int r, g, b;
};

// A decoded PNG, read back to check what was drawn.
struct Picture {
  SDL_Surface* s = nullptr;
  // When the file cannot be decoded, s stays null. At and DistinctColours read through s, so they
  // need a successful load first. Freeing a null raw surface does nothing in SDL.
  explicit Picture(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    // Conversion gives every pixel 32 bits with fixed channel positions, so the shifts in At hold
    // for whatever format the PNG was decoded to.
    if (raw) s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
  }
  ~Picture() { SDL_FreeSurface(s); }
  // y up from the bottom, as the engine's screen points are.
  Rgb At(int x, int y) const {
    // The surface stores its top row first, so y is flipped: in a picture 360 high, y = 0 reads
    // row 359. The pitch is in bytes and may include padding, hence pitch / 4 rather than w. x
    // must be within 0..w-1 and y within 0..h-1.
    Uint32 p = static_cast<Uint32*>(s->pixels)[(s->h - 1 - y) * (s->pitch / 4) + x];
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
  }
  // Counts whole 32-bit values, alpha included. A frame of one flat colour gives 1.
  size_t DistinctColours() const {
    std::set<Uint32> seen;
    for (int y = 0; y < s->h; ++y) {
      for (int x = 0; x < s->w; ++x) seen.insert(static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x]);
    }
    return seen.size();
  }
};

WindowOptions Offscreen(int w, int h) {
  WindowOptions o;
  o.width = w;
  o.height = h;
  o.offscreen = true;
  return o;
}

std::string TempPng(const std::string& name) {
  // Only the path is built here; the directory is not created. The process id keeps test runs
  // going on at the same time apart, and tests that save a picture remove the whole directory at
  // the end.
  return (std::filesystem::temp_directory_path() / ("pelvora-render-" + std::to_string(getpid())) / name).string();
}

// The pointers refer to components made through the engine member, so they must not be used after
// the Scene is gone, and nothing here deletes them.
struct Scene {
  Engine engine{Services()};
  Camera* camera;
  SpriteRenderer* square;
  SpriteRenderer* circle;
  Text* label;
  Image* bar;

  // Static because it runs while the engine member is being initialised, before the rest of the
  // Scene exists.
  static EngineServices Services() {
    EngineServices s;
    s.screenWidth = kW;
    s.screenHeight = kH;
    return s;
  }

  // At 36 pixels per unit, the size of 2 units makes each sprite 72 pixels wide and high.
  SpriteRenderer* Sprite(const std::string& picture, Vec2 at, int order) {
    GameObject* o = engine.CreateObject(picture);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = picture;
    r->size = {2, 2};
    r->sortingOrder = order;
    return r;
  }

  Scene() {
    GameObject* cam = engine.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;  // 36 pixels per unit at 360 pixels high
    camera->backgroundColor = {0.2f, 0.3f, 0.8f, 1};
    // The square covers x from -5 to -3 and the circle from -4.5 to -2.5, so they overlap between
    // -4.5 and -3. The tests rely on this: x = -4.6 lies on the square alone, and x = -3.4 lies on
    // both.
    square = Sprite("test/square", {-4, 0}, 0);
    circle = Sprite("test/circle", {-3.5f, 0}, 1);

    GameObject* c = engine.CreateObject("Canvas");
    c->AddComponent<Canvas>()->referenceResolution = {kW, kH};
    c->AddComponent<RectTransform>();
    c->AddComponent<GraphicRaycaster>();
    GameObject* white = engine.CreateObject("white", c);
    auto* wrt = white->AddComponent<RectTransform>();
    // Anchors and pivot in the same corner pin the block there: it covers x 540 to 640 and y 310
    // to 360.
    wrt->SetAnchors({1, 1}, {1, 1});
    wrt->pivot = {1, 1};
    wrt->sizeDelta = {100, 50};
    white->AddComponent<Image>();
    GameObject* barObj = engine.CreateObject("bar", c);
    auto* brt = barObj->AddComponent<RectTransform>();
    brt->SetAnchors({0, 0}, {0, 0});
    // Pinned to the bottom-left corner, the bar covers x 0 to 200 and y 0 to 40. With half of it
    // filled, x = 50 is in the filled part and x = 150 in the empty one.
    brt->pivot = {0, 0};
    brt->sizeDelta = {200, 40};
    bar = barObj->AddComponent<Image>();
    bar->color = {1, 0.9f, 0, 1};
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0.5f;
    GameObject* textObj = engine.CreateObject("label", c);
    auto* trt = textObj->AddComponent<RectTransform>();
    trt->sizeDelta = {300, 60};
    label = textObj->AddComponent<Text>();
    label->text = "你好 Pelvora";
    label->fontSize = 32;
    label->color = Color::Black();
  }
};

// The limits are wide so that smoothing and small colour differences in the pictures do not
// matter.
bool Reddish(Rgb c) { return c.r > 150 && c.g < 100 && c.b < 100; }
bool Greenish(Rgb c) { return c.g > 120 && c.r < 100 && c.b < 150; }

TEST(Render, OffscreenFramesGoToPngsOfTheAskedSizeShowingTheScene) {
  LogCapture log;
  Scene s;
  auto backend = SdlBackend::Create(Offscreen(kW, kH));
  ASSERT_TRUE(backend);
  s.engine.Step(1.0 / 60);
  std::string path = TempPng("scene.png");
  ASSERT_TRUE(backend->SavePng(s.engine, path));
  Picture p(path);
  ASSERT_TRUE(p.s) << IMG_GetError();
  EXPECT_EQ(p.s->w, kW);
  EXPECT_EQ(p.s->h, kH);
  EXPECT_GT(p.DistinctColours(), 20u);

  auto at = [&](Vec2 world) {
    Vec2 px = s.camera->WorldToScreenPoint({world.x, world.y, 0});
    return p.At(static_cast<int>(px.x), static_cast<int>(px.y));
  };
  // This point, (320, 280), is above the label, below the white block and right of both sprites,
  // so only the camera's background shows: 0.2 * 255 = 51 red and 0.8 * 255 = 204 blue.
  Rgb bg = p.At(kW / 2, kH / 2 + 100);
  EXPECT_NEAR(bg.r, 51, 2);
  EXPECT_NEAR(bg.b, 204, 2);
  EXPECT_TRUE(Reddish(at({-4.6f, 0})));
  // The circle is drawn later, over the square.
  EXPECT_TRUE(Greenish(at({-3.4f, 0})));
  // The user interface: a white block in the top-right corner, the half-filled bar.
  Rgb white = p.At(kW - 20, kH - 20);
  EXPECT_GT(white.r + white.g + white.b, 740);
  Rgb filled = p.At(50, 20), empty = p.At(150, 20);
  EXPECT_GT(filled.r, 240);
  EXPECT_LT(filled.b, 30);
  EXPECT_NEAR(empty.b, bg.b, 2);
  // Dark text pixels around the centre.
  int dark = 0;
  for (int y = kH / 2 - 20; y < kH / 2 + 20; ++y) {
    for (int x = kW / 2 - 150; x < kW / 2 + 150; ++x) {
      Rgb c = p.At(x, y);
      // The comparison adds 0 or 1. The background's channels sum to about 331, so it never counts
      // as dark.
      dark += c.r + c.g + c.b < 150;
    }
  }
  EXPECT_GT(dark, 100);

  // The square now sorts above the circle's 1, so the point that was green must turn red in the
  // next saved picture.
  s.square->sortingOrder = 2;
  ASSERT_TRUE(backend->SavePng(s.engine, path));
  Picture again(path);
  Rgb overlap = again.At(static_cast<int>(s.camera->WorldToScreenPoint({-3.4f, 0, 0}).x), kH / 2);
  EXPECT_TRUE(Reddish(overlap));
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(Render, UnchangedFramesRasteriseAndLayOutNothing) {
  LogCapture log;
  Scene s;
  auto backend = SdlBackend::Create(Offscreen(kW, kH));
  ASSERT_TRUE(backend);
  backend->Render(s.engine);
  // The two sprites need a picture each, and the scene has a single Text, hence exactly one label
  // below.
  EXPECT_GE(backend->lastFrame().picturesRasterised, 2u);
  EXPECT_EQ(backend->lastFrame().labelsRendered, 1u);
  backend->Render(s.engine);
  EXPECT_EQ(backend->lastFrame().picturesRasterised, 0u);
  EXPECT_EQ(backend->lastFrame().labelsRendered, 0u);
  // A colour change tints the cached label; a new text lays it out again.
  s.label->color = {1, 0, 0, 1};
  backend->Render(s.engine);
  EXPECT_EQ(backend->lastFrame().labelsRendered, 0u);
  s.label->text = "12.5K/s";
  backend->Render(s.engine);
  EXPECT_EQ(backend->lastFrame().labelsRendered, 1u);
  // Zooming in far enough rasterises the pictures again at the new size; a small change does not.
  s.camera->orthographicSize = 4.9f;
  backend->Render(s.engine);
  EXPECT_EQ(backend->lastFrame().picturesRasterised, 0u);
  // Going from 5 to 4.9 changes the scale from 36 to about 36.7 pixels per unit, which the cached
  // pictures must survive. A size of 2 gives 90 pixels per unit, two and a half times the first
  // scale.
  s.camera->orthographicSize = 2;
  backend->Render(s.engine);
  EXPECT_GE(backend->lastFrame().picturesRasterised, 2u);
}

TEST(Render, AMissingPictureDrawsAPlaceholderAndWarnsOnce) {
  LogCapture log;
  Scene s;
  s.square->sprite = "test/no-such-picture";
  auto backend = SdlBackend::Create(Offscreen(kW, kH));
  ASSERT_TRUE(backend);
  // Several frames are drawn so that a warning repeated per frame would push the count above one.
  for (int i = 0; i < 3; ++i) backend->Render(s.engine);
  EXPECT_EQ(test::Mentions(log, "test/no-such-picture"), 1);
  EXPECT_TRUE(test::Mentions(log, LogLevel::Warning, "Missing picture"));
  std::string path = TempPng("missing.png");
  ASSERT_TRUE(backend->SavePng(s.engine, path));
  Picture p(path);
  // The point is near the square's top-left corner, left of where the circle begins at x = -4.5,
  // so nothing covers the placeholder. It may fall on either of the two accepted colours.
  Rgb c = p.At(static_cast<int>(s.camera->WorldToScreenPoint({-4.8f, 0.8f, 0}).x),
               static_cast<int>(s.camera->WorldToScreenPoint({-4.8f, 0.8f, 0}).y));
  bool magenta = c.r > 200 && c.g < 50 && c.b > 200, black = c.r + c.g + c.b < 40;
  EXPECT_TRUE(magenta || black) << c.r << "," << c.g << "," << c.b;
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(Render, FramesFollowTheBackendSizeAndAnEmptyEngineDrawsBlack) {
  LogCapture log;
  Engine engine;
  auto backend = SdlBackend::Create(Offscreen(300, 200));
  ASSERT_TRUE(backend);
  std::string path = TempPng("empty.png");
  ASSERT_TRUE(backend->SavePng(engine, path));
  // The engine was made without a screen size; drawing must have passed the backend's size on to
  // it.
  EXPECT_EQ(engine.screenWidth(), 300);
  EXPECT_EQ(engine.screenHeight(), 200);
  Picture p(path);
  ASSERT_TRUE(p.s);
  EXPECT_EQ(p.s->w, 300);
  Rgb c = p.At(10, 10);
  EXPECT_EQ(c.r + c.g + c.b, 0);
  // Directories cannot be created under /proc, even by root, so saving has to report failure.
  EXPECT_FALSE(backend->SavePng(engine, "/proc/no/such/place.png"));
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(Render, FillsAndEffectsLandWhereTheirTrianglesSay) {
  LogCapture log;
  Engine engine;
  GameObject* c = engine.CreateObject("Canvas");
  c->AddComponent<Canvas>()->referenceResolution = {kW, kH};
  c->AddComponent<RectTransform>();
  auto image = [&](Vec2 at, const std::string& sprite) {
    GameObject* o = engine.CreateObject("image", c);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = {100, 100};
    auto* img = o->AddComponent<Image>();
    img->sprite = sprite;
    return img;
  };
  // A quarter, clockwise from the top: only the upper right shows.
  for (Image* img : {image({-200, 0}, ""), image({0, 0}, "test/square")}) {
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillAmount = 0.25f;
  }
  // Colours are set per vertex and blended between them, so the samples lie near the edges. At 45
  // above the centre of a rectangle reaching from -50 to 50, red is 95 percent, about 242, and
  // blue about 13.
  struct Gradient : MeshEffect {
    void ModifyMesh(std::vector<UIVertex>& tris) override {
      for (UIVertex& v : tris) v.color = v.position.y > 0 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1};
    }
  };
  image({200, 0}, "")->gameObject().AddComponent<Gradient>();

  auto backend = SdlBackend::Create(Offscreen(kW, kH));
  ASSERT_TRUE(backend);
  std::string path = TempPng("fills.png");
  ASSERT_TRUE(backend->SavePng(engine, path));
  Picture p(path);
  int cx = kW / 2, cy = kH / 2;
  // The first image is centred on x = 120, so these points are 30 pixels right and left of its
  // centre, both in the upper half.
  Rgb plainShown = p.At(cx - 200 + 30, cy + 30), plainHidden = p.At(cx - 200 - 30, cy + 30);
  EXPECT_GT(plainShown.r + plainShown.g + plainShown.b, 740);
  EXPECT_EQ(plainHidden.r + plainHidden.g + plainHidden.b, 0);
  EXPECT_TRUE(Reddish(p.At(cx + 20, cy + 20)));
  Rgb below = p.At(cx + 20, cy - 20);
  EXPECT_EQ(below.r + below.g + below.b, 0);
  Rgb top = p.At(cx + 200, cy + 45), bottom = p.At(cx + 200, cy - 45);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 50);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 50);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(Render, AWindowQuitsCleanlyWhenClosed) {
  LogCapture log;
  struct QuitProbe : Component {
    bool told = false;
    void OnApplicationQuit() override { told = true; }
  };
  Engine engine;
  auto* probe = engine.CreateObject("probe")->AddComponent<QuitProbe>();
  WindowOptions o;
  o.width = 320;
  o.height = 240;
  auto backend = SdlBackend::Create(o);
  ASSERT_TRUE(backend) << "the dummy video driver gives windows";
  EXPECT_TRUE(backend->PumpEvents(engine));
  EXPECT_EQ(engine.screenWidth(), backend->pixelWidth());
  backend->Render(engine);
  // The first call's result is dropped, as there is no earlier paced frame to measure from. At 100
  // frames a second a frame lasts 0.01 s; the limit of 0.0095 leaves room for timer error.
  double dt = backend->PaceFrame(100);
  dt = backend->PaceFrame(100);
  EXPECT_GE(dt, 0.0095);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // SDL copies the event into its queue, so a local variable will do. The next PumpEvents call
  // must pick it up, return false and tell the components.
  SDL_PushEvent(&quit);
  EXPECT_FALSE(backend->PumpEvents(engine));
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_TRUE(probe->told);
}

}  // namespace
}  // namespace pelvora
