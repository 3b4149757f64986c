/*
 * Checks the synthesiser from its text recipes to finished sound. Synth::Parse turns JSON into a
 * book of clip recipes and errors, Synth::Render turns one recipe into interleaved stereo samples,
 * and Synth::ToWav wraps such samples in a WAV file. Sound is judged by length, peak and loudness,
 * not sample by sample. The last test runs the real recipe file through the same steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Resources.h"
#include "platform/Synth.h"

namespace pelvora {
namespace {

// Returns the largest sample as a share of full scale, or 0 for an empty clip. A sample of -32768
// gives a value just above 1.
float Peak(const SynthClip& c) {
  int peak = 0;
  for (int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak / 32767.0f;
}

// Loudness of a stretch of the clip, in seconds.
float Rms(const SynthClip& c, double from, double to) {
  // Samples alternate left and right, so a time is turned into whole frames first and then
  // doubled, which keeps the start on a left sample. At 8000 Hz, 0.2 s is frame 1600 and index
  // 3200.
  size_t a = static_cast<size_t>(from * c.sampleRate) * 2, b = static_cast<size_t>(to * c.sampleRate) * 2;
  b = std::min(b, c.samples.size());
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(c.samples[i]) * c.samples[i];
  // A stretch that is empty or starts past the end of the clip counts as silence, which also
  // avoids dividing by zero.
  return b > a ? static_cast<float>(std::sqrt(sum / double(b - a)) / 32767) : 0;
}

// EXPECT is used because gtest's ASSERT macros only work in functions returning void. After a
// failed parse the caller gets an empty recipe and goes on.
ClipRecipe One(const std::string& json) {
  SynthBook book = Synth::Parse(json);
  EXPECT_TRUE(book.errors.empty()) << (book.errors.empty() ? "" : book.errors[0]);
  return book.clips.empty() ? ClipRecipe{} : book.clips[0];
}

TEST(Synth, NoteNamesMapToEqualTemperament) {
  struct Case {
    const char* name;
    float hz;
  } cases[] = {{"A4", 440}, {"A5", 880}, {"A3", 220}, {"C4", 261.626f}, {"C#4", 277.183f},
               {"Db4", 277.183f}, {"B3", 246.942f}, {"E6", 1318.51f}, {"c4", 261.626f}, {"C-1", 8.176f}};
  for (const Case& c : cases) {
    auto f = Synth::NoteFrequency(c.name);
    ASSERT_TRUE(f) << c.name;
    // The tolerance is relative: 0.044 Hz at 440 Hz. Neighbouring semitones are about 6 percent
    // apart, so a wrong note cannot pass.
    EXPECT_NEAR(*f, c.hz, c.hz * 1e-4) << c.name;
  }
  for (const char* bad : {"", "H4", "A", "A#", "4A", "A4x", "A123"}) EXPECT_FALSE(Synth::NoteFrequency(bad)) << bad;
}

TEST(Synth, RecipesThatCannotBeReadSayWhyAndSpareTheOthers) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {"{\"clips\": {", "line 1"},
      {"[1, 2]", "\"clips\""},
      {"{\"clips\": {\"x\": {\"parts\": []}}}", "'parts'"},
      {"{\"clips\": {\"x\": {\"parts\": [{\"wave\": \"sqare\", \"tones\": []}]}}}", "unknown wave 'sqare'"},
      {"{\"clips\": {\"x\": {\"parts\": [{\"wave\": \"sine\"}]}}}", "'tones' or 'notes'"},
      {"{\"clips\": {\"x\": {\"parts\": [{\"wave\": \"sine\", \"tones\": [{\"note\": \"H9\"}]}]}}}", "'H9'"},
      {"{\"clips\": {\"x\": {\"parts\": [{\"wave\": \"sine\", \"notes\": \"C4:1\"}]}}}", "'bpm'"},
      {"{\"clips\": {\"x\": {\"bpm\": 120, \"parts\": [{\"wave\": \"sine\", \"notes\": \"C4\"}]}}}", "':BEATS'"},
      {"{\"clips\": {\"x\": {\"bpm\": 120, \"parts\": [{\"wave\": \"sine\", \"notes\": \"(C4:1\"}]}}}", "unclosed"},
      {"{\"clips\": {\"x\": {\"bpm\": 120, \"parts\": [{\"wave\": \"noise\", \"notes\": \"C4:1\"}]}}}", "'x'"},
      {"{\"clips\": {\"x\": {\"loop\": true, \"parts\": [{\"wave\": \"sine\", \"tones\": [{\"note\": \"C4\"}]}]}}}",
       "looping"},
      {"{\"clips\": {\"x\": {\"parts\": [{\"wave\": \"sine\", \"volume\": \"loud\", \"tones\": []}]}}}", "number"},
  };
  for (const Case& c : cases) {
    SynthBook book = Synth::Parse(c.json);
    // A broken recipe must give exactly one error, not a chain of follow-on errors. Only a
    // fragment of the message is compared, so the wording around it is free to change.
    ASSERT_EQ(book.errors.size(), 1u) << c.json;
    EXPECT_NE(book.errors[0].find(c.error), std::string::npos) << book.errors[0];
  }
  SynthBook mixed = Synth::Parse(
      "{\"clips\": {\"bad\": {\"parts\": 3}, \"good\": {\"parts\": [{\"wave\": \"sine\", \"tones\": [{\"note\": "
      "\"A4\"}]}]}}}");
  ASSERT_EQ(mixed.clips.size(), 1u);
  EXPECT_EQ(mixed.clips[0].name, "good");
  EXPECT_NE(mixed.errors.at(0).find("clip 'bad'"), std::string::npos);
}

TEST(Synth, ClipsLastTheirNotesAndReleaseAtTheAskedLevel) {
  ClipRecipe r = One(R"({"clips": {"beep": {"gain": 0.5, "parts": [{"wave": "square",
      "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.5, "release": 0.1},
      "tones": [{"at": 0.2, "note": "A4", "length": 0.3}]}]}}})");
  SynthClip c = Synth::Render(r, 22050);
  EXPECT_NEAR(c.Seconds(), 0.2 + 0.3 + 0.1, 0.01);
  // The peak is reached at the end of the attack, where the envelope is at its highest, and must
  // match the clip's gain.
  EXPECT_NEAR(Peak(c), 0.5, 0.01);
  EXPECT_LT(Rms(c, 0, 0.19), 1e-4) << "silent before the note";
  // The attack and decay are over at 0.26 s and the note is held until 0.5 s, so this stretch is
  // pure sustain. A square wave is as loud as its amplitude, here about 0.5 * 0.5 = 0.25.
  EXPECT_GT(Rms(c, 0.3, 0.45), 0.1);
  // Both sides alike for a centred part.
  for (size_t i = 0; i < c.samples.size(); i += 2) ASSERT_EQ(c.samples[i], c.samples[i + 1]);
}

TEST(Synth, NoteStringsFollowTheTempoAndLoopsLastExactlyTheirBars) {
  ClipRecipe r = One(R"({"clips": {"tune": {"bpm": 120, "loop": true, "parts": [
      {"wave": "triangle", "echo": {"delay": 0.3, "feedback": 0.5}, "notes": "(C4:1 -:1)*2 E4+G4:2"},
      {"wave": "noise", "pan": -1, "highpass": 5000, "notes": "x:0.5", "repeat": 12}]}}})");
  ASSERT_EQ(r.parts.size(), 2u);
  // At 120 beats a minute a beat is 0.5 s. The repeated group takes four beats, with C4 at 0 and
  // 1.0 s, and the chord starts at 2.0 s for two more: six beats, or 3 s. Rests make no note.
  EXPECT_EQ(r.parts[0].notes.size(), 4u) << "two C4 and a two-note chord";
  EXPECT_NEAR(r.parts[0].notes[1].start, 1.0, 1e-9);
  EXPECT_NEAR(r.parts[0].notes[0].length, 0.45, 1e-9) << "held for the gate's share of a beat";
  // Twelve half beats are also six beats, so both parts end together at 3 s.
  EXPECT_EQ(r.parts[1].notes.size(), 12u);
  SynthClip c = Synth::Render(r, 8000);
  // Three seconds of bars; the echo's tail folds into the start instead of lengthening it.
  EXPECT_EQ(c.samples.size(), 3u * 8000 * 2);
  EXPECT_GT(Rms(c, 0, 0.2), 0.01);
  // The noise is hard left.
  long right = 0, left = 0;
  for (size_t i = 0; i < c.samples.size(); i += 2) {
    left += std::abs(c.samples[i]);
    right += std::abs(c.samples[i + 1]);
  }
  // The right side is not silent, since the triangle part plays on both sides; the noise only has
  // to tip the balance.
  EXPECT_GT(left, right);
}

TEST(Synth, WavFilesDescribeTheirSamples) {
  SynthClip c;
  c.sampleRate = 32000;
  c.samples = {0, 1000, -1000, 32767};
  std::string w = Synth::ToWav(c);
  // A header of 44 bytes is followed by four samples of two bytes each.
  ASSERT_EQ(w.size(), 44u + 8);
  EXPECT_EQ(w.substr(0, 4), "RIFF");
  EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
  // WAV numbers are little-endian. Each char goes through uint8_t first, because a negative char
  // would otherwise spread its sign over the higher bytes.
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(w[at])) | uint32_t(uint8_t(w[at + 1])) << 8 | uint32_t(uint8_t(w[at + 2])) << 16 |
           uint32_t(uint8_t(w[at + 3])) << 24;
  };
  EXPECT_EQ(u32(24), 32000u);
  EXPECT_EQ(u32(40), 8u);
  // The third sample starts at 44 + 2 * 2 = 48.
  EXPECT_EQ(int16_t(uint8_t(w[48]) | uint8_t(w[49]) << 8), -1000);
}

TEST(Synth, EveryShippedRecipeRendersAndTheGameFindsItsSounds) {
  auto text = Resources::LoadText("audio/clips");
  ASSERT_TRUE(text);
  SynthBook book = Synth::Parse(*text);
  // gtest evaluates the message only on failure, so at(0) is not reached when the list is empty.
  EXPECT_TRUE(book.errors.empty()) << book.errors.at(0);
  std::map<std::string, SynthClip> clips;
  for (const ClipRecipe& r : book.clips) {
    SynthClip c = Synth::Render(r, 22050);
    EXPECT_GT(Peak(c), 0.3) << r.name;
    EXPECT_LE(Peak(c), r.gain + 1e-3) << r.name;
    clips[r.name] = std::move(c);
  }
  for (const char* name : {"btnClick", "OpenPanel", "ClosePanel", "Upgrade", "getMoney1", "getMoney2",
                           "getOfflineReward", "Unclock", "LevelUpgroad", "MadeEnd", "MoneyMove"}) {
    // The check has to come before clips[name], which would insert an empty clip for a missing
    // name and pass the length test.
    ASSERT_TRUE(clips.count(name)) << name;
    EXPECT_LT(clips[name].Seconds(), 2.5) << name << " is a short effect";
  }
  ASSERT_TRUE(clips.count("GameBgm"));
  EXPECT_GE(clips["GameBgm"].Seconds(), 20);
  EXPECT_LE(clips["GameBgm"].Seconds(), 30);
  // Compares both ways: the music must loop, and no other clip may.
  for (const ClipRecipe& r : book.clips) EXPECT_EQ(r.loop, r.name == "GameBgm") << r.name;
}

}  // namespace
}  // namespace pelvora
