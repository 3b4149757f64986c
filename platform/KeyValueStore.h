#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelvora {

// One stored value: a 32-bit integer, a 32-bit float or a string.
using StoredValue = std::variant<int32_t, float, std::string>;

// The per-device key-value store. A value read as another kind than it was written reads as the default.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int32_t value) { Put(key, StoredValue(value)); }
  void SetFloat(std::string_view key, float value) { Put(key, StoredValue(value)); }
  void SetString(std::string_view key, std::string_view value) { Put(key, StoredValue(std::string(value))); }

  bool HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Makes every completed write durable (also against power loss where the backend can).
  virtual void Flush() {}

  // Every entry, ordered by key (export and support tools).
  const std::map<std::string, StoredValue, std::less<>>& Entries() const { return values_; }
  // Replaces the whole content in one step; on failure nothing changes.
  bool ReplaceAll(const std::map<std::string, StoredValue, std::less<>>& entries);
  // Number of writes that reached the backend (a write of an unchanged value does not).
  uint64_t WriteCount() const { return writes_; }

 protected:
  // The backend keeps its durable copy; the base keeps the values in memory for reads.
  virtual void WriteBackend(std::string_view key, const StoredValue& value) = 0;
  virtual void EraseBackend(std::string_view key) = 0;
  virtual void EraseAllBackend() = 0;
  virtual bool ReplaceAllBackend(const std::map<std::string, StoredValue, std::less<>>& entries) = 0;
  void LoadValue(std::string key, StoredValue value) { values_[std::move(key)] = std::move(value); }

 private:
  void Put(std::string_view key, StoredValue value);
  std::map<std::string, StoredValue, std::less<>> values_;
  uint64_t writes_ = 0;
};

// A store that lives in memory only (tests, tools).
class MemoryStore final : public KeyValueStore {
 protected:
  void WriteBackend(std::string_view, const StoredValue&) override {}
  void EraseBackend(std::string_view) override {}
  void EraseAllBackend() override {}
  bool ReplaceAllBackend(const std::map<std::string, StoredValue, std::less<>>&) override { return true; }
};

}  // namespace pelvora
