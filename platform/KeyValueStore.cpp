#include "platform/KeyValueStore.h"

namespace pelvora {

int32_t KeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
  return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

void KeyValueStore::Put(std::string_view key, StoredValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) return;
    it->second = value;
  } else {
    it = values_.emplace(std::string(key), value).first;
  }
  ++writes_;
  WriteBackend(key, it->second);
}

void KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  ++writes_;
  EraseBackend(key);
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  ++writes_;
  EraseAllBackend();
}

bool KeyValueStore::ReplaceAll(const std::map<std::string, StoredValue, std::less<>>& entries) {
  if (!ReplaceAllBackend(entries)) return false;
  values_ = entries;
  ++writes_;
  return true;
}

}  // namespace pelvora
