#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace pelvora {

// Lets a request in flight be ended from another thread: the flag is polled by the transport,
// and the waker (set by the transport while it waits on the network) interrupts the wait.
class HttpAbort {
 public:
  void Abort() {
    aborted_ = true;
    std::lock_guard lock(mutex_);
    if (waker_) waker_();
  }
  bool Aborted() const { return aborted_; }
  // The transport sets the waker while it may block and clears it before its handles go.
  void SetWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
  }

 private:
  std::atomic<bool> aborted_{false};
  std::mutex mutex_;
  std::function<void()> waker_;
};

}  // namespace pelvora
