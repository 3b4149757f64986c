#pragma once

#include <string>
#include <string_view>

#include "core/AudioPlayer.h"

namespace pelvora {

// The music player: one looping track at a time.
class MusicBase : public AudioPlayer {
 public:
  static inline MusicBase* instance = nullptr;
  MusicBase();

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
  std::string playing_;
};

}  // namespace pelvora
