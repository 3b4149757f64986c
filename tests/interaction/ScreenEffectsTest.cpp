/*
 * Builds small scenes in code and checks components that change what a screen shows or how it
 * takes input: localized labels and pictures, a vertex colour gradient, a circular hit area and a
 * one-finger receiver. The first group changes the language and reads the components back without
 * touching them again. The hit tests cast points in screen pixels, so their numbers follow from
 * the scene size. The receiver tests play a gesture frame by frame and compare the list of
 * callbacks it caused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/EventManager.h"
#include "core/Events.h"
#include "core/XLocalization.h"
#include "platform/Collider2D.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "screens/OneTouchReceiver.h"
#include "screens/TestImageCustomCollideerRect.h"
#include "screens/XGradient.h"
#include "screens/XLocalize.h"
#include "ui/UiScene.h"

namespace pelvora {
namespace {

// The chosen language is static and outlives a test, so it is reset on both sides: a leftover from
// an earlier test cannot decide these results, and English or Chinese does not leak into the next
// one.
class LocalizeTest : public ::testing::Test {
 protected:
  void SetUp() override { XLocalization::Reset(); }
  void TearDown() override { XLocalization::Reset(); }
  test::UiScene scene;
};

TEST_F(LocalizeTest, LabelsAndPicturesFollowTheLanguageTextsSetByCodeDoNot) {
  XLocalization::language("English");
  GameObject* canvas = &scene.MakeCanvas("canvas")->gameObject();
  GameObject* label = scene.MakeElement(canvas, "label", {0.5f, 0.5f}, {0, 0}, {200, 40}, {0.5f, 0.5f}, false);
  auto* text = label->AddComponent<Text>();
  auto* byTable = label->AddComponent<XLocalize>();
  byTable->Key = "关闭";
  // The key is set after the component was added, so it is loaded by hand. The sign further down
  // takes the other route: it stays inactive until its key is in place, and waking fills it.
  byTable->LoadKey();
  GameObject* picture = scene.MakeElement(canvas, "picture", {0.5f, 0.5f}, {0, 0}, {50, 50});
  auto* pictureKey = picture->AddComponent<XLocalize>();
  pictureKey->Key = "设置";
  pictureKey->LoadKey();
  GameObject* sign = scene.engine.CreateObject("sign", nullptr, false);
  auto* sprite = sign->AddComponent<SpriteRenderer>();
  sign->AddComponent<XLocalize>()->Key = "商店";
  sign->SetActive(true);  // filled as it wakes
  GameObject* plain = scene.engine.CreateObject("plain");
  auto* byCode = plain->AddComponent<Text>();
  // Get returns the text for the language of this moment. No XLocalize sits on this object, so
  // nothing rewrites the string when the language changes.
  byCode->text = XLocalization::Get("关闭");

  EXPECT_EQ(text->text, "Close");
  // On a picture the translated key becomes a sprite name inside a folder named after the
  // language: 设置 turns into Settings under UI/English/. A label gets the bare translation.
  EXPECT_EQ(picture->GetComponent<Image>()->sprite, "UI/English/Settings");
  EXPECT_EQ(pictureKey->filePath, "UI/English/");
  EXPECT_EQ(sprite->sprite, "UI/English/Shop");

  // No LoadKey follows the switch, so the components have to pick up the new language by
  // themselves.
  XLocalization::language("Chinese");
  EXPECT_EQ(text->text, "关闭");
  EXPECT_EQ(picture->GetComponent<Image>()->sprite, "UI/Chinese/设置");
  EXPECT_EQ(sprite->sprite, "UI/Chinese/商店");
  EXPECT_EQ(byCode->text, "Close") << "a text set by code keeps its language until its owner refreshes it";
}

// A key without a translation is shown as it is, so a gap in the table appears as readable text
// and not as an empty label.
TEST_F(LocalizeTest, AMissingKeyShowsTheKey) {
  XLocalization::language("English");
  GameObject* o = scene.engine.CreateObject("o", nullptr, false);
  auto* text = o->AddComponent<Text>();
  o->AddComponent<XLocalize>()->Key = "no such text";
  o->SetActive(true);
  EXPECT_EQ(text->text, "no such text");
}

TEST(XGradientTest, EightBitColoursDriveTheGradientAndAFlatMeshTakesTheTop) {
  Engine engine;
  GameObject* o = engine.CreateObject("title");
  o->AddComponent<Text>()->text = "Lv 12";
  auto* g = o->AddComponent<XGradient>();
  EXPECT_EQ(g->topColor32(), (Color32{255, 255, 255, 255})) << "white at the top by default";
  EXPECT_EQ(g->bottomColor32(), (Color32{0, 0, 0, 255})) << "black at the bottom";
  g->SetTopColor({255, 204, 0, 255});
  g->SetBottomColor({255, 0, 0, 128});
  std::vector<UIVertex> flat;
  // The three vertices share y = 3, so the mesh has no height to measure a fraction against. They
  // start black, which proves that the gradient replaces the colour: multiplying black by the top
  // colour would leave it black.
  for (float x : {0.0f, 4.0f, 9.0f}) flat.push_back({{x, 3}, {0, 0}, Color::Black()});
  g->ModifyMesh(flat);
  for (const UIVertex& v : flat) EXPECT_EQ(Color32::FromColor(v.color), (Color32{255, 204, 0, 255}));
  // The lowest and highest vertices are the two ends of the gradient, so they must get the pure
  // bottom and top colours, alpha included.
  std::vector<UIVertex> tall = {{{0, 0}, {0, 0}, Color::White()}, {{0, 10}, {0, 1}, Color::White()}};
  g->ModifyMesh(tall);
  EXPECT_EQ(Color32::FromColor(tall[0].color), (Color32{255, 0, 0, 128}));
  EXPECT_EQ(Color32::FromColor(tall[1].color), (Color32{255, 204, 0, 255}));
  // 2 is cut to 1 and gives 255, -1 is cut to 0, and 0.5 * 255 = 127.5 rounds up to 128.
  EXPECT_EQ(Color32::FromColor({2, -1, 0.5f, 1}), (Color32{255, 0, 128, 255})) << "out of range channels are clamped";
}

TEST(CircleHitTest, TapsCountInsideTheCircleOnlyAndTheRectangleAloneWithoutOne) {
  test::UiScene scene(1280, 720);
  GameObject* canvas = &scene.MakeCanvas("canvas")->gameObject();
  GameObject* round = scene.MakeElement(canvas, "round", {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, false);
  auto* image = round->AddComponent<TestImageCustomCollideerRect>();
  auto* circle = round->AddComponent<CircleCollider2D>();
  circle->radius = 50;
  // The circle only lends its radius and offset to the image. Disabling it must not change the hit
  // test.
  circle->SetEnabled(false);
  image->collider2d = circle;
  EXPECT_EQ(UIHitTest::RaycastAll({640, 360}).size(), 1u);
  EXPECT_EQ(UIHitTest::RaycastAll({640 + 45, 360}).size(), 1u) << "inside the circle, near its edge";
  // The corner point is 45 away on both axes, about 63.6 from the centre: beyond the radius of 50,
  // yet inside the square, whose half side is 50.
  EXPECT_TRUE(UIHitTest::RaycastAll({640 + 45, 360 + 45}).empty()) << "in the square's corner";
  circle->offset = {20, 0};
  // With the centre moved to x = 660 the point lies (25, 30) away, about 39 units. From the old
  // centre it would be (45, 30), about 54, and miss.
  EXPECT_EQ(UIHitTest::RaycastAll({640 + 45, 360 + 30}).size(), 1u) << "the circle moved by its offset";
  image->collider2d = nullptr;
  EXPECT_EQ(UIHitTest::RaycastAll({640 + 45, 360 + 45}).size(), 1u) << "no circle: the rectangle decides";
  EXPECT_TRUE(UIHitTest::RaycastAll({640 + 55, 360}).empty()) << "never outside the rectangle";
}

TEST(CircleHitTest, TheCircleScalesWithTheCanvas) {
  test::UiScene scene(2560, 1440);  // twice the reference size: two pixels per canvas unit
  GameObject* canvas = &scene.MakeCanvas("canvas")->gameObject();
  GameObject* round = scene.MakeElement(canvas, "round", {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.5f, 0.5f}, false);
  auto* image = round->AddComponent<TestImageCustomCollideerRect>();
  auto* circle = round->AddComponent<CircleCollider2D>();
  circle->radius = 50;
  circle->SetEnabled(false);
  image->collider2d = circle;
  // The radius of 50 units covers 100 pixels here, so 90 pixels to the side is a hit. A radius
  // taken as plain pixels would reject it.
  EXPECT_EQ(UIHitTest::RaycastAll({1280 + 90, 720}).size(), 1u);
  // 80 pixels on both axes is about 113 from the centre: outside the circle, though still within
  // the square's half side of 100 pixels.
  EXPECT_TRUE(UIHitTest::RaycastAll({1280 + 80, 720 + 80}).empty());
}

// The one-finger receiver over a world object.
struct ReceiverScene : ::testing::Test {
  test::UiScene scene;
  OneTouchReceiver* receiver = nullptr;
  std::vector<std::string> heard;
  ReceiverScene() {
    scene.MakeCamera({0, 0}, 5);
    scene.engine.CreateObject("EventManager")->AddComponent<EventManager>();
    // The pad stays inactive until its collider and callbacks are attached, so it wakes complete.
    // The event manager already exists by then.
    GameObject* o = scene.engine.CreateObject("pad", nullptr, false);
    // The box reaches from -1 to 1 around the origin. The hit-check test picks its press points by
    // this range.
    o->AddComponent<BoxCollider2D>()->size = {2, 2};
    receiver = o->AddComponent<OneTouchReceiver>();
    receiver->eventWhenTouchDown.push_back([this](Vec3 p) { heard.push_back("down " + Where(p)); });
    receiver->eventWhenTouchMove.push_back([this](Vec3 p) { heard.push_back("move " + Where(p)); });
    receiver->eventWhenTouchUp.push_back([this](Vec3 p) { heard.push_back("up " + Where(p)); });
    o->SetActive(true);
    scene.Frame();
  }
  // Rounding to whole units absorbs the small error of going from world to screen and back. Halves
  // round away from zero, so 0.5 is heard as 1.
  static std::string Where(Vec3 p) { return std::to_string(static_cast<int>(std::lround(p.x))); }
  Vec2 Screen(float worldX) { return Camera::main()->WorldToScreenPoint({worldX, 0, 0}); }
  // A frame after each step lets the receiver see press, move and release separately. The release
  // repeats the last position, so it adds no movement of its own.
  void Gesture(float from, float to) {
    Input& in = scene.engine.input();
    in.PointerDown(Screen(from));
    scene.Frame();
    in.PointerMove(Screen(to));
    scene.Frame();
    in.PointerUp(Screen(to));
    scene.Frame();
  }
};

TEST_F(ReceiverScene, ForwardsPressHoldAndReleaseAsWorldPoints) {
  Gesture(0, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"down 0", "move 3", "up 3"}));
}

TEST_F(ReceiverScene, WithTheHitCheckAPressBesideTheObjectIsNotForwarded) {
  receiver->checkIfHitThisObject = true;
  // The press at x = 4 misses the box and is dropped, but the check covers the press alone: the
  // move and the release of the same gesture still arrive.
  Gesture(4, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"move 3", "up 3"}));
  heard.clear();
  Gesture(0.5f, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"down 1", "move 3", "up 3"}));
}

TEST_F(ReceiverScene, DisableAndEnableInputSwitchForwarding) {
  EventManager::TriggerEvent(Events::kDisableInput);
  EXPECT_FALSE(receiver->isEnabled);
  Gesture(0, 3);
  EXPECT_TRUE(heard.empty());
  // The gesture made while input was off is lost, not queued: after enabling, the count is exactly
  // the three calls of the new gesture.
  EventManager::TriggerEvent(Events::kEnableInput);
  Gesture(0, 3);
  EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
}  // namespace pelvora
