#pragma once

#include <chrono>
#include <memory>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Task.h"

namespace orvane::platform::dispatch {

namespace detail {
class GroupState;
}

// Tracks work that is in flight. A copyable handle: copies share one group.
class Group {
 public:
  Group();

  void enter() const;
  // Leaving more often than entering is a caller's bug: it is logged and ignored.
  void leave() const;
  // Posts `task` to `queue` as part of the group.
  void async(const Queue& queue, Task task) const;
  // Posts `task` to `queue` once the group is empty (at once when it is empty now).
  void notify(const Queue& queue, Task task) const;
  // True when the group became empty before the time-out.
  bool wait(std::chrono::nanoseconds timeout) const;
  bool wait() const;

 private:
  std::shared_ptr<detail::GroupState> state_;
};

}  // namespace orvane::platform::dispatch
