#pragma once

#include <functional>
#include <vector>

#include "core/TapTarget.h"

namespace pelvora {

// A world button that runs its listeners when tapped.
class WorldButton : public TapTarget {
 public:
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void OnClick() override {
    auto copy = listeners_;
    for (auto& l : copy) l();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace pelvora
