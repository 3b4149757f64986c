/*
 * Plays one music track at a time on top of AudioPlayer and publishes itself as the shared
 * instance.
 */
#include "core/MusicBase.h"

#include "core/StoreKeys.h"
#include "platform/AudioSource.h"

namespace pelvora {

MusicBase::MusicBase() : AudioPlayer(StoreKeys::kMusicVolume, StoreKeys::kMusicIsMute) {}

void MusicBase::Awake() {
  instance = this;
  SetUp();
}

void MusicBase::OnDestroy() {
  // An older player destroyed late must not clear its successor's pointer.
  if (instance == this) instance = nullptr;
}

void MusicBase::PlaySound(std::string_view clip) {
  playing_ = std::string(clip);
  if (!audioSource_) return;
  audioSource_->Stop();
  // Looping is the source's own setting.
  audioSource_->clip = playing_;
  audioSource_->Play();
}

}  // namespace pelvora
