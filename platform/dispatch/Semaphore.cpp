#include "platform/dispatch/Semaphore.h"

#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/Waitable.h"

namespace orvane::platform::dispatch {

namespace detail {

class SemaphoreState : public Waitable {
 public:
  explicit SemaphoreState(long value) : count(value) {}
  bool readyLocked() override {
    if (count <= 0) return false;
    --count;
    return true;
  }
  long count;
};

}  // namespace detail

Semaphore::Semaphore(long value) : state_(std::make_shared<detail::SemaphoreState>(value)) {}

void Semaphore::signal() const {
  // The waiter may return and destroy this handle as soon as the count is raised.
  auto state = state_;
  {
    std::lock_guard lock(state->mutex);
    ++state->count;
  }
  state->notifyWaiters();
}

bool Semaphore::wait(std::chrono::nanoseconds timeout) const {
  return Scheduler::Current()->wait(*state_, timeout);
}

bool Semaphore::wait() const { return Scheduler::Current()->wait(*state_, std::nullopt); }

}  // namespace orvane::platform::dispatch
