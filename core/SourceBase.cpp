#include "core/SourceBase.h"

#include "core/StoreKeys.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"

namespace pelvora {

void SourceBase::Play(std::string_view clip) {
  if (instance) instance->PlaySound(clip);
}

void SourceBase::Awake() {
  instance = this;
  engine().DontDestroyOnLoad(&gameObject());
  audioSource_ = GetComponent<AudioSource>();
  if (!audioSource_) audioSource_ = gameObject().AddComponent<AudioSource>();
  // Reading applies the stored values; writing them back stores the defaults on a first start.
  float v = Volume();
  bool m = isMute();
  SetVolume(v);
  SetIsMute(m);
}

void SourceBase::OnDestroy() {
  if (instance == this) instance = nullptr;
}

float SourceBase::Volume() {
  _Volume = engine().store().GetFloat(StoreKeys::kSoundVolume, 1);
  Apply();
  return _Volume;
}

void SourceBase::SetVolume(float v) {
  _Volume = v;
  engine().store().SetFloat(StoreKeys::kSoundVolume, v);
  Apply();
}

bool SourceBase::isMute() {
  _isMute = engine().store().GetInt(StoreKeys::kSoundIsMute, 0) != 0;
  Apply();
  return _isMute;
}

void SourceBase::SetIsMute(bool mute) {
  _isMute = mute;
  engine().store().SetInt(StoreKeys::kSoundIsMute, mute ? 1 : 0);
  Apply();
}

void SourceBase::Apply() {
  if (!audioSource_) return;
  audioSource_->volume = _Volume;
  audioSource_->mute = _isMute;
}

void SourceBase::PlaySound(std::string_view clip) {
  recent_.emplace_back(clip);
  if (recent_.size() > 32) recent_.erase(recent_.begin());
  if (audioSource_) audioSource_->PlayOneShot(clip);
}

}  // namespace pelvora
