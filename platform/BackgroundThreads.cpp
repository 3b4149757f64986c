#include "platform/BackgroundThreads.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Log.h"

namespace pelvora {
namespace {

struct Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  int idle = 0;
  int threads = 0;
};

// Never destroyed: idle threads still wait on it while the program ends.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

void Work(Pool& p) {
  std::unique_lock lock(p.mutex);
  for (;;) {
    p.wake.wait(lock, [&] { return !p.jobs.empty(); });
    std::function<void()> job = std::move(p.jobs.front());
    p.jobs.pop_front();
    --p.idle;
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string("background job failed: ") + e.what());
    } catch (...) {
      Log::Error("background job failed");
    }
    // Destroyed before the thread counts as idle again, so what it held is released first.
    job = nullptr;
    lock.lock();
    ++p.idle;
  }
}

// With the pool's lock held.
void AddThread(Pool& p) {
  ++p.idle;
  ++p.threads;
  std::thread([&p] { Work(p); }).detach();
}

}  // namespace

void BackgroundThreads::Prepare(int count) {
  Pool& p = ThePool();
  std::lock_guard lock(p.mutex);
  while (p.idle - static_cast<int>(p.jobs.size()) < count) AddThread(p);
}

void BackgroundThreads::Run(std::function<void()> job) {
  Pool& p = ThePool();
  {
    std::lock_guard lock(p.mutex);
    p.jobs.push_back(std::move(job));
    // Every queued job has an idle thread of its own: none waits behind a long one.
    if (p.idle < static_cast<int>(p.jobs.size())) AddThread(p);
  }
  p.wake.notify_one();
}

int BackgroundThreads::Count() {
  Pool& p = ThePool();
  std::lock_guard lock(p.mutex);
  return p.threads;
}

}  // namespace pelvora
