#pragma once

#include <condition_variable>
#include <mutex>

namespace orvane::platform::dispatch::detail {

// Something a thread can block on (a semaphore's count, a group's balance). The real scheduler
// waits on `cv`; the virtual one runs other work and polls readyLocked() between tasks.
class Waitable {
 public:
  virtual ~Waitable() = default;

  // With `mutex` held: whether the wait is over, taking what it waited for.
  virtual bool readyLocked() = 0;

  // Call after a change that may end a wait, without holding `mutex`.
  void notifyWaiters();

  std::mutex mutex;
  std::condition_variable cv;
};

}  // namespace orvane::platform::dispatch::detail
