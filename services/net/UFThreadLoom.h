#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace pelvora {

// The main-thread work queue: worker threads hand their results to the game through it. Each
// frame the main thread runs, in queue order, every function queued before the frame, then
// every delayed function whose time has come. A function queued while they run waits for the
// next frame. Queueing is safe from any thread; a function queued when no queue exists (before
// start-up, after the engine is gone) is dropped.
class UFThreadLoom : public Component {
 public:
  static constexpr int maxThreads = 8;

  // The queue of the running engine, created on a scene object "UFThreadLoom" that survives
  // scene changes on first use; null without an engine. Main thread only.
  static UFThreadLoom* Current();
  static bool initialized() { return static_cast<bool>(_current); }

  static void QueueOnMainThread(std::function<void()> action);
  // After `time` seconds of game time (0: the same as above), counted from the last frame.
  static void QueueOnMainThread(std::function<void()> action, float time);
  // `action`, made to do nothing once the target's life has ended. Build it on the main thread
  // (where the target is alive) and hand it to a worker to queue.
  static std::function<void()> WhileAlive(const std::shared_ptr<LifeToken>& target, std::function<void()> action);

  // Runs `work` on a worker thread; at most maxThreads run at once, the rest wait their turn
  // (the caller never blocks).
  static void RunAsync(std::function<void()> work);
  static int numThreads();

  int ExecutionOrder() const override { return -150; }
  void Awake() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  struct Queue {
    std::mutex actionsLock;
    std::vector<std::function<void()>> _actions;
    std::mutex delayedLock;
    std::vector<std::pair<double, std::function<void()>>> _delayed;
    std::atomic<double> now{0};
  };
  static std::shared_ptr<Queue> SharedQueue();
  static void RunNext();

  static inline Ref<UFThreadLoom> _current;
  std::shared_ptr<Queue> queue_;
  std::vector<std::function<void()>> _currentActions;
  std::vector<std::pair<double, std::function<void()>>> _currentDelayed;
};

}  // namespace pelvora
