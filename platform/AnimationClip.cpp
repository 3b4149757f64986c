/*
 * Turns controller files in JSON into checked, shared AnimatorController objects. Get looks in the
 * cache and otherwise goes through Load and Parse, which read the clips first and then check each
 * reference between them. Mistakes are noted on the reader while reading continues, and a single
 * check at the end of Parse decides whether the controller is accepted. Event functions are
 * checked against the registered operation names, so receivers have to register theirs before a
 * controller using them is loaded.
 */
#include "platform/AnimationClip.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/JsonReader.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

using Value = JsonReader::Value;

// Longer clips are taken for a slip of the designer's pen (minutes for seconds and the like).
constexpr float kMaxLength = 3600;

// Guards the cache only. Get holds it while parsing, and parsing locks the operations mutex
// through Known, so one shared non-recursive mutex would deadlock.
std::mutex gMutex;
std::map<std::string, std::shared_ptr<const AnimatorController>> gCache;

std::mutex& OperationsMutex() {
  static std::mutex m;
  return m;
}
// Filled from the receivers' static tables, possibly before main: built on first use.
std::set<std::string, std::less<>>& Operations() {
  static std::set<std::string, std::less<>> names;
  return names;
}

std::string Seconds(float s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(s));
  return text;
}

// A time on the clip: from 0 to its length.
float ReadTime(const Value& v, float length) {
  float t = v.Float();
  if (t < 0) {
    v.Fail("negative time " + Seconds(t));
  } else if (t > length) {
    v.Fail(Seconds(t) + " is past the clip's end at " + Seconds(length));
  }
  // A bad time is returned all the same; the noted failure makes Parse refuse the controller
  // later.
  return t;
}

AnimationKey ReadKey(const Value& k, float length) {
  AnimationKey key;
  key.time = ReadTime(k["t"], length);
  // A property missing from the key stays unset rather than zero, which ReadClip relies on when it
  // counts keys per property.
  if (Value v = k["position"]; v.present()) key.position = v.Vector3();
  if (Value v = k["scale"]; v.present()) key.scale = v.Vector3();
  if (Value v = k["rotation"]; v.present()) key.rotation = v.Float();
  if (Value v = k["color"]; v.present()) key.color = v.Colour(true);
  if (Value v = k["sprite"]; v.present()) key.sprite = v.String();
  return key;
}

AnimationEvent ReadEvent(const Value& e, float length) {
  AnimationEvent event;
  event.time = ReadTime(e["t"], length);
  Value f = e["function"];
  event.function = f.String();
  // An empty name is not looked up.
  if (!event.function.empty() && !AnimationOperations::Known(event.function)) {
    f.Fail("\"" + event.function + "\" names no operation");
  }
  return event;
}

