/*
 * Runs the prompt, alert, toast, loading spinner, settings panel and user agreement inside a
 * started game and checks what the player sees and what is stored. Most tests start the game, open
 * a dialog, then tap widgets or call their handlers and read the widget state back. Settings tests
 * that need stored values write them before Start(), and others read the store after a change. The
 * last test needs no game: it feeds texts straight to the agreement's check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MusicBase.h"
#include "core/SourceBase.h"
#include "platform/ui/Image.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Toggle.h"
#include "screens/AlertScript.h"
#include "screens/Prompting.h"
#include "screens/RotateImage.h"
#include "screens/SettingPanel.h"
#include "screens/ToastScript.h"
#include "screens/UserProtocol.h"
#include "screens/VibrationController.h"
#include "shop/ShopFixture.h"

namespace pelvora {
namespace {

using testing::ShopFixture;

// Actions made by Record() append their label to `ran`, so a test sees which callbacks ran and in
// what order. They capture the fixture itself, so they must not run after it is gone.
class DialogsTest : public ShopFixture {
 protected:
  Prompting& prompt() { return *dialogs().prompting; }
  // Reads the button's own active flag, not that of its parents, and counts an empty reference as
  // not shown.
  static bool ShownRect(Ref<RectTransform>& r) { return r && r->gameObject().activeSelf(); }
  std::vector<std::string> ran;
  Prompting::Action Record(std::string what) {
    return [this, what] { ran.push_back(what); };
  }
};

// The three forms: which buttons show, where OK and cancel go, and which action each runs.
TEST_F(DialogsTest, ThePromptsThreeFormsShowTheirButtonsAndRunTheirActions) {
  Start();
  // Two actions without a fourth argument give the buy form: the first action belongs to the
  // purchasing button, not to OK.
  prompt().Show("buy?", Record("buy"), Record("cancel"));
  EXPECT_TRUE(prompt().shown());
  EXPECT_EQ(prompt().promptingText->text, "buy?");
  EXPECT_FALSE(ShownRect(prompt().okButton));
  EXPECT_TRUE(ShownRect(prompt().cancelButton));
  EXPECT_TRUE(ShownRect(prompt().purchasingButton));
  Tap(&prompt().purchasingButton->gameObject());
  // Comparing the whole list also proves that cancel did not run along with the purchase.
  EXPECT_EQ(ran, std::vector<std::string>{"buy"});
  EXPECT_FALSE(prompt().shown());

  // The fourth argument turns the same two actions into an OK and cancel pair, placed 107 to
  // either side of the centre.
  prompt().Show("ok?", Record("ok"), Record("cancel2"), true);
  EXPECT_TRUE(ShownRect(prompt().okButton));
  EXPECT_TRUE(ShownRect(prompt().cancelButton));
  EXPECT_FALSE(ShownRect(prompt().purchasingButton));
  EXPECT_EQ(prompt().okButton->anchoredPosition, (Vec2{107, -90}));
  EXPECT_EQ(prompt().cancelButton->anchoredPosition, (Vec2{-107, -90}));
  Tap(&prompt().cancelButton->gameObject());
  EXPECT_EQ(ran.back(), "cancel2");

  // A single action leaves OK alone, so it moves back to the centre at x = 0.
  prompt().Show("note", Record("ok alone"));
  EXPECT_TRUE(ShownRect(prompt().okButton));
  EXPECT_FALSE(ShownRect(prompt().cancelButton));
  EXPECT_FALSE(ShownRect(prompt().purchasingButton));
  EXPECT_EQ(prompt().okButton->anchoredPosition, (Vec2{0, -90}));
  Tap(&prompt().okButton->gameObject());
  EXPECT_EQ(ran.back(), "ok alone");
  EXPECT_FALSE(prompt().shown());
}

TEST_F(DialogsTest, APromptWithoutAnOkActionClosesOnOk) {
  Start();
  prompt().Show("just read this", nullptr);
  prompt().OkButtonOnClick();
  EXPECT_FALSE(prompt().shown());
  EXPECT_TRUE(ran.empty());
}

// Hiding forgets OK and cancel but keeps the buy action; a form given no action keeps the one
// remembered before.
TEST_F(DialogsTest, HidingForgetsOkAndCancelButKeepsTheBuyAction) {
  Start();
  prompt().Show("first", Record("buy"), Record("cancel"));
  prompt().Hide();
  // The handlers are called directly, which reaches them even while the prompt is hidden.
  prompt().OkButtonOnClick();
  prompt().CancelButtonOnClick();
  EXPECT_TRUE(ran.empty()) << "after Hide() OK and cancel run nothing";
  // Null for both actions must not erase the buy action kept from "first", two steps and one
  // Hide() earlier.
  prompt().Show("again", nullptr, nullptr);
  prompt().PurchasingButtonOnClick();
  EXPECT_EQ(ran, std::vector<std::string>{"buy"}) << "the buy action remembered earlier";
  // Even a false fourth argument makes the first action the one OK runs; left out, that action
  // would go to the purchasing button.
  prompt().Show("pair", Record("ok"), Record("cancel"), false);
  prompt().Show("pair again", nullptr, nullptr, false);
  prompt().OkButtonOnClick();
  EXPECT_EQ(ran.back(), "ok") << "an absent action keeps the one given before";
}

TEST_F(DialogsTest, TheAlertsButtonsBothCloseItAndItsPicturesAndTextsAreSet) {
  Start();
  AlertScript& alert = *AlertScript::alert;
  alert.SetUIStyle("ui/window", "ui/btn_gold", "ui/btn_grey");
  alert.Show("Title", "Message");
  GameObject* first = alert.gameObject().child(0);
  EXPECT_EQ(first->GetComponent<Image>()->sprite, "ui/window");
  EXPECT_EQ(first->Find("BtnYes")->GetComponent<Image>()->sprite, "ui/btn_gold");
  EXPECT_EQ(TextOf(first->Find("label")), "Title");
  EXPECT_EQ(TextOf(first->Find("Info")), "Message");
  for (const char* button : {"BtnYes", "BtnNo"}) {
    // Each button needs a freshly shown alert: the tap in the first pass closes it, and the second
    // button would otherwise pass without doing anything.
    alert.Show("Title", "Message");
    Tap(first->Find(button));
    EXPECT_FALSE(alert.gameObject().activeSelf()) << button;
  }
}

TEST_F(DialogsTest, AToastHidesItselfAfterItsTimeEachTimeItShows) {
  Start();
  ToastScript& toast = *dialogs().toast;
  toast.DestroyTime = 2;
  toast.Show("ui/gold_icon", "one");
  // Three seconds pass in all before the next check, more than the toast's 2. It is still up only
  // because the second Show() restarted the time, leaving 0.5 s; the 0.6 s after that ends it.
  engine->Advance(1.5);
  toast.Show("ui/coin_icon", "two");
  engine->Advance(1.5);
  EXPECT_TRUE(toast.gameObject().activeSelf()) << "showing again starts its time again";
  EXPECT_EQ(TextOf(toast.gameObject().child(0)->Find("Info")), "two");
  EXPECT_EQ(toast.gameObject().child(0)->Find("Image")->GetComponent<Image>()->sprite, "ui/coin_icon");
  engine->Advance(0.6);
  EXPECT_FALSE(toast.gameObject().activeSelf());
}

TEST_F(DialogsTest, TheSpinnerTurnsTenDegreesAFrameWhateverTheFrameTime) {
  Start();
  dialogs().ShowLoading(60, "", nullptr);
  GameObject* spinner = dialogs().loading->Find("spinner");
  ASSERT_NE(spinner->GetComponent<RotateImage>(), nullptr);
  float before = spinner->transform().localRotationZ();
  // Two frames of very different length, 1/60 s and 0.25 s, must add 10 degrees each. A turn
  // scaled by time would make the second one 15 times larger.
  engine->Step(1.0 / 60);
  engine->Step(0.25);
  EXPECT_FLOAT_EQ(spinner->transform().localRotationZ(), before + 20);
}

// ---- settings ----

class SettingsTest : public ShopFixture {
 protected:
  SettingPanel& settings() { return *controller().panel_Setting->GetComponent<SettingPanel>(); }
  void OpenSettings() { Tap("hud/settings"); }
  // The pointer drags a slider to `value` (0..1) along its bar.
  void Slide(Ref<Scrollbar>& bar, float value) { bar->SetValue(value); }
};

TEST_F(SettingsTest, TheSlidersShowTheVolumesAndSilenceAsZero) {
  // The values are stored before Start() so that the game loads them. The sound volume of 0.7 is
  // stored next to the mute flag to show that the flag wins on the slider while the volume itself
  // is kept apart.
  store->SetFloat(StoreKeys::kMusicVolume, 0.4f);
  store->SetInt(StoreKeys::kSoundIsMute, 1);
  store->SetFloat(StoreKeys::kSoundVolume, 0.7f);
  Start();
  OpenSettings();
  ASSERT_TRUE(Shown(controller().panel_Setting.Get()));
  EXPECT_FLOAT_EQ(settings()._musicBar->value(), 0.4f);
  EXPECT_FLOAT_EQ(settings()._musicImage->fillAmount, 0.4f);
  EXPECT_FLOAT_EQ(settings()._soundBar->value(), 0) << "a muted player shows silence";
  EXPECT_FLOAT_EQ(settings()._soundImage->fillAmount, 0);
  EXPECT_TRUE(settings()._OpenVibrate->isOn());
  EXPECT_FALSE(settings()._CloseVibrate->isOn());
}

TEST_F(SettingsTest, ZeroKeepsTheLastVolumeAndAnyLevelAboveUnmutes) {
  Start();
  OpenSettings();
  Slide(settings()._musicBar, 0.6f);
  EXPECT_FLOAT_EQ(MusicBase::instance->Volume(), 0.6f);
  // Sliding to 0 changes neither the volume nor the mute flag of the music, so 0.6 from the step
  // before must still be there.
  Slide(settings()._musicBar, 0);
  EXPECT_FLOAT_EQ(MusicBase::instance->Volume(), 0.6f) << "0 leaves the music at its last audible volume";
  EXPECT_FALSE(MusicBase::instance->isMute());
  // Muted by hand first, so that the slide to 0.3 has something to undo. It must clear the flag in
  // the player and in the store.
  SourceBase::instance->SetIsMute(true);
  Slide(settings()._soundBar, 0.3f);
  EXPECT_FALSE(SourceBase::instance->isMute());
  EXPECT_FLOAT_EQ(SourceBase::instance->Volume(), 0.3f);
  EXPECT_FLOAT_EQ(settings()._soundImage->fillAmount, 0.3f);
  EXPECT_EQ(store->GetInt(StoreKeys::kSoundIsMute, -1), 0);
}

TEST_F(SettingsTest, TheSliderFollowsTheFinger) {
  Start();
  OpenSettings();
  // Goes through real pointer input instead of setting the bar's value: a press a quarter of the
  // way along the bar must give a volume near 0.25. A frame runs after the press and another after
  // the release.
  Rect bar = settings()._musicBar->GetComponent<RectTransform>()->ScreenRect();
  Vec2 at{bar.x + bar.width * 0.25f, bar.y + bar.height / 2};
  engine->input().PointerDown(at);
  engine->Step(1.0 / 60);
  engine->input().PointerUp(at);
  engine->Step(1.0 / 60);
  EXPECT_NEAR(MusicBase::instance->Volume(), 0.25f, 0.02f);
}

TEST_F(SettingsTest, VibrationIsOneChoiceOfTwoSwitchesAndOffStoresOne) {
  Start();
  OpenSettings();
  Tap(&settings()._CloseVibrate->gameObject());
  EXPECT_FALSE(VibrationController::instance->vibrate);
  // The stored value is inverted: 1 means vibration is off and 0 means it is on. The default of -1
  // tells a missing key from either.
  EXPECT_EQ(store->GetInt(StoreKeys::kVibrate, -1), 1);
  EXPECT_TRUE(settings()._CloseVibrate->isOn());
  EXPECT_FALSE(settings()._OpenVibrate->isOn());
  // The two switches act as one choice, so a second tap must not leave both of them off.
  Tap(&settings()._CloseVibrate->gameObject());
  EXPECT_TRUE(settings()._CloseVibrate->isOn()) << "tapping the switch that is on leaves it on";
  EXPECT_EQ(store->GetInt(StoreKeys::kVibrate, -1), 1);
  Tap(&settings()._OpenVibrate->gameObject());
  EXPECT_TRUE(VibrationController::instance->vibrate);
  EXPECT_EQ(store->GetInt(StoreKeys::kVibrate, -1), 0);
}

TEST_F(SettingsTest, WhatThePlayerSetsIsThereAfterARestart) {
  Start();
  OpenSettings();
  Slide(settings()._musicBar, 0.35f);
  Slide(settings()._soundBar, 0.8f);
  Tap(&settings()._CloseVibrate->gameObject());
  Tap("panel_Setting/window/close");
  EXPECT_FALSE(Shown(controller().panel_Setting.Get()));
  // Everything checked below has to come from the store, since the game is started anew.
  // settings() looks the panel up at each call, so no reference to the old one is carried across.
  Restart();
  OpenSettings();
  EXPECT_FLOAT_EQ(settings()._musicBar->value(), 0.35f);
  EXPECT_FLOAT_EQ(settings()._soundBar->value(), 0.8f);
  EXPECT_FALSE(settings()._OpenVibrate->isOn());
  EXPECT_TRUE(settings()._CloseVibrate->isOn());
  EXPECT_FALSE(VibrationController::instance->vibrate);
}

// ---- user agreement ----

TEST_F(SettingsTest, TheAgreementOpensFromTheDisplayAndTheSettingsInThePlayersLanguage) {
  Start();
  for (const char* from : {"hud/agreement", "panel_Setting/window/agreement"}) {
    SCOPED_TRACE(from);
    // The second button sits inside the settings panel, which has to be open before it can be
    // tapped; the one on the display needs no such step.
    if (std::string(from).starts_with("panel_")) OpenSettings();
    Tap(from);
    GameObject* panel = controller().panel_UserProtocol.Get();
    ASSERT_TRUE(Shown(panel));
    std::string text = TextAt("panel_UserProtocol/window/view/content/text");
    EXPECT_TRUE(text.starts_with("Pelvora User Agreement")) << text.substr(0, 40);
    // The content's height must have grown with the text, or the scrolled view could not reach the
    // end of it.
    auto* content = Ui("panel_UserProtocol/window/view/content")->GetComponent<RectTransform>();
    EXPECT_GT(content->sizeDelta.y, 400) << "the whole text is in the scrolled content";
    Tap("panel_UserProtocol/window/close");
    EXPECT_FALSE(Shown(panel));
    EXPECT_EQ(SourceBase::instance->recent().back(), "ClosePanel");
  }
}

TEST(AgreementText, NeedsATitleABlankLineAndParagraphs) {
  std::string problem;
  EXPECT_TRUE(UserProtocol::CheckAgreement("Title\n\nSome text.\n", problem)) << problem;
  // The refused texts cover, in order: no blank line, nothing at all, a title with no blank line
  // after it, a missing title, no paragraph after the blank line, Windows line ends, and bytes
  // that are not valid UTF-8.
  for (const char* bad : {"{", "", "Title\nno blank line\n", "\n\nText", "Title\n\n\n", "Title\r\n\r\nText",
                          "Title\n\n\xff\xfe"}) {
    EXPECT_FALSE(UserProtocol::CheckAgreement(bad, problem)) << bad;
  }
}

}  // namespace
}  // namespace pelvora
