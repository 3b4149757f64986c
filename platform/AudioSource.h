#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/AudioBackend.h"
#include "platform/Component.h"

namespace pelvora {

// A sound player on an object. `Play` starts `clip` and replaces what `Play` started before;
// `PlayOneShot` plays a clip once on top of everything; `Stop` silences both. Volume and mute
// apply to every sound of the source, also while they play. Sounds stop when the source is
// disabled or destroyed.
class AudioSource : public Component {
 public:
  // Clip name, as the recipes in resources/audio/clips.json name them.
  std::string clip;
  float volume = 1;
  bool mute = false;
  bool loop = false;

  void Play();
  void PlayOneShot(std::string_view clipName, float volumeScale = 1);
  void Stop();
  // Whether the clip started by `Play` still sounds.
  bool isPlaying() const;

  void LateUpdate() override { Apply(); }
  void OnDisable() override { Stop(); }

 private:
  struct Playing {
    AudioBackend::Voice voice;
    float scale;
  };
  float Effective(float scale) const;
  // Sends volume or mute changes made since the last call.
  void Apply();
  void Forget();
  AudioBackend::Voice main_ = 0;
  std::vector<Playing> oneShots_;
  float appliedVolume_ = 1;
  bool appliedMute_ = false;
};

}  // namespace pelvora
