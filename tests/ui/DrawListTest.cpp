/*
 * Checks how DrawList::Build flattens a scene into ordered draw items: which objects are included,
 * in what order, and with which transform, colour, sprite, text size and effects. Each test fills
 * its own UiScene, with a camera where world objects should draw, and builds the list last. Later
 * changes to the scene are looked at through a new Build.
 */
#include <gtest/gtest.h>

#include "platform/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/MeshEffect.h"
#include "platform/ui/Text.h"
#include "ui/UiScene.h"

namespace pelvora::test {
namespace {

// Reduces a list to the names of its source objects. The names are read through the items' source
// pointers, so the scene has to be alive still.
std::vector<std::string> Order(const DrawList& list) {
  std::vector<std::string> out;
  for (const DrawItem& i : list.items) out.push_back(i.source->name());
  return out;
}

using Names = std::vector<std::string>;

// Gives the sprite a picture, since one without is left out of the list. Returns the renderer so
// that a test can change a single property.
SpriteRenderer* MakeSprite(UiScene& s, const std::string& name, int layer, int order, Vec2 at = {0, 0}) {
  GameObject* o = s.engine.CreateObject(name);
  o->transform().SetLocalPosition({at.x, at.y, 0});
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = "test/square";
  r->sortingLayer = layer;
  r->sortingOrder = order;
  return r;
}

// Objects are created out of drawing order on purpose. Sprites sort by layer, then by order, and
// ties keep creation order: backLow (0, -3), backHigh and its twin (0, 9), front (1, 0). The
// world-space canvas comes before the screen canvases although its order is 100. Those follow by
// order, 1 before 5, and within a canvas a parent precedes its children, which precede its next
// sibling.
TEST(DrawList, WorldThenWorldTextsThenCanvasesEachInItsOrder) {
  UiScene s;
  s.MakeCamera();
  Canvas* top = s.MakeCanvas("topCanvas", 5);
  s.MakeElement(&top->gameObject(), "top", {0.5f, 0.5f}, {0, 0}, {10, 10});
  Canvas* bottom = s.MakeCanvas("bottomCanvas", 1);
  GameObject* panel = s.MakeElement(&bottom->gameObject(), "panel", {0.5f, 0.5f}, {0, 0}, {300, 300});
  s.MakeElement(panel, "panelChild", {0.5f, 0.5f}, {0, 0}, {10, 10});
  s.MakeElement(&bottom->gameObject(), "afterPanel", {0.5f, 0.5f}, {0, 0}, {10, 10});
  GameObject* label = s.engine.CreateObject("worldLabel");
  label->AddComponent<Text>()->text = "12";
  MakeSprite(s, "front", 1, 0);
  MakeSprite(s, "backHigh", 0, 9);
  MakeSprite(s, "backLow", 0, -3);
  MakeSprite(s, "backHighTwin", 0, 9);
  Canvas* world = s.MakeCanvas("worldCanvas", 100);
  world->renderMode = Canvas::RenderMode::WorldSpace;
  s.MakeElement(&world->gameObject(), "sign", {0.5f, 0.5f}, {0, 0}, {100, 100});

  DrawList list = DrawList::Build(s.engine);
  EXPECT_TRUE(list.hasCamera);
  EXPECT_EQ(Order(list), (Names{"backLow", "backHigh", "backHighTwin", "front", "worldLabel", "sign", "panel",
                                "panelChild", "afterPanel", "top"}));
}

// Each object but the first has exactly one reason to be left out, so a name that turns up in the
// list points to the check that failed.
TEST(DrawList, LeavesOutWhatCannotBeSeen) {
  UiScene s;
  s.MakeCamera({0, 0}, 5);
  MakeSprite(s, "visible", 0, 0);
  MakeSprite(s, "farAway", 0, 0, {100, 0});
  MakeSprite(s, "transparent", 0, 0)->color.a = 0;
  MakeSprite(s, "disabled", 0, 0)->SetEnabled(false);
  MakeSprite(s, "hidden", 0, 0)->gameObject().SetActive(false);
  MakeSprite(s, "noPicture", 0, 0)->sprite.clear();
  GameObject* canvas = &s.MakeCanvas("c")->gameObject();
  s.MakeElement(canvas, "offscreenImage", {0, 0}, {-500, -500}, {10, 10});
  // Created without an image, so its empty text is all it could draw.
  s.MakeElement(canvas, "emptyLabel", {0.5f, 0.5f}, {0, 0}, {10, 10}, {0.5f, 0.5f}, false)->AddComponent<Text>();
  EXPECT_EQ(Order(DrawList::Build(s.engine)), (Names{"visible"}));
}

// World sprites and world texts both need the camera's mapping; a screen canvas does not.
TEST(DrawList, WithoutACameraOnlyScreenCanvasesDraw) {
  UiScene s;
  MakeSprite(s, "sprite", 0, 0);
  s.engine.CreateObject("worldLabel")->AddComponent<Text>()->text = "x";
  s.MakeElement(&s.MakeCanvas("c")->gameObject(), "image", {0.5f, 0.5f}, {0, 0}, {10, 10});
  DrawList list = DrawList::Build(s.engine);
  EXPECT_FALSE(list.hasCamera);
  EXPECT_EQ(Order(list), (Names{"image"}));
}

// The 2 x 1 sprite scaled by (-1, 2) covers 2 x 2 units. With the pivot in its corner at (2, 3)
// and x mirrored, it spans x from 0 to 2 and y from 3 to 5, so its left edge lies two units left
// of the object.
TEST(DrawList, SpritesMapTheirPivotAndSizeThroughTheCamera) {
  UiScene s(1280, 720);
  Camera* cam = s.MakeCamera({1, 1}, 4);
  SpriteRenderer* r = MakeSprite(s, "s", 0, 0, {2, 3});
  r->size = {2, 1};
  r->pivot = {0, 0};
  r->gameObject().transform().SetLocalScale({-1, 2, 1});
  DrawList list = DrawList::Build(s.engine);
  ASSERT_EQ(list.items.size(), 1u);
  const DrawItem& item = list.items[0];
  float ppu = cam->PixelsPerUnit();
  Rect screen = BoundsOf(item.toScreen, item.rect);
  // Mirrored in x and doubled in y, growing from the pivot at the object's position.
  Vec2 at = cam->WorldToScreenPoint({2, 3, 0});
  EXPECT_NEAR(screen.x, at.x - 2 * ppu, 1e-2);
  EXPECT_NEAR(screen.y, at.y, 1e-2);
  EXPECT_NEAR(screen.width, 2 * ppu, 1e-2);
  EXPECT_NEAR(screen.height, 2 * ppu, 1e-2);
  // Mirroring a single axis makes the determinant negative.
  EXPECT_LT(item.toScreen.Determinant(), 0);
}

TEST(DrawList, ButtonsTintAndSwapTheirTargetGraphic) {
  UiScene s;
  GameObject* canvas = &s.MakeCanvas("c")->gameObject();
  GameObject* o = s.MakeElement(canvas, "button", {0.5f, 0.5f}, {0, 0}, {100, 100});
  o->GetComponent<Image>()->sprite = "test/panel";
  o->GetComponent<Image>()->color = {1, 0.5f, 1, 1};
  auto* b = o->AddComponent<Button>();
  b->disabledSprite = "test/circle";
  GameObject* other = s.MakeElement(canvas, "other", {0.5f, 0.5f}, {200, 0}, {100, 100});
  auto* remote = s.MakeElement(canvas, "remote", {0.5f, 0.5f}, {-200, 0}, {100, 100})->AddComponent<Button>();
  remote->targetGraphic = other->GetComponent<Image>();
  remote->interactable = false;

  // Builds a new list on each call, so every check sees the button's current state. An unknown
  // name gives a default item.
  auto find = [&](const char* name) {
    DrawList list = DrawList::Build(s.engine);
    for (const DrawItem& i : list.items) {
      if (i.source->name() == name) return i;
    }
    return DrawItem{};
  };
  EXPECT_EQ(find("button").color, (Color{1, 0.5f, 1, 1}));
  EXPECT_EQ(find("button").sprite, "test/panel");
  b->SetPressed(true);
  // The tint multiplies the image's own colour, it does not replace it.
  EXPECT_NEAR(find("button").color.g, 0.5f * b->pressedColor.g, 1e-6);
  // The button is still pressed here, so this also shows that the disabled look wins over the
  // pressed one.
  b->interactable = false;
  EXPECT_EQ(find("button").sprite, "test/circle");
  EXPECT_NEAR(find("button").color.a, b->disabledColor.a, 1e-6);
  // The remote button's looks go to its target, not to its own image.
  EXPECT_NEAR(find("other").color.a, remote->disabledColor.a, 1e-6);
  EXPECT_EQ(find("remote").color, Color::White());
}

// At 2560 x 1440 the canvas scale is 2, so font size 30 becomes 60 pixels.
TEST(DrawList, TextSizesFollowTheCanvasScaleAndEffectsAreCarried) {
  UiScene s(2560, 1440);
  GameObject* canvas = &s.MakeCanvas("c")->gameObject();
  GameObject* o = s.MakeElement(canvas, "label", {0.5f, 0.5f}, {0, 0}, {200, 50}, {0.5f, 0.5f}, false);
  auto* t = o->AddComponent<Text>();
  t->text = "金钱";
  t->fontSize = 30;
  // Does nothing to the mesh; the test only needs an effect that the item can carry.
  struct Fade : MeshEffect {
    void ModifyMesh(std::vector<UIVertex>&) override {}
  };
  auto* fx = o->AddComponent<Fade>();
  DrawList list = DrawList::Build(s.engine);
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_NEAR(list.items[0].fontPixels, 60, 1e-3);
  EXPECT_EQ(list.items[0].kind, DrawItem::Kind::Text);
  ASSERT_EQ(list.items[0].effects.size(), 1u);
  // A disabled effect is left out by the next Build, while the text itself is still listed.
  fx->SetEnabled(false);
  EXPECT_TRUE(DrawList::Build(s.engine).items[0].effects.empty());
}

}  // namespace
}  // namespace pelvora::test
