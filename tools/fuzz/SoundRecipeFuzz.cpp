// Sound recipes: any text gives clips or errors, and a short clip renders to stereo samples.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/Synth.h"

namespace {

// Longer clips are legal but would spend the fuzzer's time (and memory) on rendering.
bool Short(const pelvora::ClipRecipe& clip) {
  for (const auto& part : clip.parts) {
    if (!(part.sequenceEnd < 2) || !(part.echoDelay < 0.5f)) return false;
    for (const auto& note : part.notes) {
      if (!(note.start + note.length < 2) || !(part.envelope.release < 1)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pelvora;
  fuzz::Quiet();
  SynthBook book = Synth::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const ClipRecipe& clip : book.clips) {
    if (!Short(clip)) continue;
    SynthClip pcm = Synth::Render(clip, 8000);
    if (pcm.samples.size() % 2 != 0) fuzz::Violated("a rendered clip is not stereo");
  }
  return 0;
}
