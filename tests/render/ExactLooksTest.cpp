/*
 * Checks how the renderer draws sprites that are mirrored, turned or stretched: from a raster made
 * for that exact look when it stays still, and by transforming while it changes. Both tests build
 * the same four sprites and render them several times through one backend, because rasters from
 * earlier frames decide how later ones are drawn. The backend's frame counters tell which way was
 * taken, and saved frames show that both ways look alike.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/sdl/SdlBackend.h"

namespace pelvora {
namespace {

constexpr int kW = 640, kH = 360;

WindowOptions Offscreen() {
  WindowOptions o;
  o.width = kW;
  o.height = kH;
  o.offscreen = true;
  return o;
}

std::string TempPng(const std::string& name) {
  // The frames of one process share a folder, which the test that saves them removes at its end.
  return (std::filesystem::temp_directory_path() / ("pelvora-looks-" + std::to_string(getpid())) / name).string();
}

// A frame read back, pixel by pixel.
struct Frame {
  SDL_Surface* s = nullptr;
  explicit Frame(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (raw) s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
  }
  ~Frame() { SDL_FreeSurface(s); }
  // Here y counts down from the top row, as the surface stores it.
  Uint32 At(int x, int y) const { return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x]; }
};

// Pixels (of all) that differ clearly between two frames.
double Differing(const Frame& a, const Frame& b) {
  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      Uint32 p = a.At(x, y), q = b.At(x, y);
      // Blue, green and red; alpha is left out. One channel more than 60 apart is enough, and the
      // break keeps a pixel from counting twice.
      for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 60) {
          ++differing;
          break;
        }
      }
    }
  }
  return static_cast<double>(differing) / (kW * kH);
}

struct Looks {
  Engine engine{Services()};
  static EngineServices Services() {
    EngineServices s;
    s.screenWidth = kW;
    s.screenHeight = kH;
    return s;
  }
  SpriteRenderer* Sprite(const std::string& picture, Vec2 at, Vec2 size) {
    GameObject* o = engine.CreateObject(picture);
    o->transform().SetLocalPosition({at.x, at.y, 0});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = picture;
    r->size = size;
    return r;
  }
  Looks() {
    GameObject* cam = engine.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    // The view is 10 units high, hence 360 / 10.
    cam->AddComponent<Camera>()->orthographicSize = 5;  // 36 pixels per unit
    Sprite("test/arrow", {-5, 2}, {3, 1.5f})->flipX = true;
    turned = Sprite("test/arrow", {0, 2}, {3, 1.5f});
    turned->transform().SetLocalRotationZ(30);
    Sprite("test/star", {5, 2}, {3, 1.5f});  // stretched: not its own aspect
    Sprite("test/square", {-5, -2.5f}, {2, 2});
  }
  // This null is set before the constructor's body runs, so it does not undo the assignment there.
  SpriteRenderer* turned = nullptr;
};

TEST(ExactLooksTest, StillPicturesBecomePlainCopiesThatLookAsTheyDidDrawnScaled) {
  LogCapture log;
  Looks s;
  auto backend = SdlBackend::Create(Offscreen());
  ASSERT_TRUE(backend);
  // The first frame draws each picture's first look from a raster of it and the rest scaled.
  ASSERT_TRUE(backend->SavePng(s.engine, TempPng("first.png")));
  EXPECT_GE(backend->lastFrame().transformed, 1u);
  // Unchanged, every look has its own raster from the second frame on.
  ASSERT_TRUE(backend->SavePng(s.engine, TempPng("second.png")));
  // One copy for each of the four sprites; the arrow has two looks and so needs two rasters.
  EXPECT_EQ(backend->lastFrame().plainCopies, 4u);
  EXPECT_EQ(backend->lastFrame().transformed, 0u);
  Frame first(TempPng("first.png")), second(TempPng("second.png"));
  ASSERT_TRUE(first.s && second.s);
  // Of 230400 pixels this allows about 460 to differ.
  EXPECT_LT(Differing(first, second), 0.002) << "the same pictures, edges aside";
  // The mirrored arrow points left: its tip (x 0..1.25 units from the left edge) is there.
  ASSERT_TRUE(backend->SavePng(s.engine, TempPng("third.png")));
  Frame third(TempPng("third.png"));
  auto purple = [&](int x, int y) { return (third.At(x, y) & 0xFF) > 150 && ((third.At(x, y) >> 16) & 0xFF) < 160; };
  // The arrow's centre is 5 units left of and 2 above the screen's centre, at (140, 108). It is 3
  // units or 108 pixels wide, so 54 to each side; 6 pixels inwards gives left = 92 and right =
  // 188.
  int left = 320 - 5 * 36 - 54 + 6, right = 320 - 5 * 36 + 54 - 6, row = 180 - 2 * 36;
  EXPECT_TRUE(purple(left, row)) << "the tip, mirrored to the left";
  // Row 88 is still within the sprite's height of 54 pixels, 81 to 135, so an arrow that was not
  // mirrored is what this would catch.
  EXPECT_FALSE(purple(right, row - 20)) << "beside the tail, nothing";
  std::filesystem::remove_all(std::filesystem::path(TempPng("x")).parent_path());
}

TEST(ExactLooksTest, AChangingTurnIsDrawnScaledWithoutRasterisingEveryFrame) {
  LogCapture log;
  Looks s;
  auto backend = SdlBackend::Create(Offscreen());
  ASSERT_TRUE(backend);
  backend->Render(s.engine);
  // Two frames let all four looks get their rasters, so whatever is rasterised below comes from
  // the turning.
  backend->Render(s.engine);
  size_t rasterised = 0;
  for (int i = 1; i <= 20; ++i) {
    // The angle runs from 33 to 90 degrees and is new in each frame, so no earlier raster fits it.
    s.turned->transform().SetLocalRotationZ(30.0f + static_cast<float>(i) * 3);
    backend->Render(s.engine);
    rasterised += backend->lastFrame().picturesRasterised;
    // Just the turning arrow; the three still sprites go on as plain copies.
    EXPECT_EQ(backend->lastFrame().transformed, 1u) << "frame " << i;
  }
  EXPECT_EQ(rasterised, 0u);
}

}  // namespace
}  // namespace pelvora
