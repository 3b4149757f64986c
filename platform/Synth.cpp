/*
 * Turns a JSON document of sound recipes into stereo 16-bit samples and WAV bytes. Parse converts
 * the text to a small document tree and reads it clip by clip; a clip that fails throws out of the
 * readers and becomes one error message, so the others still load. Render works from a finished
 * recipe alone: each part is synthesised to mono, panned into the mix, folded into a loop if
 * asked, and scaled to the clip's gain. The rendering half doesn't recheck its input; it relies on
 * ranges the readers enforce, such as pitches above 0 and echo feedback of at most 0.9.
 */
#include "platform/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace pelvora {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// A recipe document value.
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  // An object's members in document order; two lists, since a pair cannot hold the type
  // while it is still being defined.
  std::vector<std::string> keys;
  std::vector<Json> values;

  // Returns the first member with this key, or null. A value that isn't an object has no keys, so
  // it also gives null and callers needn't test the type first. The pointer refers into this value
  // and lasts only as long as it does.
  const Json* Get(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &values[i];
    }
    return nullptr;
  }
};

// The recipe document as the reader below walks it, converted from the JSON library's value.
Json Convert(const nlohmann::json& j) {
  Json v;
  switch (j.type()) {
    case nlohmann::json::value_t::boolean: v.type = Json::Type::Bool; v.boolean = j.get<bool>(); break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: v.type = Json::Type::Number; v.number = j.get<double>(); break;
    case nlohmann::json::value_t::string: v.type = Json::Type::String; v.text = j.get<std::string>(); break;
    case nlohmann::json::value_t::array:
      v.type = Json::Type::Array;
      for (const auto& e : j) v.items.push_back(Convert(e));
      break;
    case nlohmann::json::value_t::object:
      v.type = Json::Type::Object;
      // The default nlohmann::json keeps object members sorted by key, so keys, values and later
      // the clips of a book follow that order.
      for (const auto& [k, e] : j.items()) {
        v.keys.push_back(k);
        v.values.push_back(Convert(e));
      }
      break;
    // Every other kind, JSON null among them, stays Type::Null.
    default: break;
  }
  return v;
}

// ---- reading recipes ----

[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error(what); }

// The fallback applies only when the member is absent. A member present with another type, null
// included, is an error.
double NumberOr(const Json& o, std::string_view key, double fallback) {
  const Json* v = o.Get(key);
  if (!v) return fallback;
  if (v->type != Json::Type::Number) Bad("'" + std::string(key) + "' must be a number");
  return v->number;
}

// A number is taken as a frequency as it stands, without a range check here; ReadPart rejects
// pitches that rendering can't use.
float PitchOf(const Json& v, std::string_view key) {
  if (v.type == Json::Type::Number) return static_cast<float>(v.number);
  if (v.type == Json::Type::String) {
    if (auto f = Synth::NoteFrequency(v.text)) return *f;
    Bad("unreadable note '" + v.text + "'");
  }
  Bad("'" + std::string(key) + "' must be a note name or a frequency");
}

// Expands "(a b)*3" groups into a flat token list.
void Tokens(std::string_view s, size_t& pos, std::vector<std::string>& out, int depth) {
  // Each '(' costs one recursive call, so this bounds the stack: eight nested groups pass, a ninth
  // fails.
  if (depth > 8) Bad("note groups nested too deeply");
  while (pos < s.size()) {
    char c = s[pos];
    if (c == ' ' || c == '\t' || c == '\n' || c == '|') {
      ++pos;
    } else if (c == '(') {
      ++pos;
      std::vector<std::string> group;
      // The nested call stops on its ')' without consuming it, or at the end of the text, which
      // the next line tells apart. With the count applied on the way out, "((C4:1)*2 D4:1)*2"
      // becomes C C D C C D.
      Tokens(s, pos, group, depth + 1);
      if (pos >= s.size() || s[pos] != ')') Bad("unclosed '(' in notes");
      ++pos;
      int times = 1;
      if (pos < s.size() && s[pos] == '*') {
        size_t begin = ++pos;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
        if (pos == begin) Bad("'*' needs a count in notes");
        times = std::stoi(std::string(s.substr(begin, pos - begin)));
      }
      // A group without a count is added once, and "*0" drops it.
      for (int i = 0; i < times; ++i) out.insert(out.end(), group.begin(), group.end());
    } else if (c == ')') {
      // Left unconsumed for the caller: an outer Tokens call takes it as its group's end, while
      // ReadNoteString sees text left over and reports it as unmatched.
      return;
    } else {
      size_t begin = pos;
      while (pos < s.size() && !std::strchr(" \t\n|()", s[pos])) ++pos;
      out.emplace_back(s.substr(begin, pos - begin));
    }
  }
}

