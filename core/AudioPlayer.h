#pragma once

#include <string_view>

#include "platform/Component.h"

namespace pelvora {

class AudioSource;

// What the music and effects players share: an audio source on the same object and a volume
// and mute switch kept in the store (reading applies the stored value, writing stores it).
class AudioPlayer : public Component {
 public:
  float Volume();
  void SetVolume(float v);
  bool isMute();
  void SetIsMute(bool mute);

 protected:
  AudioPlayer(std::string_view volumeKey, std::string_view muteKey) : volumeKey_(volumeKey), muteKey_(muteKey) {}
  // Takes the audio source and writes the stored (or default) settings back.
  void SetUp();
  AudioSource* audioSource_ = nullptr;

 private:
  void Apply();
  std::string_view volumeKey_, muteKey_;
  float _Volume = 1;
  bool _isMute = false;
};

}  // namespace pelvora
