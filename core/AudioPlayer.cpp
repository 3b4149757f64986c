#include "core/AudioPlayer.h"

#include "platform/AudioSource.h"
#include "platform/Engine.h"

namespace pelvora {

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
  _Volume = engine().store().GetFloat(volumeKey_, 1);
  Apply();
  return _Volume;
}

void AudioPlayer::SetVolume(float v) {
  _Volume = v;
  engine().store().SetFloat(volumeKey_, v);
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

void AudioPlayer::Apply() {
  if (!audioSource_) return;
  audioSource_->volume = _Volume;
  audioSource_->mute = _isMute;
}

}  // namespace pelvora