// Appends the part's note string to p.notes in seconds and records where the sequence ends. Tokens
// read NAME:BEATS, where NAME is a note, a chord such as C4+E4, "-" for a rest, or "x" in a noise
// part.
void ReadNoteString(const Json& part, SynthPart& p, double bpm) {
  const Json* notes = part.Get("notes");
  if (!notes) return;
  if (notes->type != Json::Type::String) Bad("'notes' must be a string");
  // Tested only once a note string is present, so a clip built from tones alone needs no tempo.
  if (bpm <= 0) Bad("'notes' needs the clip's 'bpm'");
  double beat = 60.0 / bpm;
  // The share of its time a note is held. At 120 bpm a beat is 0.5 s, so "C4:1" with gate 0.9 is
  // held for 0.45 s and the next note still starts at 0.5 s.
  double gate = NumberOr(part, "gate", 0.9);
  int repeat = static_cast<int>(NumberOr(part, "repeat", 1));
  double at = NumberOr(part, "start", 0) * beat;
  std::vector<std::string> tokens;
  size_t pos = 0;
  Tokens(notes->text, pos, tokens, 0);
  if (pos < notes->text.size()) Bad("unmatched ')' in notes");
  for (int r = 0; r < repeat; ++r) {
    for (const std::string& t : tokens) {
      size_t colon = t.find(':');
      if (colon == std::string::npos) Bad("note '" + t + "' has no ':BEATS'");
      double beats = 0;
      try {
        beats = std::stod(t.substr(colon + 1));
      } catch (const std::logic_error&) {
        Bad("note '" + t + "' has unreadable beats");
      }
      if (beats <= 0) Bad("note '" + t + "' must last more than 0 beats");
      std::string name = t.substr(0, colon);
      if (name != "-") {
        size_t begin = 0;
        // The comparison includes the end so that an empty last piece is still looked at: "C4+:1"
        // is rejected as an unreadable note instead of passing as C4.
        while (begin <= name.size()) {
          size_t plus = name.find('+', begin);
          std::string one = name.substr(begin, plus == std::string::npos ? std::string::npos : plus - begin);
          float freq = 0;
          if (p.wave == SynthPart::Wave::Noise) {
            if (one != "x") Bad("noise parts play 'x', not '" + one + "'");
          } else if (auto f = Synth::NoteFrequency(one)) {
            freq = *f;
          } else {
            Bad("unreadable note '" + one + "'");
          }
          // Chord notes share the same start, because the time moves on only after the whole
          // token. It moves by the full beats, not the gated length, and does so for rests too.
          p.notes.push_back({at, beats * beat * gate, freq, 0, 1});
          if (plus == std::string::npos) break;
          begin = plus + 1;
        }
      }
      at += beats * beat;
    }
  }
  // Includes the start offset and any trailing rest, so a loop can end in silence. Tones never
  // change it.
  p.sequenceEnd = at;
}

