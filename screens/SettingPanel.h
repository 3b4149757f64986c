#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

class Image;
class Scrollbar;
class Toggle;
class UiParts;

// The settings: music and sound volumes on two sliders, and vibration on or off. What the
// player sets is stored by the audio players and the vibration switch, so it survives restarts.
// A slider drawn to 0 shows silence but keeps the last audible volume.
class SettingPanel : public Component {
 public:
  Ref<Scrollbar> _musicBar, _soundBar;
  Ref<Image> _musicImage, _soundImage;
  Ref<Toggle> _OpenVibrate, _CloseVibrate;

  void InitializeSettingBar();
  void UpdateMusic();
  void UpdateSound();
  void ClickVibrate(bool isVibrate);
  void OnClose();
  // Opens the user agreement through the game controller.
  void OpenUserProtocol();

  void OnEnable() override { InitializeSettingBar(); }
  // Finds the sliders, fills and switches in the panel's layout tree and binds them; false
  // with the fault in `parts` when one is missing.
  bool Bind(UiParts& parts);
};

}  // namespace pelvora
