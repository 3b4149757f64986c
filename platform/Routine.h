#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace pelvora {

// What a suspended routine waits for before the engine resumes it.
struct RoutineWait {
  enum class Kind { NextFrame, Seconds, RealSeconds, Until, PhysicsStep, Done };
  Kind kind = Kind::NextFrame;
  double until = 0;               // Seconds / RealSeconds: the moment to resume at.
  int steps = 1;                  // PhysicsStep: how many steps to sleep through.
  std::function<bool()> condition;  // Until: checked once per frame after the updates.
};

// A timed routine: a C++20 coroutine owned by a component and driven by the engine's frames.
//   Routine Blink() { for (;;) { Toggle(); co_await WaitSeconds(0.5f); } }
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      wait.kind = RoutineWait::Kind::Done;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  RoutineWait& Wait() { return handle_.promise().wait; }
  // Runs the body up to its next wait; exceptions escaping the body are rethrown here.
  void Resume() {
    if (Done()) return;
    handle_.resume();
    if (auto e = handle_.promise().error) {
      handle_.promise().error = nullptr;
      std::rethrow_exception(e);
    }
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
// Awaiter that records a wait in the routine's promise; the engine decides when to resume.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
double SceneTimeNow();
double RealTimeNow();
}  // namespace detail

// Resume at the first frame at which `seconds` of scaled game time have passed.
inline detail::WaitAwaiter WaitSeconds(double seconds) {
  return {{RoutineWait::Kind::Seconds, detail::SceneTimeNow() + seconds, 1, {}}};
}
// The same on unscaled time.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) {
  return {{RoutineWait::Kind::RealSeconds, detail::RealTimeNow() + seconds, 1, {}}};
}
// Resume at the first frame, after the updates, at which `condition` holds (checked once per frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Until, 0, 1, std::move(condition)}};
}
// Resume after the next physics step.
inline detail::WaitAwaiter WaitPhysicsStep() { return {{RoutineWait::Kind::PhysicsStep, 0, 1, {}}}; }
// Resume after `steps` physics steps (at least one); inside the step it resumes in, deltaTime is
// the time they took. For movers that know they will not arrive sooner.
inline detail::WaitAwaiter WaitPhysicsSteps(int steps) {
  return {{RoutineWait::Kind::PhysicsStep, 0, steps < 1 ? 1 : steps, {}}};
}
// Resume next frame.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0, 1, {}}}; }

}  // namespace pelvora
