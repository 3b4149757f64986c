// The plan of what a scene ahead draws, worked out from a small scene layout and screen layout,
// against what the renderer asks for when a scene built from the same data draws its first frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SpriteRenderer.h"
#include "platform/sdl/PicturePlan.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelvora {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 640, kH = 360;

// At 640 x 360 (a phone's shape) the camera stands at x = 1 and opens wide enough for 8 units
// each side: an orthographic size of 8 / (640 / 360) = 4.5, 40 pixels per unit. The screen
// canvas scales its 1280 x 720 reference by one half.
constexpr const char* kScene = R"({
  "colors": {"text": [1, 1, 1], "outline": [0, 0, 0]},
  "camera": {
    "orthographicSize": 2,
    "positions": {"tablet": [0, 0, -10], "phone": [1, 0, -10], "tall": [0, 0, -10]},
    "show": {"from": [-7, -3], "to": [9, 3]}
  },
  "floor": {"sprite": "shop/floor", "position": [0, 0], "size": [4, 2]},
  "sign": {"sprite": "shop/sign", "offset": [2, 1], "size": [1, 1], "icon": "kinds/kind0", "iconScale": 0.5},
  "belt": {"sprite": "shop/belt", "position": [-2, 1], "size": [2, 0.5], "rotation": 30},
  "price": {"offset": [0, -1], "size": 0.5},
  "notice": {"box": {"sprite": "shop/floor", "offset": [0, 0], "size": [200, 100]}}
})";

constexpr const char* kScreen = R"({
  "colors": {"dark": [0, 0, 0]},
  "nodes": {
    "bar": {
      "anchor": [0, 0], "pivot": [0, 0], "pos": [10, 10], "size": [300, 100], "scale": 0.5,
      "image": {"sprite": "ui/panel"},
      "children": [
        {"name": "icon", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [-20, -20],
         "image": {"sprite": "ui/icon", "preserveAspect": true}, "button": {"pressedSprite": "ui/icon_down"}},
        {"name": "title", "stretch": true, "text": {"key": "hello", "size": 40, "bold": true, "outline": "dark"}}
      ]
    },
    "hidden": {"active": false, "size": [60, 60], "image": {"sprite": "ui/icon"}}
  }
})";

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string Svg(int w, int h, const char* colour) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + colour +
         "\"/></svg>";
}

