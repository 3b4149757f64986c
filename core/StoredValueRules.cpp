/*
 * Builds a table of what each stored key may hold, then judges or repairs values against it. The
 * constructor fills exact_ with fixed keys and patterns_ with keys that carry an id, and nothing
 * changes either afterwards. Check, Clamp and ClampArray all start from Find. Check describes the
 * first problem it meets and alters nothing, while the clamping methods pull ints into range and
 * log each change. Only ReadInt writes a corrected value back to the store.
 */
#include "core/StoredValueRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>

#include "core/AchievementInfo.h"
#include "core/CommodityInfo.h"
#include "core/IceCreamType.h"
#include "core/NumberManager.h"
#include "core/StoreKeys.h"
#include "platform/ArrayPrefs.h"
#include "platform/Base64.h"
#include "platform/LocalDateTime.h"
#include "platform/Log.h"

namespace pelvora {
namespace {

namespace K = StoreKeys;
using Type = StoredValueRules::Type;
using Form = StoredValueRules::Form;
using Rule = StoredValueRules::Rule;

// Bounds are kept as doubles because a double holds every int32_t and every float exactly, so one
// Rule type serves both without rounding at the limits.
constexpr double kFloatMax = std::numeric_limits<float>::max();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();
// A kind's levels are the entries of its balance lists: -1 locked, 0 unlocked, up to the last.
constexpr int kKindLevelMax = static_cast<int>(std::tuple_size_v<decltype(CommodityInfo::coin)>) - 1;
// The floor has six counters, as it has six kinds.
constexpr size_t kCounterCount = 6;

Rule Int(std::string_view name, double lo, double hi) {
  return {std::string(name), Type::Int, Form::Number, lo, hi, 0};
}
Rule Float(std::string_view name, double lo, double hi) {
  return {std::string(name), Type::Float, Form::Number, lo, hi, 0};
}
Rule Array(std::string_view name, size_t size, double lo, double hi) {
  return {std::string(name), Type::String, Form::IntArray, lo, hi, size};
}
// Moment and Text rules have no range; their zero bounds are not looked at by Check.
Rule Moment(std::string_view name) { return {std::string(name), Type::String, Form::Moment, 0, 0, 0}; }
Rule Text(std::string_view name) { return {std::string(name), Type::String, Form::Text, 0, 0, 0}; }
Rule Count(std::string_view name, double lo = 0) { return Int(name, lo, StoredValueRules::kMaxCount); }
Rule Amount(std::string_view name) { return Float(name, 0, kFloatMax); }
Rule Flag(std::string_view name) { return Int(name, 0, 1); }

const char* TypeName(Type t) {
  switch (t) {
    case Type::Int: return "an int";
    case Type::Float: return "a float";
    case Type::String: return "a string";
  }
  return "?";
}

Type TypeOf(const StoredValue& v) {
  if (std::holds_alternative<int32_t>(v)) return Type::Int;
  if (std::holds_alternative<float>(v)) return Type::Float;
  return Type::String;
}

std::string NumberText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Whole numbers print in full, so a count of 1000000000 does not turn into 1e+09. The magnitude
  // limit also keeps the cast within long long.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string RangeText(const Rule& r) {
  // An upper bound of kFloatMax stands for no limit, so an Amount reads "at least 0" where a Flag
  // reads "within 0..1".
  if (r.hi >= kFloatMax) return "at least " + NumberText(r.lo);
  return "within " + NumberText(r.lo) + ".." + NumberText(r.hi);
}

// The int-array layout ArrayPrefs writes: Base64 of a type byte (1: 32-bit ints) and the
// elements little-endian. Nothing for any other text.
std::optional<std::vector<int32_t>> DecodeIntArray(std::string_view text) {
  auto bytes = Base64::Decode(text);
  // Emptiness is tested before the subtraction, which would otherwise wrap. Six ints take 1 + 6 x
  // 4 = 25 bytes. A lone type byte decodes to an empty array, which Check then refuses by its
  // element count.
  if (!bytes || bytes->empty() || (bytes->size() - 1) % 4 != 0 || (*bytes)[0] != ArrayPrefs::Int32) {
    return std::nullopt;
  }
  std::vector<int32_t> out((bytes->size() - 1) / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    uint32_t u = 0;
    // Each byte is widened to unsigned before the shift, so the top byte cannot overflow a signed
    // int. Four bytes of 0xff give 0xffffffff, which becomes -1.
    for (size_t k = 0; k < 4; ++k) u |= uint32_t{(*bytes)[1 + i * 4 + k]} << (8 * k);
    out[i] = static_cast<int32_t>(u);
  }
  return out;
}

// An id inside a composed key: decimal without leading zeros, as StoreKeys writes them.
bool IsId(std::string_view s) {
  // Nine digits at most keep the id within 32 bits. "0" and "12" pass; "03", "-1" and an empty id
  // do not.
  if (s.empty() || s.size() > 9) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The achievement list is needed only while this runs: names are copied into the keys and tier
// counts into the bounds, so the caller may drop it afterwards.
StoredValueRules::StoredValueRules(const AchievementInfo* achievements) {
  const double curveEnd = NumberManager::kCurveMaxLevel;
  // Player progress. The treasury's and the courier's capacities are the growth curve, so the
  // curve's end is their last level; a counter's profit is the same curve.
  Add(Amount(K::kCoinFloat));
  Add(Amount(K::kGold));
  Add(Amount(K::kAvgCoin));
  Add(Int(K::kShopLevel, 1, kMaxShopLevel));
  Add(Amount(K::kShopExp));
  Add(Int(K::kTreasuryLevel, 1, curveEnd));
  Add(Int(K::kFlyingCarLevel, 1, curveEnd));
  Add(Int(K::kSecurityLevel, 1, kMaxSecurityLevel));
  Add(Count(K::kFlyCatNum, 1));
  Add(Array(K::kWorkbenchLevel, kCounterCount, 0, curveEnd));
  Add(Array(K::kCommodityLevel, kIceCreamKindCount, -1, kKindLevelMax));
  // -1 must stay allowed, as it is this key's default in StoreKeys; the other values index the
  // kinds from 0.
  Add(Int(K::kCommodityIsUpgrade, -1, kIceCreamKindCount - 1));
  Add(Moment(K::kEndDoubleTime));
  Add(Moment(K::kLastTimeGetReward));

  Add(Amount(K::kAllCoin));
  Add(Amount(K::kTakingsTotal));
  for (std::string_view key : {K::kUnclockWork, K::kUnclockIce, K::kBossLevel, K::kWorkLevel, K::kFlyCatLevel,
                               K::kGuestNum, K::kClickDoor, K::kAccelerate, K::kWatchTime}) {
    Add(Count(key));
  }

  Add(Amount(K::kBossMoney));
  Add(Amount(K::kTreasuryMoney));

  Add(Float(K::kMusicVolume, 0, 1));
  Add(Flag(K::kMusicIsMute));
  Add(Float(K::kSoundVolume, 0, 1));
  Add(Flag(K::kSoundIsMute));
  Add(Flag(K::kVibrate));

  // Kept for the panels and services; nothing reads a meaning into them beyond a whole number.
  for (std::string_view key : {K::kItem1WatchTime, K::kItem2WatchTime, K::kGetRewardTime, K::kFirstShowBaseTutorial,
                               K::kTaviRateUs, K::kAlreadyPurchase}) {
    Add(Int(key, 0, kIntMax));
  }
  Add(Text(K::kTaviParams));
  Add(Text(K::kTaviUdid));

  // Composed keys. A counter's "Level" is its look (0..2), not its level.
  AddPattern("Workbench", "Level", Int("Workbench<id>Level", 0, 2));
  AddPattern("Workbench", "Type", Int("Workbench<id>Type", 0, kIceCreamKindCount - 1));
  AddPattern("Workbench", "CurrentCoin", Amount("Workbench<id>CurrentCoin"));
  AddPattern("Commodity", "EndUpgradeTime", Moment("Commodity<id>EndUpgradeTime"));
  AddPattern("", "CommodityIsUnclock", Flag("<id>CommodityIsUnclock"));
  AddPattern("FlyCat", "Money", Amount("FlyCat<slot>Money"));

  if (achievements) {
    for (const auto& a : achievements->item) {
      std::string key = K::AchievementLevel(a.Name);
      // A key already in the table keeps its rule: an achievement named "shop" would compose
      // "shopLevel", which stays under the shop level's range. With three entries in Num, the
      // claimed tier may be 0 to 3.
      if (!exact_.contains(key)) Add(Int(key, 0, static_cast<double>(a.Num.size())));
    }
  }
}

const StoredValueRules& StoredValueRules::Game() {
  // Built on the first call and shared from then on; the language makes concurrent first calls
  // wait for one construction. The loaded list ends with the lambda, which is fine because the
  // rules hold no pointer to it.
  static const StoredValueRules rules = [] {
    std::string error;
    auto list = AchievementInfo::Load(error);
    return StoredValueRules(list ? &*list : nullptr);
  }();
  return rules;
}

void StoredValueRules::Add(Rule rule) {
  // Copied first, since the rule, name included, is moved in the next statement. emplace leaves an
  // existing entry untouched, so the first rule added for a key wins.
  std::string key = rule.name;
  exact_.emplace(std::move(key), std::move(rule));
}

void StoredValueRules::AddPattern(std::string prefix, std::string suffix, Rule rule) {
  patterns_.push_back({std::move(prefix), std::move(suffix), std::move(rule)});
}

// The pointer refers into this object's own tables, so it is valid as long as the object lives.
// Exact keys are tried first, then the patterns in the order they were added.
const StoredValueRules::Rule* StoredValueRules::Find(std::string_view key) const {
  if (auto it = exact_.find(key); it != exact_.end()) return &it->second;
  for (const Pattern& p : patterns_) {
    // At least one character must remain for the id, which also stops prefix and suffix from
    // overlapping and the length below from wrapping. "Workbench3CurrentCoin" has 21 bytes; less 9
    // and 11, that leaves "3".
    if (key.size() <= p.prefix.size() + p.suffix.size()) continue;
    if (!key.starts_with(p.prefix) || !key.ends_with(p.suffix)) continue;
    if (IsId(key.substr(p.prefix.size(), key.size() - p.prefix.size() - p.suffix.size()))) return &p.rule;
  }
  return nullptr;
}

std::string StoredValueRules::Printable(std::string_view key) {
  constexpr size_t kShown = 64;
  std::string out = "\"";
  size_t i = 0;
  // The limit counts bytes of the key, not of the output, so escapes can make the quoted text
  // longer than 64. A 300-byte key shows its first 64 bytes and then "... (300 bytes)".
  for (; i < key.size() && i < kShown; ++i) {
    auto c = static_cast<unsigned char>(key[i]);
    // Bytes of multi-byte characters pass; a terminal shows what it can of a broken one.
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (i < key.size()) out += "... (" + std::to_string(key.size()) + " bytes)";
  return out;
}

// The checks run from general to specific: size limits for every key, then the kind of value, then
// the form. The later steps rely on the earlier ones.
std::string StoredValueRules::Check(std::string_view key, const StoredValue& value) const {
  if (key.size() > kMaxKeyBytes) {
    return Printable(key) + " is longer than the " + std::to_string(kMaxKeyBytes) + " bytes a key may have";
  }
  if (const auto* text = std::get_if<std::string>(&value); text && text->size() > kMaxTextBytes) {
    return Printable(key) + " holds " + std::to_string(text->size()) + " bytes of text, more than the " +
           std::to_string(kMaxTextBytes) + " a value may have";
  }
  const Rule* rule = Find(key);
  if (!rule) return {};
  // Quoted only when a message needs it: most values are fine.
  auto name = [key] { return Printable(key); };
  // This must come before the switch: std::get throws when the variant holds another type, and
  // each form below reads the type its rule names.
  if (TypeOf(value) != rule->type) {
    return name() + " must be " + TypeName(rule->type) + " (it is " + TypeName(TypeOf(value)) + ")";
  }
  switch (rule->form) {
    case Form::Number: {
      double v = rule->type == Type::Int ? std::get<int32_t>(value) : std::get<float>(value);
      // NaN compares false against both bounds, so the range test alone would accept it.
      if (!std::isfinite(v)) return name() + " (" + NumberText(v) + ") must be a finite number";
      if (v < rule->lo || v > rule->hi) return name() + " (" + NumberText(v) + ") must be " + RangeText(*rule);
      return {};
    }
    case Form::IntArray: {
      auto values = DecodeIntArray(std::get<std::string>(value));
      if (!values) return name() + " must be the int-array text of ArrayPrefs";
      // The count is exact, neither fewer nor more, and is settled before the elements so that a
      // wrong length is reported first.
      if (values->size() != rule->size) {
        return name() + " must hold " + std::to_string(rule->size) + " levels (it holds " +
               std::to_string(values->size()) + ")";
      }
      for (size_t i = 0; i < values->size(); ++i) {
        double v = (*values)[i];
        if (v < rule->lo || v > rule->hi) {
          // Elements are numbered from 0: a -2 in the third place of CommodityLevel is reported as
          // element 2.
          return name() + " element " + std::to_string(i) + " (" + NumberText(v) + ") must be " + RangeText(*rule);
        }
      }
      return {};
    }
    case Form::Moment: {
      const std::string& text = std::get<std::string>(value);
      if (LocalDateTime::Parse(text)) return {};
      return name() + " (" + Printable(text) + ") must be a moment written as \"yyyy-MM-dd HH:mm:ss\"";
    }
    case Form::Text: return {};
  }
  return {};
}

// Float rules are refused because a bound such as kFloatMax does not fit an int32_t and the cast
// would be undefined. On false, lo and hi are left as the caller set them.
bool StoredValueRules::IntRange(const Rule* rule, int32_t& lo, int32_t& hi) {
  if (!rule || (rule->form != Form::Number && rule->form != Form::IntArray) ||
      (rule->form == Form::Number && rule->type != Type::Int)) {
    return false;
  }
  lo = static_cast<int32_t>(rule->lo);
  hi = static_cast<int32_t>(rule->hi);
  return true;
}

int32_t StoredValueRules::Clamp(std::string_view key, int32_t value) const {
  const Rule* rule = Find(key);
  int32_t lo = 0, hi = 0;
  // IntRange also accepts array rules, so the form is tested here; otherwise a single int would be
  // clamped to the range meant for an array's elements.
  if (!rule || rule->form != Form::Number || !IntRange(rule, lo, hi)) return value;
  // A shop level of 0 becomes 1 and one of 999 becomes 400.
  int32_t clamped = std::clamp(value, lo, hi);
  if (clamped != value) {
    Log::Error("The stored " + std::string(key) + " (" + std::to_string(value) + ") is out of range " +
               std::to_string(lo) + ".." + std::to_string(hi) + "; using " + std::to_string(clamped) + ".");
  }
  return clamped;
}

// Only the values are corrected. The array's length is neither checked against the rule nor
// changed, and saving the result is left to the caller, who learns from the return value whether
// there is anything to save.
bool StoredValueRules::ClampArray(std::string_view key, std::vector<int32_t>& values) const {
  const Rule* rule = Find(key);
  int32_t lo = 0, hi = 0;
  if (!rule || rule->form != Form::IntArray || !IntRange(rule, lo, hi)) return false;
  bool changed = false;
  for (size_t i = 0; i < values.size(); ++i) {
    int32_t clamped = std::clamp(values[i], lo, hi);
    if (clamped == values[i]) continue;
    // Logged before the assignment, because the message quotes the old value.
    Log::Error("The stored " + std::string(key) + "[" + std::to_string(i) + "] (" + std::to_string(values[i]) +
               ") is out of range " + std::to_string(lo) + ".." + std::to_string(hi) + "; using " +
               std::to_string(clamped) + ".");
    values[i] = clamped;
    changed = true;
  }
  return changed;
}

int32_t StoredValueRules::ReadInt(KeyValueStore& store, std::string_view key, int32_t defaultValue) const {
  // An absent key yields the caller's default as it is, neither clamped nor stored, so reading
  // does not create the key.
  if (!store.HasKey(key)) return defaultValue;
  int32_t value = store.GetInt(key, defaultValue);
  int32_t clamped = Clamp(key, value);
  if (clamped != value) store.SetInt(key, clamped);
  return clamped;
}

}  // namespace pelvora
