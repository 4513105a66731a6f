#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/QueueState.h"
#include "platform/dispatch/Task.h"

namespace orvane::platform::dispatch {

using Duration = std::chrono::nanoseconds;

enum class Priority { Default, High, Low, Background };

// The ordering contract, held by every scheduler:
// - Tasks of one serial queue run one at a time in the order posted.
// - Delayed tasks become due in order of (due time, order posted) and then join their queue's
//   order.
// - A repeating timer keeps its phase (next = previous deadline + interval) and merges missed
//   ticks: a tick that comes while the previous one still waits to run is dropped.
// - cancel() is idempotent and, once it returns on the timer's queue, the handler never runs
//   again.
// - sync(task) runs `task` on the calling thread once the queue is free and marks the queue as
//   held by that thread. A sync onto any queue already held on the calling thread's stack runs
//   inline instead of deadlocking, writes an error entry to the system log and counts in
//   diagnostics().selfSyncs.
//
// A Queue is a cheap copyable handle. Two queues made with one label are two queues. Work goes to
// the scheduler installed when it is posted (see Scheduler).
class Queue {
 public:
  static Queue serial(std::string label);
  static Queue concurrent(std::string label);

  void async(Task task) const;
  // async() for work that nobody waits on (writing log lines): posted from a task, it may wait
  // for a worker until the poster's batch of tasks ends or the poster blocks, instead of waking a
  // parked worker for it at once. It keeps its place among the queue's tasks. Under the virtual
  // scheduler, async().
  void asyncLazily(Task task) const;
  DelayedTask after(Duration delay, Task task) const;

  template <class F>
  void sync(F&& task) const {
    syncTask(Task([&task] { task(); }), false);
  }

  // On a concurrent queue a barrier waits for the tasks posted before it and holds off those
  // posted after it; on a serial queue it is a plain task.
  void barrierAsync(Task task) const;
  template <class F>
  void barrierSync(F&& task) const {
    syncTask(Task([&task] { task(); }), true);
  }

  const std::string& label() const { return state_->label; }
  bool isMain() const { return state_->kind == detail::QueueKind::Main; }
  // Whether the calling code runs as a task of this queue, or inside a sync onto it (also when
  // that sync's task has synced onto another queue since). For the main queue: isMainThread().
  // Under both schedulers; see also ORVANE_ASSERT_ON_QUEUE (QueueAssert.h).
  bool isCurrent() const;
  bool operator==(const Queue& other) const { return state_ == other.state_; }

  const std::shared_ptr<detail::QueueState>& state() const { return state_; }
  explicit Queue(std::shared_ptr<detail::QueueState> state);

 private:
  void syncTask(Task task, bool barrier) const;

  std::shared_ptr<detail::QueueState> state_;
};

// The queue served by the main run loop; its tasks run on the main thread.
Queue mainQueue();
// The shared concurrent queues.
Queue globalQueue(Priority priority = Priority::Default);

}  // namespace orvane::platform::dispatch
