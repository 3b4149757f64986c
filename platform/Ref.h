#pragma once

#include <memory>

namespace pelvora {

// Shared by an object or component and every Ref to it; marks the end of its life.
struct LifeToken {
  bool destroyed = false;
};

// A non-owning reference that knows when its target has been destroyed (reads as empty then).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = target->Life();
  }
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.LifeWeak()) {}

  T* Get() const { return Alive() ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Alive(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

  T* Raw() const { return ptr_; }
  const std::weak_ptr<LifeToken>& LifeWeak() const { return life_; }

 private:
  bool Alive() const {
    auto l = life_.lock();
    return ptr_ && l && !l->destroyed;
  }
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

}  // namespace pelvora
