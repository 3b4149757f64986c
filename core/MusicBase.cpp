#include "core/MusicBase.h"

#include "core/StoreKeys.h"
#include "platform/Engine.h"

namespace pelvora {

void MusicBase::Awake() {
  instance = this;
  engine().DontDestroyOnLoad(&gameObject());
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

void MusicBase::Apply() {}

void MusicBase::PlaySound(std::string_view clip) { playing_ = std::string(clip); }

}  // namespace pelvora
