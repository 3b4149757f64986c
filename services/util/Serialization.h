#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/util/InsertionOrderedMap.h"

namespace pelvora {

// A dictionary in a form a JSON record can hold: the two arrays "keys" and "values", pair i
// being entry i of both.
template <class TKey, class TValue>
class Serialization {
 public:
  std::vector<TKey> keys;
  std::vector<TValue> values;
  InsertionOrderedMap<TKey, TValue> target;

  Serialization() = default;
  explicit Serialization(InsertionOrderedMap<TKey, TValue> dictionary) : target(std::move(dictionary)) {}

  const InsertionOrderedMap<TKey, TValue>& ToDictionary() const { return target; }

  // The arrays become the dictionary's keys and values, in its order.
  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    for (const auto& [k, v] : target) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
  // The dictionary is built from pairs 0 to min(keys, values) - 1, in order. A repeated key
  // leaves the dictionary empty and answers false with the reason.
  bool OnAfterDeserialize(std::string& error) {
    target.clear();
    size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
      if (target.contains(keys[i])) {
        target.clear();
        error = "the key at " + std::to_string(i) + " is repeated";
        return false;
      }
      target.Set(keys[i], values[i]);
    }
    return true;
  }

  nlohmann::ordered_json ToJson() {
    OnBeforeSerialize();
    nlohmann::ordered_json j;
    j["keys"] = keys;
    j["values"] = values;
    return j;
  }
  // Nothing, with the reason, for a value that is not a record of the two arrays of the right
  // element types, or holds a repeated key.
  static std::optional<Serialization> FromJson(const nlohmann::ordered_json& j, std::string& error) {
    Serialization s;
    if (!j.is_object()) {
      error = "not a record";
      return std::nullopt;
    }
    try {
      if (auto k = j.find("keys"); k != j.end()) s.keys = k->template get<std::vector<TKey>>();
      if (auto v = j.find("values"); v != j.end()) s.values = v->template get<std::vector<TValue>>();
    } catch (const nlohmann::json::exception& e) {
      error = e.what();
      return std::nullopt;
    }
    if (!s.OnAfterDeserialize(error)) return std::nullopt;
    return s;
  }
};

}  // namespace pelvora
