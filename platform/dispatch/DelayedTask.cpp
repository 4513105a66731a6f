#include "platform/dispatch/DelayedTask.h"

#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/TimerState.h"

namespace orvane::platform::dispatch {

DelayedTask::DelayedTask(std::shared_ptr<detail::TimerState> timer,
                         std::weak_ptr<Scheduler> scheduler)
    : timer_(std::move(timer)), scheduler_(std::move(scheduler)) {}

void DelayedTask::cancel() {
  if (!timer_ || timer_->cancelled.exchange(true)) return;
  if (auto scheduler = scheduler_.lock()) scheduler->disarm(timer_);
}

bool DelayedTask::isPending() const { return timer_ && !timer_->cancelled; }

}  // namespace orvane::platform::dispatch
