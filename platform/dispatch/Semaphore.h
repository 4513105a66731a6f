#pragma once

#include <chrono>
#include <memory>

namespace orvane::platform::dispatch {

namespace detail {
class SemaphoreState;
}

// A counting semaphore. A copyable handle: copies share one count. Under the virtual scheduler a
// wait runs other due work and moves virtual time towards its deadline (see VirtualScheduler).
class Semaphore {
 public:
  explicit Semaphore(long value = 0);

  void signal() const;
  // True when a signal was taken before the time-out.
  bool wait(std::chrono::nanoseconds timeout) const;
  // Waits with no time-out. False only when the virtual scheduler proves it can never end.
  bool wait() const;

 private:
  std::shared_ptr<detail::SemaphoreState> state_;
};

}  // namespace orvane::platform::dispatch
