#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/IceCreamType.h"
#include "platform/Math.h"

namespace pelvora {

class GameObject;
class Guest;

// The one payload of the event bus: named values by kind. Senders fill what the event needs;
// listeners read with Get*, which falls back to the listener's default when a key is absent.
struct EventInfo {
  std::map<std::string, int> eventInteger;
  std::map<std::string, Guest*> eventGuest;
  std::map<std::string, IceCreamType> eventIceCreamType;
  std::map<std::string, float> eventFloat;
  std::map<std::string, std::string> eventString;
  std::map<std::string, bool> eventBool;
  std::map<std::string, Vec3> eventVector3;
  std::map<std::string, Vec2> eventVector2;
  std::map<std::string, Color> eventColor;
  std::map<std::string, GameObject*> eventObjects;
  std::map<std::string, std::vector<GameObject*>> eventListObjects;
  GameObject* eventObject = nullptr;

  // Lookups that tolerate a missing record (null) and a missing key.
  static int GetInt(const EventInfo* info, const std::string& key, int fallback) {
    return Find(info, &EventInfo::eventInteger, key, fallback);
  }
  static float GetFloat(const EventInfo* info, const std::string& key, float fallback) {
    return Find(info, &EventInfo::eventFloat, key, fallback);
  }
  static IceCreamType GetKind(const EventInfo* info, const std::string& key, IceCreamType fallback) {
    return Find(info, &EventInfo::eventIceCreamType, key, fallback);
  }

 private:
  template <class V>
  static V Find(const EventInfo* info, std::map<std::string, V> EventInfo::*field, const std::string& key, V fallback) {
    if (!info) return fallback;
    auto& m = info->*field;
    auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
  }
};

}  // namespace pelvora
