#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/dispatch/Queue.h"

namespace orvane::platform::dispatch {

namespace detail {
struct TimerState;
}

// A one-shot or repeating timer whose handler runs on a queue. The first tick of a repeating
// timer comes one interval after it starts; later ticks stay on that phase, and ticks missed
// while the queue was busy merge into one. The leeway is recorded for callers that report it; no
// scheduler applies it. A Timer owns its arming: destroying or reassigning it cancels it.
class Timer {
 public:
  Timer() = default;
  ~Timer();
  Timer(Timer&& other) noexcept = default;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  static Timer oneShot(const Queue& queue, Duration delay, std::function<void()> handler,
                       Duration leeway = Duration::zero());
  static Timer repeating(const Queue& queue, Duration interval, std::function<void()> handler,
                         Duration leeway = Duration::zero());

  // Idempotent; once it returns on the timer's queue the handler never runs again.
  void cancel();
  // Armed, not cancelled and (for a one-shot) not fired yet.
  bool isActive() const;
  Duration interval() const;
  Duration leeway() const;

 private:
  Timer(std::shared_ptr<detail::TimerState> state, std::weak_ptr<Scheduler> scheduler);
  static Timer start(std::shared_ptr<detail::TimerState> state);

  std::shared_ptr<detail::TimerState> state_;
  std::weak_ptr<Scheduler> scheduler_;
};

}  // namespace orvane::platform::dispatch
