#include "core/MusicBase.h"

#include "core/StoreKeys.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"

namespace pelvora {

void MusicBase::Awake() {
  instance = this;
  engine().DontDestroyOnLoad(&gameObject());
  audioSource_ = GetComponent<AudioSource>();
  if (!audioSource_) audioSource_ = gameObject().AddComponent<AudioSource>();
  float v = Volume();
  bool m = isMute();
  SetVolume(v);
  SetIsMute(m);
}

void MusicBase::OnDestroy() {
  if (instance == this) instance = nullptr;
}

float MusicBase::Volume() {
  _Volume = engine().store().GetFloat(StoreKeys::kMusicVolume, 1);
  Apply();
  return _Volume;
}

void MusicBase::SetVolume(float v) {
  _Volume = v;
  engine().store().SetFloat(StoreKeys::kMusicVolume, v);
  Apply();
}

bool MusicBase::isMute() {
  _isMute = engine().store().GetInt(StoreKeys::kMusicIsMute, 0) != 0;
  Apply();
  return _isMute;
}

void MusicBase::SetIsMute(bool mute) {
  _isMute = mute;
  engine().store().SetInt(StoreKeys::kMusicIsMute, mute ? 1 : 0);
  Apply();
}

void MusicBase::Apply() {
  if (!audioSource_) return;
  audioSource_->volume = _Volume;
  audioSource_->mute = _isMute;
}

void MusicBase::PlaySound(std::string_view clip) {
  playing_ = std::string(clip);
  if (!audioSource_) return;
  audioSource_->Stop();
  audioSource_->clip = playing_;
  audioSource_->loop = true;
  audioSource_->Play();
}

}  // namespace pelvora
