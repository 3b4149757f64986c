/*
 * Drives a world button through presses, taps and drags and watches its outcomes: the click count,
 * the rumble count, the click look, the picture's scale and the sound played. The fixture builds
 * one button on bare floor, so no button of the shop takes its touches, and registers a haptic
 * device that merely counts. Tests then vary the button's floorNum and Click, the vibration
 * setting or an open panel, and check which of the outcomes still happen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TouchFixture.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "platform/Haptics.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "screens/VibrationController.h"

namespace pelvora {
namespace {

using testing::TouchFixture;

struct CountingDevice : HapticDevice {
  int rumbles = 0;
  void Rumble(float, int) override { ++rumbles; }
};

// World buttons of our own on bare floor, with a haptic device that counts.
class ButtonTest : public TouchFixture {
 protected:
  void SetUp() override {
    StartAt(1280, 720);
    device = std::make_shared<CountingDevice>();
    Haptics::Register(device);
    button = MakeButton(kAt, 1.5f, &clicks);
    // Created inactive, so that a visible look later in a test can come only from a click. It is
    // also the button's first child, which the caption test relies on.
    GameObject* look = engine->CreateObject("look", &button->gameObject(), false);
    look->AddComponent<SpriteRenderer>()->sprite = "effects/spark";
    click = look;
    // One frame runs with the finished button in place before a test touches it.
    Frame();
  }
  // The registration outlives the fixture unless it is cleared, and the next test would then
  // rumble this test's device.
  void TearDown() override { Haptics::Register(nullptr); }

  Vec2 On() { return ScreenOf(kAt); }
  bool ClickShown() { return click->activeSelf(); }

  // Bare floor in the first view, away from every button of the shop.
  static constexpr Vec3 kAt{-8, -4, 0};
  std::shared_ptr<CountingDevice> device;
  ButtonManager* button = nullptr;
  GameObject* click = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ALockedCountersButtonDoesNothingAndTheSameButtonWithoutItsCounterFires) {
  ASSERT_EQ(progress().WorkbenchLevel()[1], 0) << "counter 1 starts locked";
  button->floorNum = 1;
  Tap(On());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(device->rumbles, 0) << "no feedback either";
  button->floorNum = 0;  // open from the start
  Tap(On());
  EXPECT_EQ(clicks, 1);
  // -1 ties the button to no counter, so no lock applies; 0 to 5 name counters, and other values
  // are covered by the next test.
  button->floorNum = -1;
  Tap(On());
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, AFloorNumberThatNamesNoCounterIsReportedOnceAndDoesNothing) {
  // The capture has to exist before the first tap, since that is the tap that writes the message;
  // the second must add none.
  LogCapture log;
  button->floorNum = 6;
  Tap(On());
  Tap(On());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log.Count("ButtonManager testButton: floorNum 6 names no counter (0 to 5); the button does nothing"), 1);
}

TEST_F(ButtonTest, TheClickLookShowsForHalfASecondAfterTheLastOfTwoQuickTaps) {
  button->Click = click;
  Tap(On());
  EXPECT_TRUE(ClickShown());
  engine->Advance(0.3);
  Tap(On());
  // Now 0.6 seconds have passed since the first tap but 0.3 since the second, so a timer left over
  // from the first would already have hidden the look. The 0.25 below brings the second to 0.55,
  // just past its half second.
  engine->Advance(0.3);
  EXPECT_TRUE(ClickShown()) << "the second tap started the half second again";
  engine->Advance(0.25);
  EXPECT_FALSE(ClickShown());
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(device->rumbles, 2);
}

TEST_F(ButtonTest, WithVibrationOffTapsShowTheirFeedbackWithoutVibrating) {
  button->Click = click;
  ASSERT_NE(VibrationController::instance, nullptr);
  EXPECT_TRUE(VibrationController::instance->vibrate) << "on by default";
  VibrationController::instance->SetVibrate(false);
  // The stored value is the reverse of the field: 1 means vibration is off.
  EXPECT_EQ(store->GetInt(StoreKeys::kVibrate), 1);
  Tap(On());
  EXPECT_TRUE(ClickShown());
  EXPECT_EQ(device->rumbles, 0);
  // The choice is kept: the next game starts without vibration.
  Restart();
  // The instance is read again here because the restart builds a new game; an earlier pointer
  // would belong to the old one.
  EXPECT_FALSE(VibrationController::instance->vibrate);
}

TEST_F(ButtonTest, ATapPunchesThePictureAndPlaysTheButtonsSound) {
  GameObject& picture = button->gameObject();
  Vec3 rest = picture.transform().localScale();
  Press(On());
  EXPECT_LT(picture.transform().localScale().x, rest.x) << "the press sinks it";
  Release(On());
  EXPECT_GT(picture.transform().localScale().x, rest.x) << "the tap punches it out";
  EXPECT_EQ(SourceBase::instance->recent().back(), "btnClick");
  EXPECT_EQ(device->rumbles, 1);
  engine->Advance(0.3);
  // The comparison is exact: the punch has to end on the very scale it began from, or repeated
  // taps would slowly change the button's size.
  EXPECT_EQ(picture.transform().localScale(), rest) << "and it settles";
}

TEST_F(ButtonTest, APressThatBecomesADragSpringsBackAndClicksNothing) {
  GameObject& picture = button->gameObject();
  Vec3 rest = picture.transform().localScale();
  Vec2 p = On();
  Press(p);
  ASSERT_LT(picture.transform().localScale().x, rest.x);
  // Twelve pixels down in three steps is far enough to count as a drag. The scale is checked
  // before the release, so it is the drag itself, not the lifted finger, that frees the button.
  Vec2 end = MoveBy(p, {0, -12}, 3);
  EXPECT_EQ(picture.transform().localScale(), rest) << "the drag let go of the button";
  Release(end);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(device->rumbles, 0);
}

TEST_F(ButtonTest, WhileAPanelIsOpenAButtonWithAClickLookStillFiresUnderNoInterface) {
  // The panels cover the screen and take the taps themselves; a world button is reached only
  // where the interface leaves the floor open.
  button->Click = click;
  controller().panel_Shop->SetActive(true);
  EXPECT_TRUE(ButtonManager::UIIsShow());
  // OnClick is called directly, because a tap on the screen would go to the panel and not put the
  // button's own check to the test.
  button->OnClick();
  EXPECT_EQ(clicks, 0) << "the pointer is over the open panel";
  controller().OnClose(nullptr);
  EXPECT_FALSE(ButtonManager::UIIsShow());
  button->OnClick();
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TheCaptionIsTheFirstChildsLabel) {
  // The first child is the look from SetUp, which carries a SpriteRenderer and no Text.
  EXPECT_EQ(button->text(), nullptr) << "the first child has no label";
  // The holder stays inactive until its caption and ButtonManager are both in place, so the button
  // finds the label whenever it looks for it.
  GameObject* holder = engine->CreateObject("b2", nullptr, false);
  GameObject* caption = engine->CreateObject("caption", holder);
  auto* label = caption->AddComponent<Text>();
  auto* b = holder->AddComponent<ButtonManager>();
  holder->SetActive(true);
  EXPECT_EQ(b->text(), label);
}

}  // namespace
}  // namespace pelvora
