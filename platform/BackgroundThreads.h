#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace pelvora {

// Long-lived threads that run background jobs (transfers, file checks, writers). Starting a
// thread waits for the dynamic loader's lock, which loading a library holds for milliseconds:
// threads made ahead, before such a load, take jobs without waiting. A job finding no idle
// thread gets a new one, which stays for later jobs. The threads live until the program ends.
class BackgroundThreads {
 public:
  // Makes idle threads until at least `count` are idle.
  static void Prepare(int count);
  // Runs `job` on an idle thread.
  static void Run(std::function<void()> job);
  // Runs `fn` on an idle thread; its result, or what it threw, comes through the future.
  template <typename Fn>
  static auto Async(Fn fn) -> std::future<std::invoke_result_t<Fn>> {
    using Result = std::invoke_result_t<Fn>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(fn));
    std::future<Result> result = task->get_future();
    Run([task] { (*task)(); });
    return result;
  }
  // Threads made so far, busy or idle.
  static int Count();
};

}  // namespace pelvora
