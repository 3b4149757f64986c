/*
 * Moves work between threads in both directions. RunAsync puts a job in a process-wide launcher,
 * which starts it on a background thread once fewer than maxThreads run; QueueOnMainThread puts a
 * function in the live component's queue, which Update empties each frame. Awake publishes that
 * queue and OnDestroy withdraws it, and callers hold it through a shared pointer, so it lasts
 * until a worker still queueing has finished.
 */
#include "services/net/UFThreadLoom.h"

#include <deque>

#include "platform/BackgroundThreads.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "services/net/HttpUtils.h"

namespace pelvora {
namespace {

std::mutex gQueueMutex;
std::shared_ptr<void> gQueue;  // the live queue, type-erased to keep the struct private

struct Launcher {
  std::mutex mutex;
  std::deque<std::function<void()>> waiting;
  int running = 0;
};
Launcher& Threads() {
  static Launcher* launcher = new Launcher();  // never destroyed: workers may outlive exit
  return *launcher;
}

}  // namespace

std::shared_ptr<UFThreadLoom::Queue> UFThreadLoom::SharedQueue() {
  std::lock_guard lock(gQueueMutex);
  return std::static_pointer_cast<Queue>(gQueue);
}

UFThreadLoom* UFThreadLoom::Current() {
  if (UFThreadLoom* loom = _current.Get()) return loom;
  Engine* engine = Engine::Current();
  if (!engine || engine->tearingDown()) return nullptr;
  GameObject* object = engine->CreateObject("UFThreadLoom");
  engine->DontDestroyOnLoad(object);
  UFThreadLoom* loom = object->AddComponent<UFThreadLoom>();
  _current = Ref<UFThreadLoom>(loom);
  return loom;
}

void UFThreadLoom::Awake() {
  queue_ = std::make_shared<Queue>();
  // Set before the queue is published, so a delay queued ahead of the first Update counts from the
  // present game time and not from 0.
  queue_->now = engine().time().time();
  std::lock_guard lock(gQueueMutex);
  gQueue = queue_;
  if (!_current) _current = Ref<UFThreadLoom>(this);
}

void UFThreadLoom::OnDestroy() {
  std::lock_guard lock(gQueueMutex);
  if (gQueue == queue_) gQueue.reset();
}

void UFThreadLoom::OnApplicationQuit() {
  // Requests still in flight would only queue results nobody runs; end them so that no worker
  // outlives the program.
  if (!HttpUtils::AbortAll(1.0)) Log::Warning("UFThreadLoom: requests still running at quit");
}

void UFThreadLoom::QueueOnMainThread(std::function<void()> action) {
  if (!action) return;
  auto q = SharedQueue();
  if (!q) return;
  std::lock_guard lock(q->actionsLock);
  q->_actions.push_back(std::move(action));
}

void UFThreadLoom::QueueOnMainThread(std::function<void()> action, float time) {
  if (time == 0) {
    QueueOnMainThread(std::move(action));
    return;
  }
  if (!action) return;
  auto q = SharedQueue();
  if (!q) return;
  std::lock_guard lock(q->delayedLock);
  // With the last frame at 10.0, a delay of 2 is due at 12.0 and runs in the first Update at or
  // after that time.
  q->_delayed.emplace_back(q->now.load() + time, std::move(action));
}

std::function<void()> UFThreadLoom::WhileAlive(const std::shared_ptr<LifeToken>& target, std::function<void()> action) {
  // Held weakly so that a queued action does not prolong the target's life; a null target gives a
  // function that does nothing.
  std::weak_ptr<LifeToken> life = target;
  return [life, action = std::move(action)] {
    auto l = life.lock();
    if (l && !l->destroyed && action) action();
  };
}

void UFThreadLoom::Update() {
  double now = engine().time().time();
  queue_->now = now;
  {
    // The lists are swapped under the lock but run outside it, because an action may itself call
    // QueueOnMainThread, which takes the same non-recursive mutex.
    std::lock_guard lock(queue_->actionsLock);
    _currentActions.clear();
    _currentActions.swap(queue_->_actions);
  }
  for (auto& a : _currentActions) a();
  _currentActions.clear();
  {
    std::lock_guard lock(queue_->delayedLock);
    _currentDelayed.clear();
    auto& delayed = queue_->_delayed;
    // Due functions run in queue order, not by due time: entries due at 13 and then 11 run in that
    // order if the next frame comes at 13.5.
    for (auto it = delayed.begin(); it != delayed.end();) {
      if (it->first <= now) {
        _currentDelayed.push_back(std::move(*it));
        it = delayed.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [at, a] : _currentDelayed) a();
  _currentDelayed.clear();
}

void UFThreadLoom::RunAsync(std::function<void()> work) {
  if (!work) return;
  Launcher& l = Threads();
  {
    std::lock_guard lock(l.mutex);
    l.waiting.push_back(std::move(work));
  }
  RunNext();
}

void UFThreadLoom::RunNext() {
  Launcher& l = Threads();
  std::function<void()> work;
  {
    std::lock_guard lock(l.mutex);
    if (l.running >= maxThreads || l.waiting.empty()) return;
    work = std::move(l.waiting.front());
    l.waiting.pop_front();
    // The slot is claimed under the same lock that checked the limit, so two callers cannot both
    // take the last one. With 8 running, a ninth job stays in waiting.
    ++l.running;
  }
  BackgroundThreads::Run([work = std::move(work)] {
    work();
    {
      Launcher& launcher = Threads();
      std::lock_guard lock(launcher.mutex);
      --launcher.running;
    }
    // Refills the slot just given up, which is how waiting jobs get started. It must come after
    // the lock above is released, since RunNext takes the same mutex.
    RunNext();
  });
}

int UFThreadLoom::numThreads() {
  Launcher& l = Threads();
  std::lock_guard lock(l.mutex);
  return l.running;
}

}  // namespace pelvora
