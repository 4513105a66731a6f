#include "platform/dispatch/Timer.h"

#include <algorithm>

#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/TimerState.h"

namespace orvane::platform::dispatch {

namespace {

// A zero interval would tick forever at one instant.
constexpr Duration kMinimumInterval = std::chrono::microseconds(100);

}  // namespace

Timer::Timer(std::shared_ptr<detail::TimerState> state, std::weak_ptr<Scheduler> scheduler)
    : state_(std::move(state)), scheduler_(std::move(scheduler)) {}

Timer::~Timer() { cancel(); }

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
    scheduler_ = std::move(other.scheduler_);
  }
  return *this;
}

Timer Timer::oneShot(const Queue& queue, Duration delay, std::function<void()> handler,
                     Duration leeway) {
  auto state = std::make_shared<detail::TimerState>();
  state->queue = queue.state();
  state->delay = std::max(delay, Duration::zero());
  state->leeway = leeway;
  state->once = Task(std::move(handler));
  return start(std::move(state));
}

Timer Timer::repeating(const Queue& queue, Duration interval, std::function<void()> handler,
                       Duration leeway) {
  auto state = std::make_shared<detail::TimerState>();
  state->queue = queue.state();
  state->interval = std::max(interval, kMinimumInterval);
  state->delay = state->interval;
  state->leeway = leeway;
  state->handler = handler ? std::move(handler) : [] {};
  return start(std::move(state));
}

Timer Timer::start(std::shared_ptr<detail::TimerState> state) {
  Scheduler::Current scheduler;
  scheduler->arm(state);
  return Timer(std::move(state), scheduler.weak());
}

void Timer::cancel() {
  if (!state_ || state_->cancelled.exchange(true)) return;
  if (auto scheduler = scheduler_.lock()) scheduler->disarm(state_);
}

bool Timer::isActive() const { return state_ && !state_->cancelled; }

Duration Timer::interval() const { return state_ ? state_->interval : Duration::zero(); }

Duration Timer::leeway() const { return state_ ? state_->leeway : Duration::zero(); }

}  // namespace orvane::platform::dispatch
