#include "core/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/AudioSource.h"
#include "platform/Engine.h"

namespace pelvora {
namespace {

// A stored or asked volume outside 0..1 is taken as the nearest end; one that is not a number
// at all as full volume, the default.
float ClampVolume(float v) { return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void AudioPlayer::SetUp() {
  engine().DontDestroyOnLoad(&gameObject());
  audioSource_ = GetComponent<AudioSource>();
  if (!audioSource_) audioSource_ = gameObject().AddComponent<AudioSource>();
  // Reading applies the stored values; writing them back stores the defaults on a first start.
  float v = Volume();
  bool m = isMute();
  SetVolume(v);
  SetIsMute(m);
}

float AudioPlayer::Volume() {
  _Volume = ClampVolume(engine().store().GetFloat(volumeKey_, 1));
  Apply();
  return _Volume;
}

void AudioPlayer::SetVolume(float v) {
  _Volume = ClampVolume(v);
  engine().store().SetFloat(volumeKey_, _Volume);
  Apply();
}

bool AudioPlayer::isMute() {
  _isMute = engine().store().GetInt(muteKey_, 0) != 0;
  Apply();
  return _isMute;
}

void AudioPlayer::SetIsMute(bool mute) {
  _isMute = mute;
  engine().store().SetInt(muteKey_, mute ? 1 : 0);
  Apply();
}

void AudioPlayer::SetVideoMute(bool mute) {
  videoMute_ = mute;
  Apply();
}

void AudioPlayer::Apply() {
  if (!audioSource_) return;
  audioSource_->volume = _Volume;
  audioSource_->mute = silenced();
}

}  // namespace pelvora
