/*
 * Tests finding a font and turning text into laid-out lines and textures, using SDL's software
 * renderer. FontLocator::Find picks the font that a TextRenderer is built on; Layout then measures
 * and wraps, while Get returns a cached texture with its size. Labels can also be queued with
 * Ahead and started with StartAhead, so that a worker renders them before Get asks. Expected sizes
 * are taken from the font's own measurements or as ratios, since the font depends on the machine.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "platform/Log.h"
#include "render/LogSearch.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/TextRenderer.h"

namespace pelvora {
namespace {

// A software renderer on a surface and SDL_ttf, without any backend.
struct TtfFixture : ::testing::Test {
  // The renderer draws into this surface, so the surface must outlive it; TearDown destroys the
  // renderer first.
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer);
  }
  // TextRenderers are locals of the test bodies, so they are already gone when the renderer is
  // destroyed and SDL_ttf shuts down.
  void TearDown() override {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    TTF_Quit();
  }
};

TEST_F(TtfFixture, FontconfigFindsAFontForChineseAndASettingOverridesIt) {
  LogCapture log;
  auto found = FontLocator::Find("");
  ASSERT_TRUE(found) << "install fonts-wqy-microhei";
  EXPECT_TRUE(found->coversChinese) << found->path;
  EXPECT_FALSE(test::Mentions(log, LogLevel::Warning, "Chinese"));

  auto fallback = FontLocator::Find("/no/such/font.ttf");
  ASSERT_TRUE(fallback);
  // A setting that cannot be used must lead to the font found above, with a warning that names the
  // bad path.
  EXPECT_EQ(fallback->path, found->path);
  EXPECT_TRUE(test::Mentions(log, LogLevel::Warning, "/no/such/font.ttf"));

  const char* latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Opening the file only tests whether this machine has the font; without it the block is
  // skipped.
  if (SDL_RWops* f = SDL_RWFromFile(latin, "rb")) {
    SDL_RWclose(f);
    // Earlier messages are dropped so that the warning checked below can only come from the next
    // call.
    log.Clear();
    auto chosen = FontLocator::Find(latin);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, latin);
    EXPECT_FALSE(chosen->coversChinese);
    EXPECT_TRUE(test::Mentions(log, LogLevel::Warning, "no Chinese characters"));
  }
}

TEST_F(TtfFixture, ChineseWrapsAtTheFontsOwnAdvances) {
  LogCapture log;
  TextRenderer text(renderer, FontLocator::Find(""));
  ASSERT_TRUE(text.hasFont());
  LabelStyle style;
  style.pixels = 24;
  TextBlock one = text.Layout("你", style);
  ASSERT_EQ(one.lines.size(), 1u);
  float advance = one.size.x;
  EXPECT_GT(advance, 18);
  // Room for three characters, plus a pixel to make up for the cut-off fraction: an advance of 24
  // gives 73. Seven characters then break into lines of 3, 3 and 1.
  style.wrapWidth = static_cast<int>(advance * 3 + 1);
  TextBlock wrapped = text.Layout("你好你好你好你", style);
  ASSERT_EQ(wrapped.lines.size(), 3u);
  EXPECT_NEAR(wrapped.lines[0].width, 3 * advance, 1);
  EXPECT_NEAR(wrapped.lines[2].width, advance, 1);
  // Latin words in the same font wrap between words.
  style.wrapWidth = 0;
  // The word is measured with wrapping off, as set just before. Two spare pixels let one word fit,
  // but not a space and a second word.
  style.wrapWidth = static_cast<int>(text.Layout("Upgrade", style).size.x + 2);
  EXPECT_EQ(text.Layout("Upgrade Upgrade", style).lines.size(), 2u);
}

TEST_F(TtfFixture, LabelsGrowWithSizeLinesAndOutline) {
  LogCapture log;
  TextRenderer text(renderer, FontLocator::Find(""));
  LabelStyle small;
  small.pixels = 16;
  LabelStyle big = small;
  big.pixels = 48;
  auto a = text.Get("金钱 Coins", small);
  auto b = text.Get("金钱 Coins", big);
  ASSERT_TRUE(a.texture && b.texture);
  // The sizes are 48 and 16 pixels, a ratio of 3; the tolerance allows for rounding and hinting at
  // the small size.
  EXPECT_NEAR(static_cast<float>(b.width) / a.width, 3, 0.4);
  EXPECT_NEAR(static_cast<float>(b.height) / a.height, 3, 0.4);
  auto two = text.Get("金钱\nCoins", small);
  EXPECT_GT(two.height, a.height * 3 / 2);
  EXPECT_LT(two.width, a.width);
  LabelStyle outlined = small;
  outlined.outline = 2;
  outlined.outlineColor = Color::Black();
  auto o = text.Get("金钱 Coins", outlined);
  EXPECT_TRUE(o.baked);
  EXPECT_FALSE(a.baked);
  // An outline of 2 on both sides adds about 4 pixels; one is left for rounding.
  EXPECT_GE(o.width, a.width + 3);
  // Asked again, the same label comes from the cache.
  EXPECT_EQ(text.Get("金钱 Coins", small).texture, a.texture);
  // Only spaces and line breaks: nothing to draw.
  EXPECT_FALSE(text.Get("", small).texture);
  EXPECT_FALSE(text.Get(" \n ", small).texture);
}

// The pixels of a label drawn alone at the top left of the fixture's surface.
std::vector<Uint32> PixelsOf(SDL_Renderer* renderer, SDL_Surface* target, const TextRenderer::Label& label) {
  // Clearing first removes the label drawn before, so that two calls can be compared. A label
  // larger than the target would be cut off.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  SDL_Rect dst{0, 0, label.width, label.height};
  SDL_RenderCopy(renderer, label.texture, nullptr, &dst);
  std::vector<Uint32> out(static_cast<size_t>(target->w * target->h));
  // The output buffer has no padding, so its row length is the width times 4 bytes, whatever the
  // surface's own pitch is.
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), target->w * 4);
  return out;
}

TEST_F(TtfFixture, LabelsRenderedAheadOnTheWorkerAreThoseRenderedAsDrawn) {
  LogCapture log;
  // The fixture's 64 by 64 surface is too small for these labels. The members themselves are
  // replaced, so TearDown frees the new pair.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 120, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(renderer);
  // Both share one SDL renderer, so their textures can be drawn to the same surface. One gets its
  // labels through the worker, the other renders them when asked.
  TextRenderer ahead(renderer, FontLocator::Find("")), direct(renderer, FontLocator::Find(""));
  ASSERT_TRUE(ahead.hasFont());
  struct Case {
    const char* text;
    int pixels, outline, wrap;
    bool bold;
  } cases[] = {
      {"1.50K", 13, 1, 0, false},                           // one line, outline baked in
      {"123.56K", 34, 0, 0, true},                          // one line, plain
      {"Tap the door to call more guests in", 20, 0, 150, true},  // wrapped
      {"你好 Open 2 counters（1/2）", 16, 2, 120, false},   // wrapped and outlined
      {"12 Lv", 16, 1, 0, false},
  };
  auto styleOf = [](const Case& c) {
    LabelStyle s;
    s.pixels = c.pixels;
    s.outline = c.outline;
    s.wrapWidth = c.wrap;
    s.bold = c.bold;
    s.color = {1, 0.9f, 0.5f, 1};
    s.outlineColor = {0.2f, 0.1f, 0.1f, 1};
    return s;
  };
  for (const Case& c : cases) ahead.Ahead(c.text, styleOf(c));
  ahead.StartAhead();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextRenderer::Label a = ahead.Get(c.text, styleOf(c)), d = direct.Get(c.text, styleOf(c));
    ASSERT_TRUE(a.texture && d.texture);
    EXPECT_EQ(a.width, d.width);
    EXPECT_EQ(a.height, d.height);
    EXPECT_EQ(a.baked, d.baked);
    // Compared inside EXPECT_TRUE so that a failure does not try to print the 320 * 120 pixel
    // values.
    EXPECT_TRUE(PixelsOf(renderer, surface, a) == PixelsOf(renderer, surface, d));
  }
  EXPECT_EQ(ahead.renderedThisFrame(), std::size(cases)) << "made this frame, though on the worker";
  // Laying out meanwhile waits for the worker rather than sharing the fonts with it; a label
  // named ahead but not drawn yet is kept for when it is.
  ahead.EndFrame(1);
  for (const char* later : {"later", "later too", "and later"}) ahead.Ahead(later, styleOf(cases[1]));
  ahead.StartAhead();
  EXPECT_FALSE(ahead.Layout("Shop", styleOf(cases[0])).lines.empty());
  // The count covers the three queued labels: EndFrame began a new count and Layout adds nothing
  // to it. The Get that follows must find its label ready, so the count stays at 3.
  EXPECT_EQ(ahead.renderedThisFrame(), 3u);
  EXPECT_TRUE(ahead.Get("later", styleOf(cases[1])).texture);
  EXPECT_EQ(ahead.renderedThisFrame(), 3u);
}

TEST_F(TtfFixture, WithoutAFontTextIsSkipped) {
  LogCapture log;
  // Having no font is an allowed state: Get then gives a label without a texture, and Layout gives
  // no lines.
  TextRenderer text(renderer, std::nullopt);
  EXPECT_FALSE(text.hasFont());
  LabelStyle s;
  EXPECT_FALSE(text.Get("你好", s).texture);
  EXPECT_TRUE(text.Layout("你好", s).lines.empty());
}

}  // namespace
}  // namespace pelvora
