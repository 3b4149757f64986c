#pragma once

#include <string_view>

#include "platform/Component.h"

namespace pelvora {

class AudioSource;

// What the music and effects players share: an audio source on the same object and a volume
// and mute switch kept in the store (reading applies the stored value, writing stores it).
// Volumes are kept within 0..1 whether read or set. A second mute, never stored, silences the
// player while a video plays, so the player's own choice survives every video.
class AudioPlayer : public Component {
 public:
  float Volume();
  void SetVolume(float v);
  bool isMute();
  void SetIsMute(bool mute);
  // The video mute: not stored, and it leaves the player's stored mute as it is.
  void SetVideoMute(bool mute);
  bool videoMute() const { return videoMute_; }
  // What the source hears: muted by the player's choice or by a video.
  bool silenced() const { return _isMute || videoMute_; }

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
  bool videoMute_ = false;
};

}  // namespace pelvora
