#pragma once

#include <memory>

namespace orvane::platform::dispatch {

class Scheduler;
namespace detail {
struct TimerState;
}

// The handle of a task posted with Queue::after. Dropping it does not cancel the task.
class DelayedTask {
 public:
  DelayedTask() = default;
  DelayedTask(std::shared_ptr<detail::TimerState> timer, std::weak_ptr<Scheduler> scheduler);

  // Idempotent; once it returns on the task's queue the task never runs.
  void cancel();
  // Neither run nor cancelled yet.
  bool isPending() const;

 private:
  std::shared_ptr<detail::TimerState> timer_;
  std::weak_ptr<Scheduler> scheduler_;
};

}  // namespace orvane::platform::dispatch