SynthPart ReadPart(const Json& part, double bpm) {
  if (part.type != Json::Type::Object) Bad("a part must be an object");
  SynthPart p;
  const Json* wave = part.Get("wave");
  if (!wave || wave->type != Json::Type::String) Bad("a part needs a 'wave'");
  static const std::pair<const char*, SynthPart::Wave> kWaves[] = {{"sine", SynthPart::Wave::Sine},
                                                                   {"square", SynthPart::Wave::Square},
                                                                   {"triangle", SynthPart::Wave::Triangle},
                                                                   {"saw", SynthPart::Wave::Saw},
                                                                   {"noise", SynthPart::Wave::Noise}};
  auto w = std::find_if(std::begin(kWaves), std::end(kWaves), [&](auto& kv) { return wave->text == kv.first; });
  if (w == std::end(kWaves)) Bad("unknown wave '" + wave->text + "'");
  p.wave = w->second;
  p.volume = static_cast<float>(NumberOr(part, "volume", 1));
  p.pan = std::clamp(static_cast<float>(NumberOr(part, "pan", 0)), -1.0f, 1.0f);
  // Kept away from 0 and 1 so that a square wave has both a high and a low stretch in each cycle.
  p.duty = std::clamp(static_cast<float>(NumberOr(part, "duty", 0.5)), 0.05f, 0.95f);
  p.lowpass = static_cast<float>(NumberOr(part, "lowpass", 0));
  p.highpass = static_cast<float>(NumberOr(part, "highpass", 0));
  p.slide = static_cast<float>(NumberOr(part, "slide", 0));
  // Members left out keep the defaults of SynthEnvelope. Times are held at 0 or more, and
  // EnvelopeAt skips a stage whose time is 0.
  if (const Json* env = part.Get("envelope")) {
    p.envelope.attack = static_cast<float>(std::max(0.0, NumberOr(*env, "attack", p.envelope.attack)));
    p.envelope.decay = static_cast<float>(std::max(0.0, NumberOr(*env, "decay", p.envelope.decay)));
    p.envelope.sustain = static_cast<float>(std::clamp(NumberOr(*env, "sustain", p.envelope.sustain), 0.0, 1.0));
    p.envelope.release = static_cast<float>(std::max(0.0, NumberOr(*env, "release", p.envelope.release)));
  }
  // The 5 and 0.2 apply only when a "vibrato" member exists; without it the fields keep their own
  // defaults.
  if (const Json* vib = part.Get("vibrato")) {
    p.vibratoRate = static_cast<float>(NumberOr(*vib, "rate", 5));
    p.vibratoDepth = static_cast<float>(NumberOr(*vib, "depth", 0.2));
  }
  if (const Json* echo = part.Get("echo")) {
    p.echoDelay = static_cast<float>(std::max(0.0, NumberOr(*echo, "delay", 0.2)));
    // The cap below 1 makes echoes die away, and RenderPart needs that to work out a finite number
    // of repeats.
    p.echoFeedback = static_cast<float>(std::clamp(NumberOr(*echo, "feedback", 0.3), 0.0, 0.9));
  }
  if (const Json* tones = part.Get("tones")) {
    if (tones->type != Json::Type::Array) Bad("'tones' must be a list");
    for (const Json& t : tones->items) {
      SynthNote n;
      n.start = NumberOr(t, "at", 0);
      n.length = NumberOr(t, "length", 0.1);
      n.volume = static_cast<float>(NumberOr(t, "volume", 1));
      const Json* pitch = t.Get("note");
      // "note" wins when both are given. Either one accepts a name or a number.
      if (!pitch) pitch = t.Get("freq");
      if (pitch) {
        n.freq = PitchOf(*pitch, "note");
      } else if (p.wave != SynthPart::Wave::Noise) {
        Bad("a tone needs a 'note' or 'freq'");
      }
      if (const Json* to = t.Get("to")) n.freqTo = PitchOf(*to, "to");
      if (n.start < 0 || n.length <= 0) Bad("a tone needs 'at' >= 0 and 'length' > 0");
      // Glides divide by the starting pitch, so it must be positive. A target of 0 means no glide
      // and is allowed.
      if (p.wave != SynthPart::Wave::Noise && (n.freq <= 0 || n.freqTo < 0)) Bad("a tone's pitch must be above 0");
      p.notes.push_back(n);
    }
  }
  // The part's own tempo, if given, overrides the clip's. Notes are added after any tones, so a
  // part may have both.
  ReadNoteString(part, p, NumberOr(part, "bpm", bpm));
  // A note string holding only rests passes: the part is silent, but its length can still set a
  // loop.
  if (p.notes.empty() && !part.Get("notes")) Bad("a part needs 'tones' or 'notes'");
  // Done last so that it covers tones and note strings alike. The factor is 2^(t/12), so 12
  // doubles each pitch; a glide target of 0 stays 0 and still means no glide.
  if (double t = NumberOr(part, "transpose", 0); t != 0) {
    float k = static_cast<float>(std::pow(2.0, t / 12));
    for (SynthNote& n : p.notes) {
      n.freq *= k;
      n.freqTo *= k;
    }
  }
  return p;
}

