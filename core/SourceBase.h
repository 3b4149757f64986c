#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"

namespace pelvora {

class AudioSource;

// The effects player: plays named clips once, on top of each other, with a stored volume and
// mute switch.
class SourceBase : public Component {
 public:
  static inline SourceBase* instance = nullptr;

  // Plays the clip on the effects player when it exists (the game scene's components may run
  // in tests without one).
  static void Play(std::string_view clip);

  float Volume();
  void SetVolume(float v);
  bool isMute();
  void SetIsMute(bool mute);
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
  void Apply();
  AudioSource* audioSource_ = nullptr;
  float _Volume = 1;
  bool _isMute = false;
  std::vector<std::string> recent_;
};

}  // namespace pelvora
