#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/AudioPlayer.h"

namespace pelvora {

// The effects player: plays named clips once, on top of each other.
class SourceBase : public AudioPlayer {
 public:
  static inline SourceBase* instance = nullptr;
  SourceBase();

  // Plays the clip on the effects player when it exists (the game scene's components may run
  // in tests without one).
  static void Play(std::string_view clip);

  void SetSourceVolum(float volume, bool mute) {
    SetVolume(volume);
    SetIsMute(mute);
  }
  void PlaySound(std::string_view clip);
  // Clips asked for so far, newest last (kept short); lets tests and tools see what sounded.
  const std::vector<std::string>& recent() const { return recent_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<std::string> recent_;
};

}  // namespace pelvora
