#include "platform/dispatch/Waitable.h"

#include "platform/dispatch/Scheduler.h"

namespace orvane::platform::dispatch::detail {

void Waitable::notifyWaiters() {
  cv.notify_all();
  Scheduler::Current()->wake();
}

}  // namespace orvane::platform::dispatch::detail
