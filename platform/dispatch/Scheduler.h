#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/QueueState.h"
#include "platform/dispatch/Task.h"

namespace orvane::platform::dispatch {

namespace detail {
struct TimerState;
class Waitable;
}  // namespace detail

// The backend that runs every queue, timer and wait of the process. Code never calls it directly:
// Queue, Timer, Group, Semaphore, RunLoop and ExternalWork go through the one installed now.
//
// Installing: nothing is installed at start and the process uses a default RealScheduler, made on
// first use. install() replaces the current scheduler (a VirtualScheduler makes itself the Clock's
// source while installed); uninstall() goes back to the default. Work goes to the scheduler
// installed when it is posted, so tear down in this order: uninstall(), then discardPending() on
// the scheduler removed (and shutdown() for a RealScheduler), then destroy it.
class Scheduler : public std::enable_shared_from_this<Scheduler> {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~Scheduler() = default;

  // The installed scheduler, or the default real one. Safe from any thread.
  static std::shared_ptr<Scheduler> current();
  // The same scheduler without taking a reference when it is the default one, which lives for the
  // rest of the process: what the queue and timer operations use on every call.
  class Current {
   public:
    Current();
    Scheduler* operator->() const { return scheduler_; }
    Scheduler& operator*() const { return *scheduler_; }
    std::weak_ptr<Scheduler> weak() const;

   private:
    Scheduler* scheduler_ = nullptr;
    std::shared_ptr<Scheduler> held_;  // set unless it is the default one
  };
  static void install(const std::shared_ptr<Scheduler>& scheduler);
  // Returns the scheduler removed (null when none was installed).
  static std::shared_ptr<Scheduler> uninstall();

  // Drops every queued task and armed timer; running tasks finish.
  virtual void discardPending() = 0;
  // Labels of the ExternalWork tokens not yet completed.
  virtual std::vector<std::string> outstandingExternalWork() const = 0;
  // This scheduler's monotonic time.
  virtual Duration now() const = 0;

  // Backend operations.
  virtual void post(const std::shared_ptr<detail::QueueState>& queue, Task task, bool barrier) = 0;
  // post() for work that nobody waits on; see Queue::asyncLazily. By default, post().
  virtual void postLazily(const std::shared_ptr<detail::QueueState>& queue, Task task) {
    post(queue, std::move(task), false);
  }
  // Runs `task` on the calling thread once `queue` is free (not held by this thread).
  virtual void sync(const std::shared_ptr<detail::QueueState>& queue, Task& task, bool barrier) = 0;
  virtual void arm(const std::shared_ptr<detail::TimerState>& timer) = 0;
  virtual void disarm(const std::shared_ptr<detail::TimerState>& timer) = 0;
  virtual bool wait(detail::Waitable& waitable, std::optional<Duration> timeout) = 0;
  // Something a wait may be waiting for changed.
  virtual void wake() {}
  virtual void runLoop(const std::shared_ptr<detail::QueueState>& loop) = 0;
  virtual void stopLoop(const std::shared_ptr<detail::QueueState>& loop) = 0;
  virtual uint64_t beginExternalWork(std::string label) = 0;
  virtual void endExternalWork(uint64_t id) = 0;

 protected:
  virtual void didInstall() {}
  virtual void didUninstall() {}
};

}  // namespace orvane::platform::dispatch
