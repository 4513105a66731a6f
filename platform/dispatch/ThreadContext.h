#pragma once

#include <string>
#include <vector>

#include "platform/dispatch/QueueState.h"

namespace orvane::platform::dispatch {

// True on the main thread outside any task and inside main-queue tasks; false inside any other
// queue's task (under both schedulers).
bool isMainThread();
// The label of the queue whose task is running on this thread; the main queue's label on the main
// thread outside any task; empty on a thread of its own outside any task.
std::string currentQueueLabel();
// "main" where isMainThread() holds; empty inside another queue's task run on the main thread or a
// shared worker; otherwise the name this thread gave itself.
std::string currentThreadName();
// Names a thread the process starts itself (the network thread, a test server).
void setCurrentThreadName(std::string name);

namespace detail {

struct TaskFrame {
  const QueueState* queue = nullptr;
  bool exclusive = false;
  // For the task of a sync: how many frames the thread had when it called sync. Those frames
  // wait for this one and keep holding their queues. -1 for any other task.
  int syncCaller = -1;
};

// Marks a task of `queue` as running on this thread for its lifetime. Frames nest: a sync or a
// nested wait runs tasks inside the frame of the task that called it.
class TaskScope {
 public:
  TaskScope(const QueueState& queue, bool exclusive, int syncCaller = -1);
  ~TaskScope();
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;
};

// This thread's running tasks, innermost last.
const std::vector<TaskFrame>& taskStack();
// How many frames taskStack() has: what a sync records as its caller.
int taskDepth();
// Whether a task of `queue` is running on this thread's stack.
bool holds(const QueueState& queue);
// Whether the code running now is a task of `queue` or runs inside a sync made by one: the
// frames from the innermost down through the syncs. A task that a nested wait runs is not
// inside the waiting task's queue.
bool isCurrent(const QueueState& queue);
// Whether this is the thread the process started on.
bool isProcessMainThread();

}  // namespace detail
}  // namespace orvane::platform::dispatch
