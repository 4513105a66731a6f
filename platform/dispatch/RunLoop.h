#pragma once

#include <functional>
#include <memory>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Timer.h"

namespace orvane::platform::dispatch {

// A thread's run loop. The main run loop serves the main queue; a thread's own run loop serves
// only the timers scheduled on it, and only while that thread runs it, as on the original
// platform (timers scheduled from a worker's task never fire).
//
// Under the real scheduler, RunLoop::main().run() owns the main thread: it sleeps until a
// main-queue post, a due timer or stop(), and each turn drains what is due. Under the virtual
// scheduler main-queue work runs whenever the test runs the scheduler; run() there runs due work
// and moves virtual time from timer to timer until stop() (or until nothing is left to happen).
class RunLoop {
 public:
  static RunLoop& main();
  // The main run loop where isMainThread() holds, else this thread's own run loop.
  static RunLoop& current();

  // Runs until stop(). A stop requested while the loop is not running ends its next run.
  void run();
  void stop();

  // A timer whose handler runs on this loop.
  Timer scheduleTimer(Duration interval, bool repeats, std::function<void()> handler,
                      Duration leeway = Duration::zero());

  const Queue& queue() const { return queue_; }
  bool isMain() const { return queue_.isMain(); }

  explicit RunLoop(Queue queue);

 private:
  Queue queue_;
};

}  // namespace orvane::platform::dispatch
