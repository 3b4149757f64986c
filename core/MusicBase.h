#pragma once

#include <string>
#include <string_view>

#include "platform/Component.h"

namespace pelvora {

class AudioSource;

// The music player: one looping track at a time, with a stored volume and mute switch.
class MusicBase : public Component {
 public:
  static inline MusicBase* instance = nullptr;

  float Volume();
  void SetVolume(float v);
  bool isMute();
  void SetIsMute(bool mute);
  void SetMusicVolum(float volume, bool mute) {
    SetVolume(volume);
    SetIsMute(mute);
  }
  // Stops the current track and starts this one.
  void PlaySound(std::string_view clip);
  const std::string& playing() const { return playing_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  void Apply();
  AudioSource* audioSource_ = nullptr;
  float _Volume = 1;
  bool _isMute = false;
  std::string playing_;
};

}  // namespace pelvora
