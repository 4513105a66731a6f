#include "platform/dispatch/Group.h"

#include <utility>
#include <vector>

#include "platform/base/LogSink.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/Waitable.h"

namespace orvane::platform::dispatch {

namespace detail {

class GroupState : public Waitable {
 public:
  bool readyLocked() override { return count == 0; }

  void leave() {
    std::vector<std::pair<Queue, Task>> ready;
    {
      std::lock_guard lock(mutex);
      if (count == 0) {
        writeLog("com.orvane", "dispatch", LogType::Error, true,
                 "group left more often than entered");
        return;
      }
      if (--count == 0) ready.swap(notifications);
    }
    for (auto& [queue, task] : ready) queue.async(std::move(task));
    notifyWaiters();
  }

  long count = 0;
  std::vector<std::pair<Queue, Task>> notifications;
};

}  // namespace detail

Group::Group() : state_(std::make_shared<detail::GroupState>()) {}

void Group::enter() const {
  std::lock_guard lock(state_->mutex);
  ++state_->count;
}

void Group::leave() const {
  // A waiter may return and destroy this handle, and with it the state, while waiters are woken.
  auto state = state_;
  state->leave();
}

void Group::async(const Queue& queue, Task task) const {
  enter();
  queue.async([state = state_, task = std::move(task)]() mutable {
    task();
    task = nullptr;
    state->leave();
  });
}

void Group::notify(const Queue& queue, Task task) const {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->count > 0) {
      state_->notifications.emplace_back(queue, std::move(task));
      return;
    }
  }
  queue.async(std::move(task));
}

bool Group::wait(std::chrono::nanoseconds timeout) const {
  return Scheduler::Current()->wait(*state_, timeout);
}

bool Group::wait() const { return Scheduler::Current()->wait(*state_, std::nullopt); }

}  // namespace orvane::platform::dispatch
