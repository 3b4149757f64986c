#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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

// The operations that clip events may name: the receivers register what they handle (through
// their AnimationOperationTable), and a clip naming anything else is refused when it is read.
class AnimationOperations {
 public:
  static void Register(std::string_view name);
  static bool Known(std::string_view name);
  static std::set<std::string> All();
};

// The operations one receiver type answers, by name. Building the table registers its names, so
// the list that clips are checked against is the one the receivers dispatch on.
template <class T>
class AnimationOperationTable {
 public:
  using Operation = std::function<void(T&)>;
  AnimationOperationTable(std::initializer_list<std::pair<std::string_view, Operation>> operations)
      : operations_(operations) {
    for (const auto& op : operations_) AnimationOperations::Register(op.first);
  }
  // Runs the named operation; false when this receiver has none of that name.
  bool Call(T& receiver, std::string_view name) const {
    for (const auto& [n, op] : operations_) {
      if (n == name) {
        op(receiver);
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<std::pair<std::string_view, Operation>> operations_;
};

// Controllers read from resources/animation/<name>.json, each once.
class AnimationLibrary {
 public:
  // Nothing, with a logged error naming the file, when it is missing or malformed.
  static std::shared_ptr<const AnimatorController> Get(const std::string& name);
  // Reads the file afresh (no cache); nothing with `error` set to "<file>: <field>: <problem>".
  static std::shared_ptr<const AnimatorController> Load(const std::string& name, std::string& error);
  // Parses controller JSON text; nothing with `error` set to "<field>: <problem>" when it is not
  // one: unknown fields, lengths outside (0, 3600] seconds, keys or events outside the clip,
  // values that are not finite, events naming no registered operation, names of missing clips.
  static std::shared_ptr<AnimatorController> Parse(const std::string& name, const std::string& json,
                                                   std::string& error);
  // The file a controller is read from, as messages name it.
  static std::string FileName(const std::string& name);
  static void Clear();
};

}  // namespace pelvora
