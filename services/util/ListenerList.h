#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace pelvora {

// A multicast list of listeners. Adding returns an id for removal (functions cannot be compared).
// A listener added or removed while the list is being raised takes effect from the next raise.
template <class... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;

  int Add(Listener listener) {
    if (!listener) return 0;
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
  }
  void Remove(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
  }
  bool Empty() const { return listeners_.empty(); }
  size_t Size() const { return listeners_.size(); }

  void Raise(Args... args) const {
    auto snapshot = listeners_;
    for (auto& [id, listener] : snapshot) listener(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace pelvora
