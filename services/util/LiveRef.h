#pragma once

#include <memory>

#include "platform/Component.h"

namespace pelvora {

// A non-owning reference to an interface that a component implements; reads as empty once the
// component is destroyed (the interface itself has no life token of its own).
template <class T>
class LiveRef {
 public:
  LiveRef() = default;
  LiveRef(T* target, const Component& owner) : ptr_(target), life_(owner.Life()) {}

  T* Get() const {
    auto life = life_.lock();
    return ptr_ && life && !life->destroyed ? ptr_ : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

}  // namespace pelvora
