#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsFixture.h"
#include "platform/SystemInfo.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/ui/DrawList.h"
#include "screens/UiLayout.h"

namespace pelvora {
namespace {

struct Shape {
  int width, height;
  const char* lang;
};

std::string Name(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + s.lang; }

// Where the frames go: PELVORA_LOOK_DIR, else a folder in the temporary directory.
std::filesystem::path OutDir() {
  if (const char* dir = std::getenv("PELVORA_LOOK_DIR"); dir && *dir) return dir;
  return std::filesystem::temp_directory_path() / "pelvora-looks";
}

std::string PathOf(const GameObject& o) {
  std::string p = o.name();
  for (const GameObject* q = o.parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

// The labels of the ads layer wider or taller than their boxes, measured with the window's font.
class Measure {
 public:
  Measure() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    text_ = std::make_unique<TextRenderer>(renderer_, FontLocator::Find(""));
  }
  ~Measure() {
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ready() const { return text_ && text_->hasFont(); }

  std::vector<std::string> Overflows(const Engine& engine) {
    std::vector<std::string> faults;
    for (const DrawItem& item : DrawList::Build(engine).items) {
      if (item.kind != DrawItem::Kind::Text || !item.text || item.text->text.empty() || !item.source) continue;
      std::string path = PathOf(*item.source);
      if (path.rfind("AdOverlay/", 0) != 0) continue;
      const Text& t = *item.text;
      Vec2 axis = item.toScreen.AxisScale();
      LabelStyle style;
      style.pixels = std::max(1, static_cast<int>(std::lround(item.fontPixels)));
      style.bold = t.bold;
      style.lineSpacing = t.lineSpacing;
      if (t.wrap && item.rect.width > 0)
        style.wrapWidth = std::max(1, static_cast<int>(std::floor(item.rect.width * axis.x)));
      TextBlock block = text_->Layout(t.text, style);
      float outline =
          t.outline.a > 0 ? 2 * std::max(1.0f, std::round(t.outlineWidth * static_cast<float>(style.pixels))) : 0;
      float w = block.size.x + outline, h = block.size.y + outline;
      float boxW = item.rect.width * axis.x, boxH = item.rect.height * axis.y;
      if (w > boxW + 2 || h > boxH * 1.25f + 2) {
        faults.push_back(path + " \"" + t.text + "\": " + std::to_string(int(w)) + "x" + std::to_string(int(h)) +
                         " px in a box of " + std::to_string(int(boxW)) + "x" + std::to_string(int(boxH)));
      }
    }
    return faults;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextRenderer> text_;
};

class AdsLookTest : public testing::AdsFixture, public ::testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    const Shape& s = GetParam();
    SystemInfo::SetLanguageOverride(s.lang);
    XLocalization::Reset();
    WindowOptions w;
    w.width = s.width;
    w.height = s.height;
    w.offscreen = true;
    w.audio = false;
    backend_ = SdlBackend::Create(w);
    ASSERT_TRUE(backend_) << "no offscreen renderer";
    measure_ = std::make_unique<Measure>();
    NewEngine();
    engine->SetScreenSize(s.width, s.height);
    StartWithAds();
    NoIncome();
  }
  void TearDown() override {
    engine.reset();
    measure_.reset();
    backend_.reset();
  }

  // Writes the frame and checks the layer's labels, and that `part` lies on the screen.
  void Look(const std::string& what, const char* part) {
    engine->Step(1.0 / 60);
    std::filesystem::path file = OutDir() / ("ads_" + Name(GetParam()) + "_" + what + ".png");
    EXPECT_TRUE(backend_->SavePng(*engine, file.string())) << file;
    if (measure_ && measure_->ready()) {
      for (const std::string& fault : measure_->Overflows(*engine)) ADD_FAILURE() << what << ": " << fault;
    }
    GameObject* o = Ad(part);
    ASSERT_TRUE(o && o->activeInHierarchy()) << what << ": " << part << " is not shown";
    Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_GE(r.x, 0) << what;
    EXPECT_GE(r.y, 0) << what;
    EXPECT_LE(r.x + r.width, static_cast<float>(GetParam().width)) << what;
    EXPECT_LE(r.y + r.height, static_cast<float>(GetParam().height)) << what;
  }

  std::unique_ptr<SdlBackend> backend_;
  std::unique_ptr<Measure> measure_;
};

TEST_P(AdsLookTest, TheBannerAndTheCardsFitAndAreWrittenOut) {
  std::string error;
  const UiLayout* layout = UiLayout::Get(AdOverlay::kLayout, error);
  ASSERT_TRUE(layout) << error;
  double turn = layout->Number("bannerLineSeconds").value_or(1);
  // Each of the banner's lines in its turn.
  ASSERT_TRUE(facade().ShowBanner(BannerAdsSDKType::UPAdsBanner));
  GameObject* lines = Ad("banner/lines");
  ASSERT_TRUE(lines);
  for (size_t i = 0; i < lines->childCount(); ++i) {
    engine->Advance(0.5);
    Look("banner" + std::to_string(i), ("banner/lines/line" + std::to_string(i) + "/text").c_str());
    engine->Advance(turn - 0.5);
  }
  facade().HideBanner(BannerAdsSDKType::UPAdsBanner);
  // Every promotion, on a video and on an interstitial.
  GameObject* promos = Ad("card/window/promos");
  ASSERT_TRUE(promos);
  for (size_t i = 0; i < promos->childCount(); ++i) {
    TapDouble();
    engine->Advance(4);
    Look("video" + std::to_string(i), "card/window");
    engine->Advance(12);
    Look("video_earned" + std::to_string(i), "card/window");
    TapAd("card/window/close");
    engine->Advance(1.5);
    VideoAds::Current().PlayInter();
    engine->Advance(1);
    Look("inter" + std::to_string(i), "card/window");
    engine->Advance(2.5);
    Look("inter_closable" + std::to_string(i), "card/window/close");
    TapAd("card/window/close");
    engine->Advance(1.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdsLookTest,
                         ::testing::Values(Shape{1280, 720, "en"}, Shape{1280, 720, "zh"}, Shape{1024, 768, "en"},
                                           Shape{1024, 768, "zh"}, Shape{2436, 1125, "en"}, Shape{2436, 1125, "zh"}),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
}  // namespace pelvora
