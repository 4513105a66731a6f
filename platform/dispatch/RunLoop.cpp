#include "platform/dispatch/RunLoop.h"

#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/ThreadContext.h"

namespace orvane::platform::dispatch {

RunLoop::RunLoop(Queue queue) : queue_(std::move(queue)) {}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop(mainQueue());  // an identity; the scheduler keeps its state
  return *loop;
}

RunLoop& RunLoop::current() {
  if (isMainThread()) return main();
  thread_local RunLoop own(Queue(std::make_shared<detail::QueueState>(
      detail::QueueState{"com.orvane.runloop", detail::QueueKind::RunLoop})));
  return own;
}

void RunLoop::run() { Scheduler::current()->runLoop(queue_.state()); }

void RunLoop::stop() { Scheduler::current()->stopLoop(queue_.state()); }

Timer RunLoop::scheduleTimer(Duration interval, bool repeats, std::function<void()> handler,
                             Duration leeway) {
  if (repeats) return Timer::repeating(queue_, interval, std::move(handler), leeway);
  return Timer::oneShot(queue_, interval, std::move(handler), leeway);
}

}  // namespace orvane::platform::dispatch
