#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AudioBackend.h"

struct Mix_Chunk;

namespace pelvora {

// Audio through SDL_mixer: every clip of the recipe file is synthesised once when the device
// opens, and each sound plays on a mixer channel of its own.
class SdlAudio : public AudioBackend {
 public:
  // Nothing, with the reason logged, when no audio device opens.
  static std::shared_ptr<SdlAudio> Open(const std::string& recipes = "audio/clips.json");
  ~SdlAudio() override;

  Voice Play(std::string_view clip, float volume, bool loop) override;
  void Stop(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsPlaying(Voice voice) const override;

  size_t clipCount() const { return chunks_.size(); }
  int sampleRate() const { return rate_; }

 private:
  SdlAudio() = default;
  // The channel a voice plays on while it is still that channel's sound; -1 otherwise.
  int ChannelOf(Voice voice) const;

  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::vector<uint32_t> generation_;
  std::set<std::string, std::less<>> warned_;
  int rate_ = 0;
};

}  // namespace pelvora
