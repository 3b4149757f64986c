#pragma once

#include <memory>

namespace pelvora {

// Shared by an object or component and every Ref to it; marks the end of its life.
struct LifeToken {
  bool destroyed = false;
};

// A non-owning reference that knows when its target has been destroyed (reads as empty then).
// Read on the game's thread, which alone destroys objects: a reading needs no lock of the token,
// only a look at whether it is still held (reads are in every frame's hottest paths).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) {
      const auto& life = target->Life();
      token_ = life.get();
      life_ = life;
    }
  }
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.Raw()), life_(other.LifeWeak()), token_(other.Token()) {}

  T* Get() const { return Alive() ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Alive(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

  T* Raw() const { return ptr_; }
  const std::weak_ptr<LifeToken>& LifeWeak() const { return life_; }
  LifeToken* Token() const { return token_; }

 private:
  // While the weak pointer has not expired the token is there to read.
  bool Alive() const { return ptr_ && token_ && !life_.expired() && !token_->destroyed; }
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
  LifeToken* token_ = nullptr;
};

}  // namespace pelvora
