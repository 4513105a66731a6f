#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace orvane::platform::dispatch {

// A run-once guard. Keep it as a member of the object whose work it guards, so that it is reset
// with its owner; never as a static. Concurrent callers wait for the first call to finish.
class Once {
 public:
  Once() = default;
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;

  template <class F>
  void call(F&& work) {
    if (done_.load(std::memory_order_acquire)) return;
    std::lock_guard lock(mutex_);
    if (done_.load(std::memory_order_relaxed)) return;
    std::forward<F>(work)();
    done_.store(true, std::memory_order_release);
  }

  bool isDone() const { return done_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> done_{false};
};

}  // namespace orvane::platform::dispatch
