/*
 * Checks sound at two levels and then vibration. The first tests run an AudioSource inside an
 * Engine against a backend that plays nothing and notes what happened to its voices, so volumes
 * and stops can be read back by voice number. Later ones open SdlAudio on SDL's own drivers,
 * chosen through an environment variable that must be set before the open. The installed backend
 * and the haptic device are shared by the whole process, so the tests that set them take them away
 * again.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Haptics.h"
#include "platform/Log.h"
#include "render/LogSearch.h"
#include "platform/sdl/SdlAudio.h"

namespace pelvora {
namespace {

// Remembers every voice and what happened to it.
struct Recorder : AudioBackend {
  struct V {
    std::string clip;
    float volume;
    bool loop, playing;
  };
  std::map<Voice, V> voices;
  // Numbers run 1, 2, 3 in the order of the Play calls, which is how the tests know which voice to
  // look up. Zero stays unused because SdlAudio returns it for a clip it cannot play.
  Voice next = 1;
  Voice Play(std::string_view clip, float volume, bool loop) override {
    voices[next] = {std::string(clip), volume, loop, true};
    return next++;
  }
  void Stop(Voice v) override { voices[v].playing = false; }
  void SetVolume(Voice v, float volume) override { voices[v].volume = volume; }
  bool IsPlaying(Voice v) const override { return voices.count(v) && voices.at(v).playing; }
  int Playing() const {
    int n = 0;
    for (auto& [id, v] : voices) n += v.playing;
    return n;
  }
};

struct WithRecorder : ::testing::Test {
  std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
  Engine engine;
  AudioSource* source = nullptr;
  void SetUp() override {
    AudioBackend::Install(rec);
    source = engine.CreateObject("sound")->AddComponent<AudioSource>();
  }
  // The backend is installed process-wide, so without this the recorder would still receive sounds
  // from later tests.
  void TearDown() override { AudioBackend::Install(nullptr); }
};

TEST_F(WithRecorder, PlayReplacesOneShotsOverlapAndStopSilencesBoth) {
  source->clip = "GameTune";
  source->loop = true;
  source->Play();
  source->Play();
  // The second Play started voice 2 and stopped voice 1, so one voice is left.
  EXPECT_EQ(rec->Playing(), 1);
  EXPECT_TRUE(rec->voices[2].loop);
  EXPECT_TRUE(source->isPlaying());
  source->PlayOneShot("click");
  source->PlayOneShot("click");
  // The looping tune and two overlapping clicks.
  EXPECT_EQ(rec->Playing(), 3);
  EXPECT_FALSE(rec->voices[3].loop);
  source->Stop();
  EXPECT_EQ(rec->Playing(), 0);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(WithRecorder, VolumeAndMuteReachSoundsAlreadyPlaying) {
  source->clip = "tune";
  source->volume = 0.5f;
  source->Play();
  source->PlayOneShot("click", 0.5f);
  EXPECT_FLOAT_EQ(rec->voices[1].volume, 0.5f);
  // A one-shot's volume is its own scale times the source's: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(rec->voices[2].volume, 0.25f);
  source->mute = true;
  // Volume and mute are plain fields, so voices already playing are looked at after a step of the
  // engine.
  engine.Step(1.0 / 60);
  EXPECT_FLOAT_EQ(rec->voices[1].volume, 0);
  EXPECT_FLOAT_EQ(rec->voices[2].volume, 0);
  source->PlayOneShot("click");
  EXPECT_FLOAT_EQ(rec->voices[3].volume, 0) << "a muted source plays silently";
  source->mute = false;
  source->volume = 1;
  engine.Step(1.0 / 60);
  EXPECT_FLOAT_EQ(rec->voices[1].volume, 1);
  // The one-shot's own scale of 0.5 has to survive the mute: 1 * 0.5, not 1.
  EXPECT_FLOAT_EQ(rec->voices[2].volume, 0.5f);
}

TEST_F(WithRecorder, HiddenSourcesStopAndStayQuiet) {
  source->clip = "tune";
  source->Play();
  source->PlayOneShot("click");
  source->gameObject().SetActive(false);
  EXPECT_EQ(rec->Playing(), 0);
  source->Play();
  source->PlayOneShot("click");
  // Still the two voices from before hiding: neither later call reached the backend.
  EXPECT_EQ(rec->voices.size(), 2u);
}

TEST(AudioWithoutDevice, SourcesAndTheSilentBackendDoNothingQuietly) {
  Engine engine;
  auto* source = engine.CreateObject("sound")->AddComponent<AudioSource>();
  source->clip = "anything";
  source->Play();
  source->PlayOneShot("other");
  EXPECT_FALSE(source->isPlaying());
  source->Stop();
}

TEST(AudioWithoutDevice, AFailingDriverLeavesTheGameSilent) {
  LogCapture log;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto audio = SdlAudio::Open();
  // Put back before the checks, so that the next test opens the dummy driver again.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio);
  EXPECT_TRUE(test::Mentions(log, LogLevel::Info, "silent"));
}

TEST(AudioWithoutDevice, TheDummyDriverPlaysEveryShippedClip) {
  LogCapture log;
  auto audio = SdlAudio::Open();
  ASSERT_TRUE(audio);
  EXPECT_GE(audio->clipCount(), 9u);
  EXPECT_FALSE(test::Mentions(log, LogLevel::Warning, "recipes"));
  AudioBackend::Voice music = audio->Play("GameBgm", 0.5f, true);
  AudioBackend::Voice click = audio->Play("btnClick", 1, false);
  EXPECT_NE(music, 0u);
  EXPECT_NE(click, music);
  EXPECT_TRUE(audio->IsPlaying(music));
  audio->SetVolume(music, 0.1f);
  audio->Stop(music);
  EXPECT_FALSE(audio->IsPlaying(music));
  // A stopped voice stays stopped when its channel plays something else.
  AudioBackend::Voice again = audio->Play("GameBgm", 0.5f, true);
  // The old number must not come to mean the new sound, even where both use one channel.
  EXPECT_FALSE(audio->IsPlaying(music));
  EXPECT_TRUE(audio->IsPlaying(again));
  // Many sounds at once: none is dropped for want of channels.
  for (int i = 0; i < 60; ++i) EXPECT_NE(audio->Play("getMoney1", 1, false), 0u);
  EXPECT_EQ(audio->Play("noSuchClip", 1, false), 0u);
  EXPECT_EQ(audio->Play("noSuchClip", 1, false), 0u);
  // Two requests for the unknown clip, one line in the log.
  EXPECT_EQ(test::Mentions(log, "noSuchClip"), 1);
}

TEST(Haptics, ImpactsGoToTheRegisteredDeviceOnly) {
  struct Counter : HapticDevice {
    int rumbles = 0;
    float strength = 0;
    void Rumble(float s, int ms) override {
      ++rumbles;
      strength = s;
      EXPECT_GT(ms, 0);
    }
  };
  Haptics::LightImpact();
  EXPECT_FALSE(Haptics::available());
  auto device = std::make_shared<Counter>();
  Haptics::Register(device);
  Haptics::LightImpact();
  EXPECT_TRUE(Haptics::available());
  EXPECT_EQ(device->rumbles, 1);
  EXPECT_GT(device->strength, 0);
  EXPECT_LT(device->strength, 0.6f) << "a light impact";
  // Registering null takes the device away, so the next impact leaves its count at 1.
  Haptics::Register(nullptr);
  Haptics::LightImpact();
  EXPECT_EQ(device->rumbles, 1);
}

}  // namespace
}  // namespace pelvora
