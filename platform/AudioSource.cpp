/*
 * Keeps the one audio backend all sources share and steers each source's voices through it.
 * Starting a sound first sends pending volume or mute changes to the voices already held, then
 * gives the new voice its level directly.
 */
#include "platform/AudioSource.h"

#include <algorithm>

namespace pelvora {
namespace {

// Built on first use, and Install swaps null for a silent backend, so Current can always
// dereference it.
std::shared_ptr<AudioBackend>& Slot() {
  static std::shared_ptr<AudioBackend> backend = std::make_shared<NullAudioBackend>();
  return backend;
}

}  // namespace

AudioBackend& AudioBackend::Current() { return *Slot(); }

void AudioBackend::Install(std::shared_ptr<AudioBackend> backend) {
  Slot() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
}

// With volume 0.8 and scale 1.5 the product 1.2 is clamped to 1.
float AudioSource::Effective(float scale) const { return mute ? 0 : std::clamp(volume * scale, 0.0f, 1.0f); }

void AudioSource::Forget() {
  AudioBackend& b = AudioBackend::Current();
  // Finished one-shots are dropped before another is added; otherwise the list would grow until
  // Stop.
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [&](const Playing& p) { return !b.IsPlaying(p.voice); }),
                  oneShots_.end());
}

void AudioSource::Play() {
  AudioBackend& b = AudioBackend::Current();
  // Stopping comes before the checks, so Play with an empty clip or on an inactive source still
  // silences the old voice.
  if (main_) b.Stop(main_);
  main_ = 0;
  if (clip.empty() || !IsActiveAndEnabled()) return;
  Apply();
  main_ = b.Play(clip, Effective(1), loop);
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
  if (clipName.empty() || !IsActiveAndEnabled()) return;
  Forget();
  Apply();
  // Voice 0 is not kept. The scale is, because Apply needs it to recompute this shot's level.
  if (auto v = AudioBackend::Current().Play(clipName, Effective(volumeScale), false)) {
    oneShots_.push_back({v, volumeScale});
  }
}

void AudioSource::Stop() {
  AudioBackend& b = AudioBackend::Current();
  if (main_) b.Stop(main_);
  main_ = 0;
  for (const Playing& p : oneShots_) b.Stop(p.voice);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const { return main_ && AudioBackend::Current().IsPlaying(main_); }

void AudioSource::Apply() {
  if (appliedVolume_ == volume && appliedMute_ == mute) return;
  appliedVolume_ = volume;
  appliedMute_ = mute;
  AudioBackend& b = AudioBackend::Current();
  if (main_) b.SetVolume(main_, Effective(1));
  for (const Playing& p : oneShots_) b.SetVolume(p.voice, Effective(p.scale));
}

}  // namespace pelvora
