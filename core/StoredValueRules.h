#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyValueStore.h"

namespace pelvora {

class AchievementInfo;

// What each key the game keeps (core/StoreKeys.h) may hold: its kind of value and the range the
// game can play with. One table serves both the save import, which refuses a value outside it,
// and the progress load, which clamps an out-of-range level so the game still plays.
class StoredValueRules {
 public:
  enum class Type { Int, Float, String };
  enum class Form {
    Number,    // an int or float within lo..hi; a float is also finite
    IntArray,  // ArrayPrefs text of `size` 32-bit ints, each within lo..hi
    Moment,    // LocalDateTime text, "yyyy-MM-dd HH:mm:ss"
    Text,      // any text
  };
  struct Rule {
    std::string name;  // the key, or its pattern ("Workbench<id>Level") for messages
    Type type = Type::Int;
    Form form = Form::Number;
    double lo = 0;
    double hi = 0;
    size_t size = 0;  // elements of an IntArray
  };

  // Every key, known or not: beyond these a value is not a save of this game but a way to fill
  // the disk or the memory of every later start.
  static constexpr size_t kMaxKeyBytes = 256;
  static constexpr size_t kMaxTextBytes = 64 * 1024;
  // The highest count (guests served, upgrades bought, ...): beyond any play, and far enough
  // from the 32-bit limit that the game's own increments cannot overflow.
  static constexpr int32_t kMaxCount = 1'000'000'000;
  // The highest shop level: beyond any play, and low enough that the shipped experience curve
  // (100 x 2^(L / 4)) stays finite in single precision.
  static constexpr int32_t kMaxShopLevel = 400;
  // The highest security level: the level the floor stops selling at. The guests' interval
  // shrinks with it and would reach zero a little above.
  static constexpr int32_t kMaxSecurityLevel = 1000;

  // The game's keys; with an achievement list, also each achievement's claimed tier
  // (name + "Level", 0 up to its number of tiers).
  explicit StoredValueRules(const AchievementInfo* achievements = nullptr);
  // The game's rules with the shipped achievement list, read once. Without a readable list the
  // tier keys are treated as unknown keys.
  static const StoredValueRules& Game();

  // The rule of a key the game reads, or null.
  const Rule* Find(std::string_view key) const;
  // Empty when the value is fine for its key (unknown keys: only the size limits); otherwise
  // why not, beginning with the key.
  std::string Check(std::string_view key, const StoredValue& value) const;

  // An int level as the progress loads it: within its rule's range, or clamped into it with a
  // logged line naming the key. Values of keys without an int range come back unchanged.
  int32_t Clamp(std::string_view key, int32_t value) const;
  // The same for each element of an int array (logged as key[index]); true when any changed.
  bool ClampArray(std::string_view key, std::vector<int32_t>& values) const;
  // Reads an int key and clamps it; a clamped value is written back, so the damage is fixed
  // and reported once.
  int32_t ReadInt(KeyValueStore& store, std::string_view key, int32_t defaultValue) const;

  // A key as messages quote it: invalid or control bytes as \xNN, long keys cut short.
  static std::string Printable(std::string_view key);

 private:
  struct Pattern {
    std::string prefix;  // before the decimal id
    std::string suffix;  // after it
    Rule rule;
  };
  void Add(Rule rule);
  void AddPattern(std::string prefix, std::string suffix, Rule rule);
  // A rule's int range as the load clamps it.
  static bool IntRange(const Rule* rule, int32_t& lo, int32_t& hi);

  std::map<std::string, Rule, std::less<>> exact_;
  std::vector<Pattern> patterns_;
};

}  // namespace pelvora
