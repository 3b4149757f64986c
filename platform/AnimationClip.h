#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace pelvora {

// One keyframe: any of the channels it sets. Position is an offset from where the object stood
// when its animator started; scale multiplies the starting scale.
struct AnimationKey {
  float time = 0;
  std::optional<Vec3> position;
  std::optional<Vec3> scale;
  std::optional<float> rotation;
  std::optional<Color> color;
  std::optional<std::string> sprite;  // switches at the key, no blending
};

// At `time` the clip calls the operation `function` on the object's event receivers.
struct AnimationEvent {
  float time = 0;
  std::string function;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationKey> keys;     // sorted by time
  std::vector<AnimationEvent> events;  // sorted by time
  // Played when a clip that does not loop has ended; empty: hold the last frame.
  std::string next;
  // No channel changes over time (at most one key per channel): applied once when it starts.
  bool constant = false;
};

// Clips by name, and the parameters that pick them: a trigger plays its clip from the start;
// a flag set to true plays its clip unless it is already playing.
struct AnimatorController {
  std::string name;
  std::map<std::string, AnimationClip> clips;
  std::string defaultClip;
  std::map<std::string, std::string> triggers;
  std::map<std::string, std::string> flags;

  const AnimationClip* Clip(const std::string& clip) const {
    auto it = clips.find(clip);
    return it == clips.end() ? nullptr : &it->second;
  }
};

// Controllers read from resources/animation/<name>.json, each once.
class AnimationLibrary {
 public:
  // Nothing, with a logged error naming the file, when it is missing or malformed.
  static std::shared_ptr<const AnimatorController> Get(const std::string& name);
  // Parses controller JSON text; nothing with `error` set when it is not one.
  static std::shared_ptr<AnimatorController> Parse(const std::string& name, const std::string& json,
                                                   std::string& error);
  static void Clear();
};

}  // namespace pelvora
