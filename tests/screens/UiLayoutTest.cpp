/*
 * Feeds JSON layouts to UiLayout::Parse and checks both outcomes. A good layout gives back its
 * named values and, through Build, a tree of GameObjects whose components carry what the JSON
 * said. A broken layout gives a false result and an error text that starts with the file name and,
 * for a bad field, its dotted path. The caller owns the error string, and it is compared only
 * after a call that has failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/UiLayout.h"

namespace pelvora {
namespace {

// The colour "ink" is defined once and used by both a text and an image, and "scroll" refers to
// its content by the name of a child, so the layout also covers references between its parts.
constexpr const char* kGood = R"({
  "colors": {"ink": [0.1, 0.2, 0.3]},
  "values": {"gap": [12], "where": [1, 2, 3]},
  "pictures": {"coin": "ui/coin_icon"},
  "nodes": {
    "panel": {
      "stretch": true,
      "children": [
        {"name": "buy", "anchor": [1, 0], "pivot": [1, 0], "pos": [-10, 20], "size": [200, 60],
         "image": {"sprite": "ui/btn_green"}, "button": {"disabledSprite": "ui/btn_grey"},
         "children": [{"name": "price", "stretch": true, "text": {"text": "12", "size": 30, "color": "ink", "align": "MiddleLeft"}}]},
        {"name": "list", "size": [300, 200], "mask": true, "scroll": {"content": "content"},
         "children": [{"name": "content", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 400]}]},
        {"name": "hidden", "active": false, "image": {"color": "ink", "fill": "radial", "fillAmount": 0.25}}
      ]
    }
  }
})";

TEST(UiLayout, AGoodFileBuildsItsElementsAsDescribed) {
  std::string error;
  auto layout = UiLayout::Parse(kGood, "test.json", error);
  ASSERT_TRUE(layout) << error;
  EXPECT_EQ(layout->Number("gap"), 12);
  EXPECT_FALSE(layout->Number("where"));  // three numbers are not one
  EXPECT_EQ(layout->Vector3("where")->z, 3);
  EXPECT_EQ(layout->Picture("coin"), "ui/coin_icon");
  Engine engine;
  GameObject* panel = layout->Build(engine, nullptr, "panel", error);
  ASSERT_NE(panel, nullptr) << error;
  GameObject* buy = panel->Find("buy");
  ASSERT_NE(buy, nullptr);
  auto* rt = buy->GetComponent<RectTransform>();
  // The single "anchor" pair [1, 0] must reach anchorMin, so x is 1.
  EXPECT_EQ(rt->anchorMin.x, 1);
  EXPECT_EQ(rt->anchoredPosition.y, 20);
  EXPECT_EQ(buy->GetComponent<Image>()->sprite, "ui/btn_green");
  EXPECT_EQ(buy->GetComponent<Button>()->disabledSprite, "ui/btn_grey");
  Text* price = panel->Find("buy/price")->GetComponent<Text>();
  EXPECT_EQ(price->text, "12");
  // The text names its colour "ink", which is looked up in "colors"; the third number there, 0.3,
  // is the blue part.
  EXPECT_FLOAT_EQ(price->color.b, 0.3f);
  EXPECT_EQ(price->alignment, TextAnchor::MiddleLeft);
  auto* scroll = panel->Find("list")->GetComponent<ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  // The name "content" must resolve to the RectTransform of the element built below "list", not
  // merely be stored as text.
  EXPECT_EQ(scroll->content.Get(), panel->Find("list/content")->GetComponent<RectTransform>());
  // An inactive element is still built and can be found by name.
  GameObject* hidden = panel->Find("hidden");
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_EQ(hidden->GetComponent<Image>()->fillMethod, Image::FillMethod::Radial360);
  // An unknown node name fails in Build, not in Parse, and the error has the same path form as a
  // parse error.
  EXPECT_FALSE(layout->Build(engine, nullptr, "nothing", error));
  EXPECT_EQ(error, "test.json: nodes.nothing: missing");
}

TEST(UiLayout, ABrokenFileIsRefusedNamingTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Each row breaks one rule, so the expected text pins down which check refused it.
  const Case cases[] = {
      {R"({"nodes": {"a": {"sise": [1, 2]}}})", "test.json: nodes.a.sise: unknown field"},
      {R"({"nodes": {"a": {"image": {"sprite": "ui/none"}}}})",
       "test.json: nodes.a.image.sprite: \"ui/none\" has no picture resources/art/ui/none.svg"},
      {R"({"nodes": {"a": {"text": {"text": "x", "color": "pink"}}}})",
       "test.json: nodes.a.text.color: \"pink\" names no colour of \"colors\""},
      {R"({"nodes": {"a": {"scroll": {"content": "c"}}}})",
       "test.json: nodes.a.scroll.content: \"c\" names no element below this one"},
      {R"({"nodes": {"a": {"text": {"text": "x", "align": "Middle"}}}})",
       "test.json: nodes.a.text.align: \"Middle\" is not one of the known names"},
      {R"({"nodes": {"a": {"size": [-1, 2]}}})", "test.json: nodes.a.size: sizes must not be negative"},
      {R"({"nodes": )", "test.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(UiLayout::Parse(c.json, "test.json", error)) << c.json;
    // Only the beginning is compared, so an error may go on with further detail. An error shorter
    // than expected still fails, as substr then returns all of it.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.json;
  }
}

}  // namespace
}  // namespace pelvora
