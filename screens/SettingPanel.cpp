/*
 * Keeps two volume sliders and a pair of vibration switches in step with the audio players and the
 * vibration controller. Bind wires the widgets; after that, each enabling of the panel copies the
 * current state into them, and each change by the player goes the other way, through the Update
 * and Click handlers. The players and the controller own the values, so the panel keeps no copy of
 * its own.
 */
#include "screens/SettingPanel.h"

#include "core/GameManager.h"
#include "core/MusicBase.h"
#include "core/SourceBase.h"
#include "platform/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Toggle.h"
#include "screens/UiParts.h"
#include "screens/VibrationController.h"

namespace pelvora {
namespace {

// A missing or muted player shows as 0: muted at a volume of 0.7, it gives an empty bar while the
// 0.7 stays in the player.
void ShowLevel(Ref<Scrollbar>& bar, Ref<Image>& fill, AudioPlayer* player) {
  float v = !player || player->isMute() ? 0 : player->Volume();
  if (Scrollbar* b = bar.Get()) b->SetValue(v, false);
  if (Image* f = fill.Get()) f->fillAmount = v;
}

// A slider moved to a level above 0: the player hears it again at that level.
void TakeLevel(Ref<Scrollbar>& bar, Ref<Image>& fill, AudioPlayer* player) {
  Scrollbar* b = bar.Get();
  // The negated comparison turns away NaN as well as 0.
  if (!b || !(b->value() > 0)) return;
  if (player && player->isMute()) player->SetIsMute(false);
  if (Image* f = fill.Get()) f->fillAmount = b->value();
  if (player) player->SetVolume(b->value());
}

}  // namespace

// Looks up every widget before asking parts.ok(), so one missing part does not keep the others
// from being wired. Listeners are added without removing earlier ones, so this runs once per
// panel.
bool SettingPanel::Bind(UiParts& parts) {
  _musicBar = parts.Get<Scrollbar>("window/music/bar", "a slider");
  _musicImage = parts.Get<Image>("window/music/bar/fill", "an image");
  _soundBar = parts.Get<Scrollbar>("window/sound/bar", "a slider");
  _soundImage = parts.Get<Image>("window/sound/bar/fill", "an image");
  _OpenVibrate = parts.Get<Toggle>("window/vibrate/on", "a switch");
  _CloseVibrate = parts.Get<Toggle>("window/vibrate/off", "a switch");
  if (Scrollbar* b = _musicBar.Get()) b->AddListener([this](float) { UpdateMusic(); });
  if (Scrollbar* b = _soundBar.Get()) b->AddListener([this](float) { UpdateSound(); });
  // The two switches act as one choice: tapping the one already on leaves it on.
  auto pair = [this](Ref<Toggle>& self, bool meaning) {
    if (Toggle* t = self.Get()) {
      t->AddListener([this, t, meaning](bool on) {
        if (on) ClickVibrate(meaning);
        else t->SetIsOn(true, false);
      });
    }
  };
  // Switching on _CloseVibrate ends in ClickVibrate(false), which turns the other switch off.
  pair(_OpenVibrate, true);
  pair(_CloseVibrate, false);
  if (auto* b = parts.Get<Button>("window/close", "a button")) b->AddListener([this] { OnClose(); });
  if (auto* b = parts.Get<Button>("window/agreement", "a button")) b->AddListener([this] { OpenUserProtocol(); });
  return parts.ok();
}

void SettingPanel::InitializeSettingBar() {
  ShowLevel(_musicBar, _musicImage, MusicBase::instance);
  ShowLevel(_soundBar, _soundImage, SourceBase::instance);
  // Without a vibration controller the switches show vibration as on.
  bool on = !VibrationController::instance || VibrationController::instance->vibrate;
  if (Toggle* t = _OpenVibrate.Get()) t->SetIsOn(on, false);
  if (Toggle* t = _CloseVibrate.Get()) t->SetIsOn(!on, false);
}

void SettingPanel::UpdateMusic() { TakeLevel(_musicBar, _musicImage, MusicBase::instance); }

void SettingPanel::UpdateSound() { TakeLevel(_soundBar, _soundImage, SourceBase::instance); }

void SettingPanel::ClickVibrate(bool isVibrate) {
  if (VibrationController* v = VibrationController::instance) v->SetVibrate(isVibrate);
  // Both switches are set whichever was tapped, always to opposite values.
  if (Toggle* t = _OpenVibrate.Get()) t->SetIsOn(isVibrate, false);
  if (Toggle* t = _CloseVibrate.Get()) t->SetIsOn(!isVibrate, false);
}

void SettingPanel::OnClose() { gameObject().SetActive(false); }

void SettingPanel::OpenUserProtocol() {
  if (auto* gm = engine().FindObjectOfType<GameManager>()) gm->ClickUserProtocol();
}

}  // namespace pelvora