// A resources folder holding only the fixture, for the life of the test.
struct Fixture {
  fs::path root = fs::temp_directory_path() / ("pelvora-plan-" + std::to_string(getpid()));
  std::string before = Resources::Root();
  Fixture() {
    Write(root / "scenes/Small.json", kScene);
    Write(root / "ui/Small.json", kScreen);
    Write(root / "Localization/English.txt", "# one text\nhello = Hello\n");
    for (const char* name : {"shop/floor", "shop/sign", "shop/belt", "kinds/kind0", "kinds/kind1", "ui/panel",
                             "ui/icon", "ui/icon_down", "ui/unused"}) {
      Write(root / "art" / (std::string(name) + ".svg"), Svg(40, 40, "#c33"));
    }
    Resources::SetRoot(root.string());
  }
  ~Fixture() {
    Resources::SetRoot(before);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// The picture's size on the screen as the plan places it (before its aspect is kept).
Vec2 PixelsOf(const PicturePlan::Item& item) {
  Vec2 axis = item.draw.toScreen.AxisScale();
  return {item.draw.rect.width * axis.x, item.draw.rect.height * axis.y};
}

TEST(PicturePlanTest, LaysOutTheLayoutsAsTheScenesAreBuiltFromThem) {
  LogCapture log;
  Fixture f;
  PicturePlan plan = PicturePlan::ForScreen(kW, kH);
  EXPECT_TRUE(plan.warnings.empty());
  struct Case {
    const char* picture;
    Vec2 pixels;
    float turn;  // degrees
  } cases[] = {
      {"shop/floor", {160, 80}, 0},  // 4 x 2 units at 40 pixels each
      {"shop/sign", {40, 40}, 0},
      {"kinds/kind0", {20, 20}, 0},  // half the sign's size
      {"kinds/kind1", {20, 20}, 0},  // the rest of its numbered series
      {"shop/belt", {80, 20}, 30},
      {"ui/panel", {75, 25}, 0},  // 300 x 100 canvas units, scaled by one half twice
      {"ui/icon", {32.5f, 20}, 0},  // half the panel's width less 20, its height less 20
      {"ui/icon_down", {32.5f, 20}, 0},
      {"ui/icon", {30, 30}, 0},  // hidden at the start, shown later
      {"shop/floor", {100, 50}, 0},  // the notice box, in canvas units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    int found = 0;
    for (const PicturePlan::Item& item : plan.items) {
      if (item.sprite != c.picture || std::fabs(PixelsOf(item).x - c.pixels.x) > 0.01f) continue;
      ++found;
      EXPECT_NEAR(PixelsOf(item).y, c.pixels.y, 0.01f);
      const Affine2D& m = item.draw.toScreen;
      EXPECT_NEAR(std::atan2(m.c, m.a) * 180 / 3.14159265f, c.turn, 0.01f);
    }
    EXPECT_EQ(found, 1);
  }
  // The world first; the screens' pictures smallest first.
  EXPECT_EQ(plan.items.front().draw.kind, DrawItem::Kind::Sprite);
  EXPECT_EQ(plan.items.back().sprite, "ui/panel");
  // Pictures no layout names get a raster at their own size.
  ASSERT_EQ(plan.pictures.size(), 1u);
  EXPECT_EQ(plan.pictures[0].name, "ui/unused");
}

TEST(PicturePlanTest, TheSceneBuiltFromTheLayoutsDrawsItsFirstFrameFromWhatTheLoadingScreenMade) {
  LogCapture log;
  Fixture f;
  EngineServices services;
  services.screenWidth = kW;
  services.screenHeight = kH;
  Engine engine(services);
  engine.RegisterScene("Loading", [](Engine& e, Scene&) {
    GameObject* cam = e.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
  });
  engine.RegisterScene("Game", [](Engine& e, Scene&) {
    GameObject* cam = e.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetLocalPosition({1, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 4.5f;
    auto sprite = [&e](const char* picture, GameObject* parent, Vec2 at, Vec2 size) {
      GameObject* o = e.CreateObject(picture, parent);
      o->transform().SetLocalPosition({at.x, at.y, 0});
      auto* r = o->AddComponent<SpriteRenderer>();
      r->sprite = picture;
      r->size = size;
      return o;
    };
    sprite("shop/floor", nullptr, {0, 0}, {4, 2});
    GameObject* sign = sprite("shop/sign", nullptr, {2, 1}, {1, 1});
    // The game shows the second kind on the sign.
    sprite("kinds/kind1", sign, {0, 0}, {1, 1})->transform().SetLocalScale({0.5f, 0.5f, 1});
    sprite("shop/belt", nullptr, {-2, 1}, {2, 0.5f})->transform().SetLocalRotationZ(30);
    GameObject* price = e.CreateObject("price");
    price->transform().SetLocalPosition({0, -1, 0});
    auto* number = price->AddComponent<Text>();
    number->text = "12";
    number->fontSize = 0.5f;
    number->wrap = false;
    number->outline = Color::Black();

    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* bar = e.CreateObject("bar", canvas);
    auto* rt = bar->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->pivot = {0, 0};
    rt->anchoredPosition = {10, 10};
    rt->sizeDelta = {300, 100};
    bar->transform().SetLocalScale({0.5f, 0.5f, 1});
    bar->AddComponent<Image>()->sprite = "ui/panel";
    GameObject* icon = e.CreateObject("icon", bar);
    auto* irt = icon->AddComponent<RectTransform>();
    irt->SetAnchors({0, 0}, {0.5f, 1});
    irt->sizeDelta = {-20, -20};
    auto* image = icon->AddComponent<Image>();
    image->sprite = "ui/icon";
    image->preserveAspect = true;
    icon->AddComponent<Button>()->pressedSprite = "ui/icon_down";
    GameObject* title = e.CreateObject("title", bar);
    title->AddComponent<RectTransform>()->Stretch();
    auto* text = title->AddComponent<Text>();
    text->text = "Hello";
    text->fontSize = 40;
    text->bold = true;
    text->outline = Color::Black();
  });
  ASSERT_TRUE(engine.LoadScene("Loading"));
  WindowOptions o;
  o.width = kW;
  o.height = kH;
  o.offscreen = true;
  auto backend = SdlBackend::Create(o);
  ASSERT_TRUE(backend);
  for (int i = 0; i < 3000 && !backend->picturesPrepared(); ++i) {
    backend->Render(engine);
    SDL_Delay(1);
  }
  ASSERT_TRUE(backend->picturesPrepared());
  ASSERT_TRUE(engine.LoadScene("Game"));
  // The game's first frames are drawn behind the loading screen: they make the number, which
  // no layout knows.
  int held = 0;
  size_t heldLabels = 0;
  for (backend->Render(engine); !backend->lastFrame().shown && held < 10; backend->Render(engine)) {
    ++held;
    heldLabels += backend->lastFrame().labelsRendered;
    EXPECT_EQ(backend->lastFrame().picturesRasterised, 0u);
  }
  EXPECT_EQ(held, 2);
  EXPECT_EQ(heldLabels, 1u) << "only the number, which no layout knows";
  const RenderStats& first = backend->lastFrame();
  EXPECT_EQ(first.picturesRasterised, 0u);
  EXPECT_EQ(first.transformed, 0u) << "every picture a plain copy of a raster of its look";
  EXPECT_EQ(first.plainCopies, 6u);
  EXPECT_EQ(first.labelsRendered, 0u);
}

}  // namespace
}  // namespace pelvora
