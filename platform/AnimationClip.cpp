#include "platform/AnimationClip.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace pelvora {
namespace {

using nlohmann::json;

std::mutex gMutex;
std::map<std::string, std::shared_ptr<const AnimatorController>> gCache;

bool ReadVec3(const json& j, Vec3& out) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  for (auto& v : j) {
    if (!v.is_number()) return false;
  }
  out = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
  return true;
}

bool ReadColor(const json& j, Color& out) {
  if (!j.is_array() || j.size() != 4) return false;
  for (auto& v : j) {
    if (!v.is_number()) return false;
  }
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimationLibrary::Parse(const std::string& name, const std::string& text,
                                                            std::string& error) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->name = name;
  if (!doc.contains("clips") || !doc["clips"].is_object()) {
    error = "\"clips\" must be an object of clips by name";
    return nullptr;
  }
  for (auto& [clipName, c] : doc["clips"].items()) {
    AnimationClip clip;
    clip.name = clipName;
    if (!c.is_object() || !c.contains("length") || !c["length"].is_number() || c["length"].get<float>() <= 0) {
      error = "clip " + clipName + ": \"length\" must be a positive number";
      return nullptr;
    }
    clip.length = c["length"].get<float>();
    clip.loop = c.value("loop", false);
    clip.next = c.value("next", "");
    const json keys = c.value("keys", json::array());
    for (auto& k : keys) {
      AnimationKey key;
      if (!k.is_object() || !k.contains("t") || !k["t"].is_number()) {
        error = "clip " + clipName + ": every key needs a time \"t\"";
        return nullptr;
      }
      key.time = k["t"].get<float>();
      Vec3 v;
      Color col;
      if (k.contains("position")) {
        if (!ReadVec3(k["position"], v)) {
          error = "clip " + clipName + ": bad position";
          return nullptr;
        }
        key.position = v;
      }
      if (k.contains("scale")) {
        if (!ReadVec3(k["scale"], v)) {
          error = "clip " + clipName + ": bad scale";
          return nullptr;
        }
        key.scale = v;
      }
      if (k.contains("rotation")) {
        if (!k["rotation"].is_number()) {
          error = "clip " + clipName + ": bad rotation";
          return nullptr;
        }
        key.rotation = k["rotation"].get<float>();
      }
      if (k.contains("color")) {
        if (!ReadColor(k["color"], col)) {
          error = "clip " + clipName + ": bad color";
          return nullptr;
        }
        key.color = col;
      }
      if (k.contains("sprite")) {
        if (!k["sprite"].is_string()) {
          error = "clip " + clipName + ": bad sprite";
          return nullptr;
        }
        key.sprite = k["sprite"].get<std::string>();
      }
      clip.keys.push_back(std::move(key));
    }
    const json events = c.value("events", json::array());
    for (auto& e : events) {
      if (!e.is_object() || !e.contains("t") || !e["t"].is_number() || !e.contains("function") ||
          !e["function"].is_string()) {
        error = "clip " + clipName + ": every event needs \"t\" and \"function\"";
        return nullptr;
      }
      clip.events.push_back({e["t"].get<float>(), e["function"].get<std::string>()});
    }
    std::stable_sort(clip.keys.begin(), clip.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    int pos = 0, scale = 0, rot = 0, col = 0, spr = 0;
    for (const auto& k : clip.keys) {
      pos += k.position.has_value();
      scale += k.scale.has_value();
      rot += k.rotation.has_value();
      col += k.color.has_value();
      spr += k.sprite.has_value();
    }
    clip.constant = pos <= 1 && scale <= 1 && rot <= 1 && col <= 1 && spr <= 1;
    std::stable_sort(clip.events.begin(), clip.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    ctrl->clips.emplace(clipName, std::move(clip));
  }
  ctrl->defaultClip = doc.value("default", "");
  for (const char* section : {"triggers", "flags"}) {
    auto& target = std::string(section) == "triggers" ? ctrl->triggers : ctrl->flags;
    const json params = doc.value(section, json::object());
    for (auto& [param, clipName] : params.items()) {
      if (!clipName.is_string() || !ctrl->clips.count(clipName.get<std::string>())) {
        error = std::string(section) + " " + param + ": names no clip of this controller";
        return nullptr;
      }
      target[param] = clipName.get<std::string>();
    }
  }
  if (!ctrl->defaultClip.empty() && !ctrl->clips.count(ctrl->defaultClip)) {
    error = "\"default\" names no clip of this controller";
    return nullptr;
  }
  for (auto& [n, clip] : ctrl->clips) {
    if (!clip.next.empty() && !ctrl->clips.count(clip.next)) {
      error = "clip " + n + ": \"next\" names no clip of this controller";
      return nullptr;
    }
  }
  return ctrl;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Get(const std::string& name) {
  std::lock_guard lock(gMutex);
  auto it = gCache.find(name);
  if (it != gCache.end()) return it->second;
  std::shared_ptr<const AnimatorController> ctrl;
  auto text = Resources::LoadText("animation/" + name);
  if (!text) {
    Log::Error("Animation controller animation/" + name + ".json is missing.");
  } else {
    std::string error;
    ctrl = Parse(name, *text, error);
    if (!ctrl) Log::Error("Animation controller animation/" + name + ".json is broken: " + error);
  }
  gCache[name] = ctrl;
  return ctrl;
}

void AnimationLibrary::Clear() {
  std::lock_guard lock(gMutex);
  gCache.clear();
}

}  // namespace pelvora
