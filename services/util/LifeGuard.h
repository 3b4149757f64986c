#pragma once

#include <memory>
#include <utility>

#include "platform/Component.h"

namespace pelvora {

// Wraps a handler so that it does nothing once `owner` has been destroyed. Handlers an outside
// SDK keeps in its slots may outlive the adapter that set them.
class LifeGuard {
 public:
  template <class F>
  static auto Bind(const Component& owner, F f) {
    return [life = std::weak_ptr<LifeToken>(owner.Life()), f = std::move(f)](auto&&... args) {
      auto l = life.lock();
      if (l && !l->destroyed) f(std::forward<decltype(args)>(args)...);
    };
  }
};

}  // namespace pelvora
