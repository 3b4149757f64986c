/*
 * Plays one-shot sound effects through a static pointer to the player that awoke last, and
 * remembers the latest 32 clip names.
 */
#include "core/SourceBase.h"

#include "core/StoreKeys.h"
#include "platform/AudioSource.h"

namespace pelvora {

SourceBase::SourceBase() : AudioPlayer(StoreKeys::kSoundVolume, StoreKeys::kSoundIsMute) {}

void SourceBase::Play(std::string_view clip) {
  if (instance) instance->PlaySound(clip);
}

void SourceBase::Awake() {
  instance = this;
  SetUp();
}

void SourceBase::OnDestroy() {
  // A newer player may have taken over the pointer in its Awake, so an older one must leave it
  // alone.
  if (instance == this) instance = nullptr;
}

void SourceBase::PlaySound(std::string_view clip) {
  // Recorded before the audio source is checked, so a clip is listed even when nothing could sound
  // it.
  recent_.emplace_back(clip);
  if (recent_.size() > 32) recent_.erase(recent_.begin());
  if (audioSource_) audioSource_->PlayOneShot(clip);
}

}  // namespace pelvora