ClipRecipe ReadClip(const std::string& name, const Json& clip) {
  if (clip.type != Json::Type::Object) Bad("a clip must be an object");
  ClipRecipe r;
  r.name = name;
  r.gain = std::clamp(static_cast<float>(NumberOr(clip, "gain", 0.8)), 0.0f, 1.0f);
  // Only a JSON true makes a loop; a number or string leaves the clip playing once.
  if (const Json* loop = clip.Get("loop")) r.loop = loop->type == Json::Type::Bool && loop->boolean;
  const Json* parts = clip.Get("parts");
  if (!parts || parts->type != Json::Type::Array || parts->items.empty()) Bad("a clip needs a list of 'parts'");
  double bpm = NumberOr(clip, "bpm", 0);
  for (size_t i = 0; i < parts->items.size(); ++i) {
    try {
      r.parts.push_back(ReadPart(parts->items[i], bpm));
    } catch (const std::runtime_error& e) {
      // Parts are counted from 1, so the message for the second reads "part 2: ...", and Parse
      // puts the clip's name before it.
      Bad("part " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  // Render takes the loop's length from the largest sequenceEnd, which tones alone leave unset.
  if (r.loop && std::none_of(r.parts.begin(), r.parts.end(), [](auto& p) { return p.sequenceEnd > 0; })) {
    Bad("a looping clip needs a note string to set its length");
  }
  return r;
}

// ---- rendering ----

// Smooths the jump of a square or saw wave (polynomial band-limited step).
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// The level at t seconds into a note held for `held` seconds. Release starts from the level
// actually reached: with attack 0.1 and held 0.05 the note gets to 0.5, and halfway through its
// release it is at 0.25. A zero attack or decay never reaches its division, because the test
// before it fails.
double EnvelopeAt(const SynthEnvelope& e, double t, double held) {
  auto rising = [&](double x) {
    if (x < e.attack) return x / e.attack;
    if (x < e.attack + e.decay) return 1 - (1 - e.sustain) * (x - e.attack) / e.decay;
    return static_cast<double>(e.sustain);
  };
  if (t < held) return rising(t);
  if (e.release <= 0) return 0;
  double r = (t - held) / e.release;
  return r >= 1 ? 0 : rising(held) * (1 - r);
}

void RenderPart(const SynthPart& p, int rate, uint32_t seed, std::vector<float>& mono) {
  // Declared outside the note loop, so the noise runs on from note to note and repeated hits
  // differ, while the same seed gives the same part again.
  uint32_t noise = seed | 1;
  for (const SynthNote& n : p.notes) {
    size_t first = static_cast<size_t>(n.start * rate);
    size_t count = static_cast<size_t>((n.length + p.envelope.release) * rate) + 1;
    // Notes may overlap or come in any order: the buffer grows to the furthest end and samples are
    // added, not overwritten.
    if (first + count > mono.size()) mono.resize(first + count, 0);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / rate;
      double env = EnvelopeAt(p.envelope, t, n.length);
      // The time test matters, as the envelope is also 0 on the first sample of an attack, where
      // the note must go on.
      if (env <= 0 && t > n.length) break;
      // Runs from 0 to 1 over the held length and stays at 1 through the release, so glide and
      // slide finish when the hold ends.
      double along = std::min(t / std::max(n.length, 1e-6), 1.0);
      double f = n.freq;
      // Glides by equal ratios, so it sounds even in pitch: from 440 to 880 the midpoint is about
      // 622, not 660.
      if (n.freqTo > 0) f *= std::pow(n.freqTo / n.freq, along);
      if (p.slide != 0) f *= std::pow(2.0, p.slide * along / 12);
      if (p.vibratoDepth != 0) f *= std::pow(2.0, p.vibratoDepth / 12 * std::sin(kTwoPi * p.vibratoRate * t));
      double dt = f / rate;
      double v = 0;
      switch (p.wave) {
        case SynthPart::Wave::Sine: v = std::sin(kTwoPi * phase); break;
        case SynthPart::Wave::Triangle: v = 4 * std::fabs(phase - 0.5) - 1; break;
        case SynthPart::Wave::Saw: v = 2 * phase - 1 - PolyBlep(phase, dt); break;
        case SynthPart::Wave::Square: {
          // The phase measured from the falling edge, wrapped to 0..1, so the same smoothing
          // serves that edge with its sign turned round.
          double shifted = phase + 1 - p.duty;
          shifted -= std::floor(shifted);
          v = (phase < p.duty ? 1 : -1) + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
          break;
        }
        case SynthPart::Wave::Noise:
          noise = noise * 1664525u + 1013904223u;
          // The top 24 bits, scaled to -1 up to just below 1.
          v = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1;
          break;
      }
      // Phase is accumulated rather than computed from t, so a changing pitch bends the wave
      // without jumps.
      phase += dt;
      phase -= std::floor(phase);
      mono[first + i] += static_cast<float>(v * env * n.volume);
    }
  }
  // Filters run over the part's summed notes, and before the echo, so the repeats carry the
  // filtered sound. A cutoff of 1000 at a rate of 44100 gives a step of about 0.133.
  auto onePole = [&](float cutoff) { return static_cast<float>(1 - std::exp(-kTwoPi * cutoff / rate)); };
  if (p.lowpass > 0) {
    float a = onePole(p.lowpass), y = 0;
    for (float& s : mono) s = y += a * (s - y);
  }
  if (p.highpass > 0) {
    float a = onePole(p.highpass), y = 0;
    // Subtracts the low-passed signal, which leaves what lies above the cutoff.
    for (float& s : mono) {
      y += a * (s - y);
      s -= y;
    }
  }
  if (p.echoDelay > 0 && p.echoFeedback > 0) {
    // At least one sample, since a delay of 0 would make each sample feed on itself.
    size_t d = std::max<size_t>(1, static_cast<size_t>(p.echoDelay * rate));
    // Until the repeats fall below 1%.
    size_t repeats = static_cast<size_t>(std::ceil(std::log(0.01) / std::log(p.echoFeedback)));
    // Room for the tail: feedback 0.5 gives log(0.01)/log(0.5) = 6.6, so 7 more delays.
    mono.resize(mono.size() + d * repeats, 0);
    // Must run upwards in place: each sample reads one that already holds its own echoes, which is
    // what makes the repeats go on.
    for (size_t i = d; i < mono.size(); ++i) mono[i] += p.echoFeedback * mono[i - d];
  }
}

}  // namespace

// Reads a letter in either case, any number of '#' or 'b', then an octave of one or two digits,
// optionally negative. A4 gives 12 * 5 + 9 = 69 and so 440; Bb3 gives 48 + 11 - 1 = 58, about
// 233.1. Anything else gives nothing.
std::optional<float> Synth::NoteFrequency(std::string_view name) {
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return std::nullopt;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semi = kSemitone[letter - 'A'];
  size_t i = 1;
  for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) semi += name[i] == '#' ? 1 : -1;
  if (i >= name.size()) return std::nullopt;
  bool negative = name[i] == '-';
  if (negative) ++i;
  if (i >= name.size() || i + 2 < name.size()) return std::nullopt;
  int octave = 0;
  for (; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
    octave = octave * 10 + (name[i] - '0');
  }
  if (negative) octave = -octave;
  int midi = 12 * (octave + 1) + semi;
  return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

SynthBook Synth::Parse(std::string_view text) {
  SynthBook book;
  Json doc;
  try {
    doc = Convert(nlohmann::json::parse(text));
  } catch (const nlohmann::json::exception& e) {
    // The library's message names the line and column.
    book.errors.push_back(std::string("the recipes are not valid JSON: ") + e.what());
    return book;
  }
  const Json* clips = doc.Get("clips");
  if (!clips || clips->type != Json::Type::Object) {
    book.errors.push_back("the recipes need a \"clips\" object");
    return book;
  }
  for (size_t i = 0; i < clips->keys.size(); ++i) {
    const std::string& name = clips->keys[i];
    const Json& clip = clips->values[i];
    try {
      book.clips.push_back(ReadClip(name, clip));
    } catch (const std::exception& e) {
      book.errors.push_back("clip '" + name + "': " + e.what());
    }
  }
  return book;
}

SynthClip Synth::Render(const ClipRecipe& r, int rate) {
  SynthClip out;
  out.sampleRate = rate;
  std::vector<float> left, right;
  double loopEnd = 0;
  uint32_t seed = 2166136261u;
  // Hashing the name gives each clip repeatable noise that doesn't depend on the other clips; the
  // part index below varies it between parts.
  for (char c : r.name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
  for (size_t k = 0; k < r.parts.size(); ++k) {
    const SynthPart& p = r.parts[k];
    loopEnd = std::max(loopEnd, p.sequenceEnd);
    std::vector<float> mono;
    RenderPart(p, rate, seed + static_cast<uint32_t>(k) * 7919u, mono);
    if (mono.size() > left.size()) {
      left.resize(mono.size(), 0);
      right.resize(mono.size(), 0);
    }
    // Constant power: a centred part keeps its level on both sides.
    double angle = (p.pan + 1) * kTwoPi / 8;
    // Pan 0 gives an angle of 45 degrees and a gain of 1 on both sides; pan 1 gives 0 on the left
    // and about 1.41 on the right.
    float gl = static_cast<float>(std::cos(angle) * std::sqrt(2.0) * p.volume);
    float gr = static_cast<float>(std::sin(angle) * std::sqrt(2.0) * p.volume);
    for (size_t i = 0; i < mono.size(); ++i) {
      left[i] += mono[i] * gl;
      right[i] += mono[i] * gr;
    }
  }
  if (r.loop) {
    size_t n = std::max<size_t>(1, static_cast<size_t>(std::llround(loopEnd * rate)));
    left.resize(std::max(left.size(), n), 0);
    right.resize(left.size(), 0);
    // Release and echo tails past the loop's end are added back at its start, as they would sound
    // on the next pass. With n = 100, sample 230 lands on 30.
    for (size_t i = n; i < left.size(); ++i) {
      left[i % n] += left[i];
      right[i % n] += right[i];
    }
    left.resize(n);
    right.resize(n);
  }
  float peak = 0;
  for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  // The loudest sample of either side ends up at the gain: a peak of 2 with gain 0.8 gives 0.4.
  // One factor for both sides keeps the panning, and a silent clip avoids the division by 0.
  float k = peak > 0 ? r.gain / peak : 0;
  out.samples.resize(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    out.samples[2 * i] = static_cast<int16_t>(std::lround(std::clamp(left[i] * k, -1.0f, 1.0f) * 32767));
    out.samples[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(right[i] * k, -1.0f, 1.0f) * 32767));
  }
  return out;
}

std::string Synth::ToWav(const SynthClip& c) {
  // Bytes are written low first by shifting, so the result doesn't depend on the machine's byte
  // order.
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [](std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  uint32_t dataBytes = static_cast<uint32_t>(c.samples.size() * 2);
  std::string w = "RIFF";
  // The 36 counts the header bytes after this field: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's heading.
  u32(w, 36 + dataBytes);
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 1);  // PCM
  u16(w, 2);
  u32(w, static_cast<uint32_t>(c.sampleRate));
  // Bytes per second: two channels of two bytes each per frame.
  u32(w, static_cast<uint32_t>(c.sampleRate) * 4);
  u16(w, 4);
  u16(w, 16);
  w += "data";
  u32(w, dataBytes);
  for (int16_t s : c.samples) u16(w, static_cast<uint16_t>(s));
  return w;
}

}  // namespace pelvora
