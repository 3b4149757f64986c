#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvora {

// Sounds made from recipes instead of recordings: each clip mixes parts, each part plays notes
// on one waveform with an envelope and optional filters, vibrato and echo.
//
// Recipe file (JSON): {"clips": {"name": {clip}, ...}}. A clip has "parts" (a list), optional
// "gain" (peak level after mixing, default 0.8), "bpm" (for note strings) and "loop" (true: the
// clip lasts exactly its note strings, with sound past the end folded into the start so that it
// repeats without a seam). A part has "wave" (sine, square, triangle, saw, noise), optional
// "volume", "pan" (-1..1), "duty" (square), "envelope" {attack, decay, sustain, release} in
// seconds and level, "lowpass"/"highpass" (Hz), "vibrato" {rate (Hz), depth (semitones)},
// "slide" (semitones over each note), "transpose" (semitones), "echo" {delay (s), feedback}, and
// its notes as one or both of:
//  - "tones": [{"at": seconds, "note": "E6" or "freq": Hz, "to": note or Hz (glide), "length":
//    seconds, "volume"}];
//  - "notes": a string of NOTE:BEATS tokens at the clip's bpm, NOTE being a name such as C4,
//    F#5 or Bb3, several joined by "+" for a chord, "-" for a rest and "x" for a noise hit;
//    "(tokens)*N" repeats a group. "gate" (share of each note held, default 0.9), "start"
//    (beats) and "repeat" (times) shape the string.
struct SynthEnvelope {
  float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.08f;
};

struct SynthNote {
  double start = 0;   // seconds
  double length = 0;  // held, before the release
  float freq = 0;
  float freqTo = 0;  // glide target; 0: none
  float volume = 1;
};

struct SynthPart {
  enum class Wave { Sine, Square, Triangle, Saw, Noise };
  Wave wave = Wave::Sine;
  float volume = 1, pan = 0, duty = 0.5f;
  SynthEnvelope envelope;
  float lowpass = 0, highpass = 0;
  float vibratoRate = 0, vibratoDepth = 0;
  float slide = 0;
  float echoDelay = 0, echoFeedback = 0;
  std::vector<SynthNote> notes;
  // Where the note strings end, in seconds (loops last exactly this long).
  double sequenceEnd = 0;
};

struct ClipRecipe {
  std::string name;
  float gain = 0.8f;
  bool loop = false;
  std::vector<SynthPart> parts;
};

// Interleaved 16-bit stereo.
struct SynthClip {
  int sampleRate = 44100;
  std::vector<int16_t> samples;
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size() / 2) / sampleRate : 0; }
};

struct SynthBook {
  std::vector<ClipRecipe> clips;
  // One line per clip that could not be read (the others are kept), or for a file that is no JSON.
  std::vector<std::string> errors;
};

class Synth {
 public:
  static SynthBook Parse(std::string_view json);
  static SynthClip Render(const ClipRecipe& recipe, int sampleRate);
  // A WAV file of the clip, for any decoder.
  static std::string ToWav(const SynthClip& clip);
  // "A4" is 440 Hz; sharps "#", flats "b"; nothing when the name is not a note.
  static std::optional<float> NoteFrequency(std::string_view name);
};

}  // namespace pelvora
