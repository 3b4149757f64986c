/*
 * Checks which interface elements lie under a screen point, and in what order. Each test builds
 * canvases and elements through UiScene, then asks UIHitTest::RaycastAll and compares the names,
 * topmost first. No frames are run, so changes to order, visibility or render mode have to show in
 * the very next query.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Text.h"
#include "ui/UiScene.h"

namespace pelvora::test {
namespace {

// Keeps the order of the hits, so comparing the names also checks the stacking.
std::vector<std::string> Names(const std::vector<GameObject*>& hits) {
  std::vector<std::string> out;
  for (GameObject* o : hits) out.push_back(o->name());
  return out;
}

using Names_ = std::vector<std::string>;

// The panel covers x 440 to 840 and y 160 to 560. Inner fills its lower-left 100 by 100, and deep
// covers 480 to 500 by 200 to 220 in the middle of inner, so the point (450, 170) misses deep but
// still hits inner.
TEST(UiHitTest, NestedElementsAreHitTopmostFirstWithoutClipping) {
  UiScene scene;
  GameObject* root = &scene.MakeCanvas("canvas")->gameObject();
  root->GetComponent<RectTransform>();
  GameObject* panel = scene.MakeElement(root, "panel", {0.5f, 0.5f}, {0, 0}, {400, 400});
  GameObject* inner = scene.MakeElement(panel, "inner", {0, 0}, {0, 0}, {100, 100}, {0, 0});
  // Anchored to the panel's top-right corner and shifted by 10, it covers x 850 to 900 and y 570
  // to 620, wholly outside the panel.
  scene.MakeElement(panel, "outside", {1, 1}, {10, 10}, {50, 50}, {0, 0});
  scene.MakeElement(inner, "deep", {0.5f, 0.5f}, {0, 0}, {20, 20});

  EXPECT_EQ(Names(UIHitTest::RaycastAll({440 + 50, 160 + 50})), (Names_{"deep", "inner", "panel"}));
  EXPECT_EQ(Names(UIHitTest::RaycastAll({440 + 10, 160 + 10})), (Names_{"inner", "panel"}));
  // A child drawn outside its parent is still hit there.
  EXPECT_EQ(Names(UIHitTest::RaycastAll({840 + 20, 560 + 20})), (Names_{"outside"}));
  // The canvas spans the screen but carries no graphic of its own in the results, so an empty
  // corner counts as no interface at all.
  EXPECT_TRUE(UIHitTest::RaycastAll({5, 5}).empty());
  EXPECT_FALSE(UIHitTest::IsPointerOverUI({5, 5}));
}

TEST(UiHitTest, LaterSiblingsAndHigherLayersAreOnTop) {
  UiScene scene;
  Canvas* low = scene.MakeCanvas("low", 1);
  Canvas* high = scene.MakeCanvas("high", 5);
  Canvas* lowTwin = scene.MakeCanvas("lowTwin", 1);
  scene.MakeElement(&low->gameObject(), "a", {0.5f, 0.5f}, {0, 0}, {100, 100});
  scene.MakeElement(&low->gameObject(), "b", {0.5f, 0.5f}, {0, 0}, {100, 100});
  scene.MakeElement(&high->gameObject(), "h", {0.5f, 0.5f}, {0, 0}, {100, 100});
  scene.MakeElement(&lowTwin->gameObject(), "t", {0.5f, 0.5f}, {0, 0}, {100, 100});
  // Equal orders: the canvas created later is drawn later, so it is on top.
  EXPECT_EQ(Names(UIHitTest::RaycastAll({640, 360})), (Names_{"h", "t", "b", "a"}));

  // Now the lowest order, so h drops from first to last while the others keep their places.
  high->sortingOrder = -1;
  EXPECT_EQ(Names(UIHitTest::RaycastAll({640, 360})), (Names_{"t", "b", "a", "h"}));
}

TEST(UiHitTest, NestedCanvasesHitInlineOrAsTheirOwnLayer) {
  UiScene scene;
  Canvas* root = scene.MakeCanvas("root", 0);
  scene.MakeElement(&root->gameObject(), "under", {0.5f, 0.5f}, {0, 0}, {100, 100});
  // The order of 10 has no effect while the canvas is inline. It counts only once overrideSorting
  // is set below.
  Canvas* nested = scene.MakeCanvas("nested", 10, {1280, 720}, 0.5f, &root->gameObject());
  // Fills the root, so that the centre of inNested falls on the same screen point as its
  // neighbours.
  nested->GetComponent<RectTransform>()->Stretch();
  scene.MakeElement(&nested->gameObject(), "inNested", {0.5f, 0.5f}, {0, 0}, {100, 100});
  scene.MakeElement(&root->gameObject(), "over", {0.5f, 0.5f}, {0, 0}, {100, 100});

  // Inline: drawn in hierarchy order, between its siblings.
  EXPECT_EQ(Names(UIHitTest::RaycastAll({640, 360})), (Names_{"over", "inNested", "under"}));
  // Its own layer: its order puts it above the root canvas.
  nested->overrideSorting = true;
  EXPECT_EQ(Names(UIHitTest::RaycastAll({640, 360})), (Names_{"inNested", "over", "under"}));
}

TEST(UiHitTest, HiddenElementsAreNotHit) {
  struct Case {
    const char* what;
    // Receives both objects because some cases hide the element itself and others hide it through
    // its canvas.
    std::function<void(GameObject& element, GameObject& canvas)> hide;
  } cases[] = {
      {"inactive object", [](GameObject& e, GameObject&) { e.SetActive(false); }},
      {"inactive parent", [](GameObject&, GameObject& c) { c.SetActive(false); }},
      {"disabled image", [](GameObject& e, GameObject&) { e.GetComponent<Image>()->SetEnabled(false); }},
      {"not a raycast target", [](GameObject& e, GameObject&) { e.GetComponent<Image>()->raycastTarget = false; }},
      {"fully transparent", [](GameObject& e, GameObject&) { e.GetComponent<Image>()->color.a = 0; }},
      {"disabled canvas", [](GameObject&, GameObject& c) { c.GetComponent<Canvas>()->SetEnabled(false); }},
      {"canvas without raycaster", [](GameObject&, GameObject& c) { c.GetComponent<GraphicRaycaster>()->SetEnabled(false); }},
      {"scaled to nothing", [](GameObject& e, GameObject&) { e.transform().SetLocalScale({0, 0, 1}); }},
  };
  for (const Case& c : cases) {
    UiScene scene;
    GameObject* canvas = &scene.MakeCanvas("canvas")->gameObject();
    GameObject* e = scene.MakeElement(canvas, "e", {0.5f, 0.5f}, {0, 0}, {100, 100});
    // The element must be hittable first. Otherwise the empty result after hiding would prove
    // nothing.
    ASSERT_EQ(UIHitTest::RaycastAll({640, 360}).size(), 1u) << c.what;
    c.hide(*e, *canvas);
    EXPECT_TRUE(UIHitTest::RaycastAll({640, 360}).empty()) << c.what;
  }
}

// A label ignores the pointer until raycastTarget is set, even though it has text and lies under
// the point.
TEST(UiHitTest, LabelsAreNotTargetsUnlessAskedAndCustomAreasNarrowHits) {
  UiScene scene;
  GameObject* canvas = &scene.MakeCanvas("canvas")->gameObject();
  GameObject* label = scene.MakeElement(canvas, "label", {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, false);
  auto* text = label->AddComponent<Text>();
  text->text = "hello";
  EXPECT_TRUE(UIHitTest::RaycastAll({640, 360}).empty());
  text->raycastTarget = true;
  EXPECT_EQ(UIHitTest::RaycastAll({640, 360}).size(), 1u);

  // A round button: only the circle inside the square counts.
  struct Round : Image {
    // Can only narrow the hit area. The distance is measured in screen pixels from the pivot,
    // which is the centre here, and 50 is half the element's side at this scene's scale of 1.
    bool IsRaycastLocationValid(Vec2 p) const override {
      Vec2 c = GetComponent<RectTransform>()->ScreenPosition();
      return (p - c).Length() <= 50;
    }
  };
  GameObject* round = scene.MakeElement(canvas, "round", {0, 0}, {100, 100}, {100, 100}, {0.5f, 0.5f}, false);
  round->AddComponent<Round>();
  EXPECT_EQ(Names(UIHitTest::RaycastAll({100, 100})), (Names_{"round"}));
  // Inside the square, since 48 is less than 50 on each axis, but about 67.9 from the centre and
  // so outside the circle.
  EXPECT_TRUE(UIHitTest::RaycastAll({100 + 48, 100 + 48}).empty());
}

// The hud has order -100 against the world canvas's default, yet it still comes first: screen
// layers go before world canvases whatever their sorting order.
TEST(UiHitTest, WorldCanvasesComeAfterScreenLayersAndNeedACamera) {
  UiScene scene;
  Canvas* world = scene.MakeCanvas("world");
  world->renderMode = Canvas::RenderMode::WorldSpace;
  world->GetComponent<RectTransform>()->sizeDelta = {200, 200};
  scene.MakeElement(&world->gameObject(), "sign", {0.5f, 0.5f}, {0, 0}, {200, 200});
  Canvas* hud = scene.MakeCanvas("hud", -100);
  scene.MakeElement(&hud->gameObject(), "hud", {0.5f, 0.5f}, {0, 0}, {50, 50});
  // No camera shows the world canvas yet.
  EXPECT_EQ(Names(UIHitTest::RaycastAll({640, 360})), (Names_{"hud"}));
  // Looks at the world origin, which puts the sign at the middle of the screen, under the tested
  // point.
  scene.MakeCamera({0, 0}, 5);
  EXPECT_EQ(Names(UIHitTest::RaycastAll({640, 360})), (Names_{"hud", "sign"}));
}

}  // namespace
}  // namespace pelvora::test
