#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace pelvora {

// Wraps a completion function so that only its first call goes through; every copy shares
// the "already called" state. An absent function stays absent.
template <class... Args>
class OnceCallback {
 public:
  using Function = std::function<void(Args...)>;

  OnceCallback() = default;
  explicit OnceCallback(Function f) : state_(std::make_shared<State>(State{std::move(f), false})) {}

  // True when this call was the first one (the function, if any, ran).
  bool operator()(Args... args) const {
    if (!state_ || state_->called) return false;
    state_->called = true;
    auto f = std::move(state_->function);
    state_->function = nullptr;
    if (f) f(args...);
    return true;
  }
  bool Called() const { return state_ && state_->called; }
  bool Valid() const { return static_cast<bool>(state_); }

 private:
  struct State {
    Function function;
    bool called;
  };
  std::shared_ptr<State> state_;
};

}  // namespace pelvora
