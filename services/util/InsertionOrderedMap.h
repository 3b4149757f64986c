#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace pelvora {

// A small map that iterates in the order its keys were first inserted. The services layer's
// selections, adapter tables and request parameters depend on that order (the configuration
// file's order decides the weighted draw; the caller's order is the order on the wire).
// Lookups are linear: these maps hold a handful of entries.
template <class K, class V>
class InsertionOrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  InsertionOrderedMap() = default;
  InsertionOrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& e : entries) Set(e.first, e.second);
  }

  // Adds the entry at the end, or replaces the value of a key already present in its place.
  V& Set(const K& key, V value) {
    if (auto it = find(key); it != entries_.end()) {
      it->second = std::move(value);
      return it->second;
    }
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
  }
  V& operator[](const K& key) {
    if (auto it = find(key); it != entries_.end()) return it->second;
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }

  iterator find(const K& key) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
  }
  const_iterator find(const K& key) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const value_type& e) { return e.first == key; });
  }
  bool contains(const K& key) const { return find(key) != entries_.end(); }
  // The value of a key, or null.
  const V* Get(const K& key) const {
    auto it = find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  V* Get(const K& key) {
    auto it = find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  bool erase(const K& key) {
    auto it = find(key);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  bool operator==(const InsertionOrderedMap&) const = default;

 private:
  std::vector<value_type> entries_;
};

}  // namespace pelvora
