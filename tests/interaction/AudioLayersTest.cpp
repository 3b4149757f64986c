/*
 * Checks how the music and effects players combine the player's stored settings with a temporary
 * mute used for videos. Each test starts a game, changes a setting through the player objects,
 * GameManager or the store itself, and then compares what the AudioSource really does with what
 * the store keeps. The two have to agree for the player's own choices, while the video mute
 * reaches the sources without being stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/GameManager.h"
#include "core/MusicBase.h"
#include "core/SourceBase.h"
#include "core/StoreKeys.h"
#include "platform/AudioSource.h"
#include "support/GameFixture.h"

namespace pelvora {
namespace {

using testing::GameFixture;

class AudioLayersTest : public GameFixture {
 protected:
  void SetUp() override { StartGame(); }
  MusicBase& music() { return *MusicBase::instance; }
  SourceBase& sound() { return *SourceBase::instance; }
  static AudioSource& SourceOf(AudioPlayer& p) { return *p.GetComponent<AudioSource>(); }
};

TEST_F(AudioLayersTest, AFreshInstallPlaysAtFullVolumeUnmutedAndStoresTheFourSettings) {
  for (auto key : {StoreKeys::kMusicVolume, StoreKeys::kSoundVolume}) {
    ASSERT_TRUE(store->HasKey(key)) << key;
    EXPECT_FLOAT_EQ(store->GetFloat(key), 1) << key;
  }
  for (auto key : {StoreKeys::kMusicIsMute, StoreKeys::kSoundIsMute}) {
    ASSERT_TRUE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetInt(key), 0) << key;
  }
  EXPECT_FALSE(SourceOf(music()).mute);
  EXPECT_FLOAT_EQ(SourceOf(sound()).volume, 1);
}

TEST_F(AudioLayersTest, MutingTheEffectsLeavesTheMusicAndTwoEffectsInOneFrameBothSound) {
  // The second argument mutes, so one call sets both the volume and the mute of the effects.
  sound().SetSourceVolum(0.5f, true);
  EXPECT_TRUE(SourceOf(sound()).mute);
  EXPECT_FALSE(SourceOf(music()).mute);
  sound().SetIsMute(false);
  // Starting the game may already have recorded sounds, so the two new ones are looked for from
  // this index on.
  size_t before = sound().recent().size();
  SourceBase::Play("btnClick");
  SourceBase::Play("getMoney1");
  ASSERT_EQ(sound().recent().size(), before + 2);
  EXPECT_EQ(sound().recent()[before], "btnClick");
  EXPECT_EQ(sound().recent()[before + 1], "getMoney1");
}

// A video mutes everything on a layer of its own: the player who muted the game keeps that
// choice when the video ends, and one who did not hears the game again.
TEST_F(AudioLayersTest, AVideosMuteNeverOverwritesThePlayersOwn) {
  struct Case {
    bool playerMuted;
  };
  // Both choices are tried, because a video's end that simply unmuted would pass for the second
  // player and fail for the first.
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.playerMuted ? "player muted the game" : "player did not");
    music().SetIsMute(c.playerMuted);
    sound().SetIsMute(c.playerMuted);
    GameManager::SetSoundMute(true);
    EXPECT_TRUE(SourceOf(music()).mute);
    EXPECT_TRUE(SourceOf(sound()).mute);
    GameManager::SetSoundMute(false);
    EXPECT_EQ(SourceOf(music()).mute, c.playerMuted);
    EXPECT_EQ(SourceOf(sound()).mute, c.playerMuted);
    EXPECT_EQ(store->GetInt(StoreKeys::kMusicIsMute), c.playerMuted ? 1 : 0);
    EXPECT_EQ(store->GetInt(StoreKeys::kSoundIsMute), c.playerMuted ? 1 : 0);
    EXPECT_EQ(music().isMute(), c.playerMuted);
  }
}

TEST_F(AudioLayersTest, TheVideoMuteIsNotKeptAcrossARestart) {
  GameManager::SetSoundMute(true);
  Restart();
  EXPECT_FALSE(music().silenced());
  EXPECT_FALSE(sound().silenced());
}

TEST_F(AudioLayersTest, VolumesOutsideZeroToOneAreClampedReadOrSet) {
  struct Case {
    float value, kept;
  } cases[] = {{1.7f, 1}, {-0.3f, 0}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  // 1.7 is kept as 1, -0.3 as 0, and 0.25 as it is. NaN compares false with both bounds, so a
  // plain clamp would let it through; it has to become full volume instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    music().SetVolume(c.value);
    EXPECT_FLOAT_EQ(SourceOf(music()).volume, c.kept);
    EXPECT_FLOAT_EQ(store->GetFloat(StoreKeys::kMusicVolume), c.kept) << "stored as applied";
    store->SetFloat(StoreKeys::kSoundVolume, c.value);  // a damaged or edited store
    // The value above went into the store without passing SetVolume, so the clamping has to happen
    // on reading. The source is checked after this read, as it must follow the corrected value
    // too.
    EXPECT_FLOAT_EQ(sound().Volume(), c.kept);
    EXPECT_FLOAT_EQ(SourceOf(sound()).volume, c.kept);
  }
}

}  // namespace
}  // namespace pelvora
