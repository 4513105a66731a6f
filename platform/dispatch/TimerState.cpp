#include "platform/dispatch/TimerState.h"

namespace orvane::platform::dispatch::detail {

Task TimerState::fire(const std::shared_ptr<TimerState>& self, std::chrono::nanoseconds now) {
  if (self->repeats()) {
    // Keep the phase: the next deadline is on the grid of the first one, past now.
    auto next = self->deadline + self->interval;
    if (next <= now) next += ((now - next) / self->interval + 1) * self->interval;
    self->deadline = next;
  }
  if (self->cancelled || self->tickPending.exchange(true)) return Task();
  return Task([self] {
    self->tickPending = false;
    if (self->cancelled) return;
    if (self->repeats()) {
      self->handler();
      return;
    }
    self->cancelled = true;
    Task work = std::move(self->once);
    work();
  });
}

}  // namespace orvane::platform::dispatch::detail
