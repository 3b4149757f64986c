/*
 * Checks that AdOverlay::CheckLayout accepts a complete layout and names what is wrong with a
 * damaged one. Each test points the resources root at a temporary folder, and Write puts there the
 * text that Layout builds, whole or with one piece swapped. The root and the layout cache are
 * shared by the whole process, so the fixture restores the one and clears the other around each
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/AdOverlay.h"
#include "platform/Resources.h"
#include "screens/UiLayout.h"

namespace pelvora {
namespace {

// A resources folder of the test's own holding only ui/Ads.json.
class AdsLayoutTest : public ::testing::Test {
 protected:
  // The old root is saved in the initialiser, before SetRoot below replaces it.
  AdsLayoutTest() : savedRoot_(Resources::Root()) {
    root_ = std::filesystem::temp_directory_path() / ("pelvora-ads-layout-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "ui");
    Resources::SetRoot(root_.string());
    UiLayout::ClearCache();
  }
  ~AdsLayoutTest() override {
    Resources::SetRoot(savedRoot_);
    // Cleared after the root is back, so later tests do not get a layout read from this folder.
    UiLayout::ClearCache();
    std::error_code ec;
    // The folder name is the same for all tests of one process, and AMissingFileIsNamed needs it
    // to hold no Ads.json left by another.
    std::filesystem::remove_all(root_, ec);
  }
  void Write(const std::string& json) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before anything reads it.
    std::ofstream(root_ / "ui" / "Ads.json", std::ios::binary | std::ios::trunc) << json;
    UiLayout::ClearCache();
  }

  std::filesystem::path root_;
  std::string savedRoot_;
};

// Everything the layer needs, with plain rectangles for pictures; `replace` swaps one piece.
std::string Layout(const std::string& from = {}, const std::string& to = {}) {
  std::string json = R"({
  "colors": {"c": [1, 1, 1]},
  "values": {"tabletReference": [930, 600], "bannerFirstSeconds": [20], "bannerShowSeconds": [30],
             "bannerPauseSeconds": [150], "bannerLineSeconds": [6]},
  "nodes": {
    "banner": {"button": {}, "children": [
      {"name": "lines", "children": [{"name": "line0"}]},
      {"name": "close", "image": {"color": "c"}, "button": {}}]},
    "card": {"children": [{"name": "window", "button": {}, "children": [
      {"name": "promos", "children": [{"name": "promo0"}]},
      {"name": "bar", "children": [{"name": "fill", "image": {"color": "c"}}, {"name": "count", "text": {}}]},
      {"name": "hint", "text": {}},
      {"name": "wait", "text": {}},
      {"name": "close", "image": {"color": "c"}, "button": {}}]}]}
  }
})";
  if (!from.empty()) {
    size_t at = json.find(from);
    // A piece that is not found fails the test; otherwise a case could run on the unchanged
    // layout. Matching is literal, spaces included, and only the first occurrence is replaced.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) json.replace(at, from.size(), to);
  }
  return json;
}

TEST_F(AdsLayoutTest, AWholeLayoutPasses) {
  Write(Layout());
  std::string error;
  EXPECT_TRUE(AdOverlay::CheckLayout(error)) << error;
}

TEST_F(AdsLayoutTest, AMissingFileIsNamed) {
  std::string error;
  // Nothing was written first, so the "ui" folder exists but is empty.
  EXPECT_FALSE(AdOverlay::CheckLayout(error));
  EXPECT_EQ(error, "resources/ui/Ads.json: missing file");
}

TEST_F(AdsLayoutTest, AMissingOrMisshapenPartIsNamedWithItsPath) {
  struct Case {
    const char* from;
    const char* to;
    const char* error;
  };
  // Each row damages one thing and gives the message expected for it. Removing bannerPauseSeconds
  // yields its range rule, not "missing", and 0 is refused for bannerLineSeconds although the
  // pause may be 0.
  const Case cases[] = {
      {R"("card": {)", R"("cards": {)", "nodes.card: missing"},
      {R"({"name": "wait", "text": {}},)", "", "nodes.card.window/wait: missing"},
      {R"({"name": "hint", "text": {}})", R"({"name": "hint"})", "nodes.card.window/hint: needs a \"text\""},
      {R"({"name": "fill", "image": {"color": "c"}})", R"({"name": "fill"})",
       "nodes.card.window/bar/fill: needs an \"image\""},
      {R"("image": {"color": "c"}, "button": {}}]},)", R"("image": {"color": "c"}}]},)",
       "nodes.banner.close: needs a \"button\""},
      {R"("children": [{"name": "promo0"}])", R"("children": [])",
       "nodes.card.window/promos: needs at least one child"},
      {R"("bannerLineSeconds": [6])", R"("bannerLineSeconds": [0])", "values.bannerLineSeconds: a number above 0"},
      {R"("bannerPauseSeconds": [150],)", "", "values.bannerPauseSeconds: a number of 0 or more"},
      {R"("tabletReference": [930, 600])", R"("tabletReference": [930])",
       "values.tabletReference: [width, height] above 0"},
  };
  for (const Case& c : cases) {
    Write(Layout(c.from, c.to));
    std::string error;
    EXPECT_FALSE(AdOverlay::CheckLayout(error)) << c.error;
    // The whole message is compared, so a fault reported for another part fails the case too.
    EXPECT_EQ(error, std::string("resources/ui/Ads.json: ") + c.error);
  }
}

}  // namespace
}  // namespace pelvora
