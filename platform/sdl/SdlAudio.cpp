/*
 * Renders the clips of a recipe file to WAV data in memory, loads them as mixer chunks and plays
 * them by name. Play answers a voice that packs a channel number with that channel's generation, a
 * count raised at each new sound there. Stop, SetVolume and IsPlaying go through ChannelOf, which
 * turns down a voice whose channel has since been given to another sound.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Synth.h"

namespace pelvora {
namespace {

constexpr int kChannels = 32;
constexpr int kMaxChannels = 128;

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

std::shared_ptr<SdlAudio> SdlAudio::Open(const std::string& recipes) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(std::string("No audio (") + SDL_GetError() + "); the game runs silent.");
    return nullptr;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Info(std::string("No audio device (") + Mix_GetError() + "); the game runs silent.");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::shared_ptr<SdlAudio> audio(new SdlAudio());
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&audio->rate_, &format, &channels);
  // One counter for each channel the mixer really allocated, so the vector's size doubles as the
  // channel count.
  audio->generation_.assign(static_cast<size_t>(Mix_AllocateChannels(kChannels)), 0);

  auto path = Resources::PathOf(recipes);
  auto text = path ? Resources::ReadFile(*path) : std::nullopt;
  if (!text) {
    Log::Warning("The sound recipes " + recipes + " are missing; no sounds.");
    return audio;
  }
  SynthBook book = Synth::Parse(*text);
  for (const std::string& e : book.errors) Log::Warning("Sound recipes: " + e);
  for (const ClipRecipe& r : book.clips) {
    std::string wav = Synth::ToWav(Synth::Render(r, audio->rate_));
    // The final 1 makes the mixer free the stream. The chunk holds its own samples, so wav may go
    // at the end of the pass.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
      Log::Warning("The sound " + r.name + " cannot be loaded: " + Mix_GetError());
      continue;
    }
    audio->chunks_[r.name] = chunk;
  }
  return audio;
}

SdlAudio::~SdlAudio() {
  // Sounds stop first, and chunks are freed while the mixer is still open.
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::ChannelOf(Voice voice) const {
  if (voice == 0) return -1;
  // Voice 0x30005 means channel 4 in generation 3; once that channel has started a fourth sound,
  // the answer is -1.
  size_t channel = static_cast<size_t>(voice & 0xFFFF) - 1;
  if (channel >= generation_.size() || generation_[channel] != static_cast<uint32_t>(voice >> 16)) return -1;
  return static_cast<int>(channel);
}

AudioBackend::Voice SdlAudio::Play(std::string_view clip, float volume, bool loop) {
  auto it = std::find_if(chunks_.begin(), chunks_.end(), [&](auto& kv) { return kv.first == clip; });
  if (it == chunks_.end()) {
    // The insert succeeds once per name, so a missing clip asked for every frame is logged a
    // single time.
    if (warned_.insert(std::string(clip)).second) Log::Warning("No sound named '" + std::string(clip) + "'.");
    return 0;
  }
  int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
  // Doubling takes 32 channels to 64 and then 128, where growth ends and a further sound is
  // dropped with voice 0.
  if (channel < 0 && generation_.size() < kMaxChannels) {
    // Every channel is busy: open more rather than drop the sound.
    generation_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(generation_.size()) * 2)), 0);
    channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
  }
  if (channel < 0 || static_cast<size_t>(channel) >= generation_.size()) return 0;
  Mix_Volume(channel, MixVolume(volume));
  uint32_t gen = ++generation_[static_cast<size_t>(channel)];
  // Storing channel + 1 keeps the low bits above zero, so a real voice on channel 0 differs from
  // the 0 that means no sound.
  return (static_cast<Voice>(gen) << 16) | static_cast<Voice>(channel + 1);
}

void SdlAudio::Stop(Voice voice) {
  int channel = ChannelOf(voice);
  if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudio::SetVolume(Voice voice, float volume) {
  int channel = ChannelOf(voice);
  if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool SdlAudio::IsPlaying(Voice voice) const {
  int channel = ChannelOf(voice);
  return channel >= 0 && Mix_Playing(channel) != 0;
}

}  // namespace pelvora
