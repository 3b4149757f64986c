#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace pelvora {

// Where audio sources send their sounds. The default plays nothing (tests, headless runs, no
// device); a window backend installs a real one while it lives.
class AudioBackend {
 public:
  using Voice = uint64_t;  // 0: nothing plays
  virtual ~AudioBackend() = default;

  // Starts a clip by name at `volume` (0..1), over and over when `loop` is set.
  virtual Voice Play(std::string_view clip, float volume, bool loop) = 0;
  virtual void Stop(Voice voice) = 0;
  virtual void SetVolume(Voice voice, float volume) = 0;
  virtual bool IsPlaying(Voice voice) const = 0;

  // The backend in use.
  static AudioBackend& Current();
  // Replaces the backend; nullptr restores the silent one.
  static void Install(std::shared_ptr<AudioBackend> backend);
};

// Plays nothing and answers that nothing plays.
class NullAudioBackend : public AudioBackend {
 public:
  Voice Play(std::string_view, float, bool) override { return 0; }
  void Stop(Voice) override {}
  void SetVolume(Voice, float) override {}
  bool IsPlaying(Voice) const override { return false; }
};

}  // namespace pelvora