AnimationClip ReadClip(const std::string& name, const Value& c) {
  AnimationClip clip;
  clip.name = name;
  Value len = c["length"];
  clip.length = len.Float();
  // Written as a negated range so that a NaN length, for which each comparison is false, is
  // refused too.
  if (!(clip.length > 0 && clip.length <= kMaxLength)) {
    len.Fail(Seconds(clip.length) + " is not a length: it must be above 0 and at most " + Seconds(kMaxLength));
    clip.length = 1;
  }
  clip.loop = c["loop"].Bool(false);
  clip.next = c["next"].String("");
  if (Value keys = c["keys"]; keys.present()) {
    for (const Value& k : keys.Elements()) clip.keys.push_back(ReadKey(k, clip.length));
  }
  if (Value events = c["events"]; events.present()) {
    for (const Value& e : events.Elements()) clip.events.push_back(ReadEvent(e, clip.length));
  }
  // Keys and events may be written in any order. The stable sort keeps those with equal times in
  // the order of the file.
  std::stable_sort(clip.keys.begin(), clip.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(clip.events.begin(), clip.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  int pos = 0, scale = 0, rot = 0, col = 0, spr = 0;
  for (const auto& k : clip.keys) {
    pos += k.position.has_value();
    scale += k.scale.has_value();
    rot += k.rotation.has_value();
    col += k.color.has_value();
    spr += k.sprite.has_value();
  }
  // With at most one key per property nothing can change over the clip: a position key at 0 and a
  // colour key at 1 are constant. Two position keys are not, even with equal values.
  clip.constant = pos <= 1 && scale <= 1 && rot <= 1 && col <= 1 && spr <= 1;
  return clip;
}

// A text that must name a clip of the controller.
std::string ClipName(const Value& v, const AnimatorController& ctrl) {
  std::string clip = v.String();
  if (!clip.empty() && !ctrl.clips.count(clip)) v.Fail("\"" + clip + "\" names no clip of this controller");
  return clip;
}

}  // namespace

void AnimationOperations::Register(std::string_view name) {
  std::lock_guard lock(OperationsMutex());
  // Registering a name twice has no further effect, so several receivers can share one.
  Operations().emplace(name);
}

bool AnimationOperations::Known(std::string_view name) {
  std::lock_guard lock(OperationsMutex());
  return Operations().count(name) > 0;
}

std::set<std::string> AnimationOperations::All() {
  std::lock_guard lock(OperationsMutex());
  // A copy made under the lock, so the caller can go through it while others register.
  return {Operations().begin(), Operations().end()};
}

std::string AnimationLibrary::FileName(const std::string& name) { return "resources/animation/" + name + ".json"; }

std::shared_ptr<AnimatorController> AnimationLibrary::Parse(const std::string& name, const std::string& text,
                                                            std::string& error) {
  JsonReader reader(text);
  Value root = reader.Root();
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->name = name;
  Value clips = root["clips"];
  // The clips come first because the default, the triggers and the flags are checked against this
  // map.
  for (const auto& [clipName, c] : clips.Members()) ctrl->clips.emplace(clipName, ReadClip(clipName, c));
  // Reported only if nothing failed before, so a file that could not be read is not blamed for
  // having no clips.
  if (reader.ok() && ctrl->clips.empty()) clips.Fail("a controller needs at least one clip");
  if (Value d = root["default"]; d.present()) ctrl->defaultClip = ClipName(d, *ctrl);
  for (const char* section : {"triggers", "flags"}) {
    auto& target = std::string_view(section) == "triggers" ? ctrl->triggers : ctrl->flags;
    Value params = root[section];
    if (!params.present()) continue;
    for (const auto& [param, clip] : params.Members()) target[param] = ClipName(clip, *ctrl);
  }
  // A second pass, because a clip may name a next clip that stands further down in the file.
  for (const auto& [clipName, c] : clips.Members()) {
    if (Value next = c["next"]; next.present()) ClipName(next, *ctrl);
  }
  // Nothing of a faulty controller is handed out: the caller gets null and the reader's error.
  if (!reader.CheckAllRead()) {
    error = reader.error();
    return nullptr;
  }
  return ctrl;
}

// Reads the file afresh on each call and hands the error to the caller, unlike Get, which caches
// and logs.
std::shared_ptr<const AnimatorController> AnimationLibrary::Load(const std::string& name, std::string& error) {
  auto text = Resources::LoadText("animation/" + name + ".json");
  if (!text) {
    error = FileName(name) + ": missing file";
    return nullptr;
  }
  auto ctrl = Parse(name, *text, error);
  if (!ctrl) error = FileName(name) + ": " + error;
  return ctrl;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Get(const std::string& name) {
  // Held during the load as well, so threads asking for the same name at once load it a single
  // time; requests for other names wait meanwhile.
  std::lock_guard lock(gMutex);
  auto it = gCache.find(name);
  if (it != gCache.end()) return it->second;
  std::string error;
  std::shared_ptr<const AnimatorController> ctrl = Load(name, error);
  if (!ctrl) Log::Error("Animation controller refused: " + error);
  // A refusal is cached as null too: the error is logged once, and later calls get null without
  // reading the file until Clear.
  gCache[name] = ctrl;
  return ctrl;
}

void AnimationLibrary::Clear() {
  std::lock_guard lock(gMutex);
  // Controllers still held elsewhere stay alive through their shared pointers; only later Get
  // calls load anew.
  gCache.clear();
}

}  // namespace pelvora
