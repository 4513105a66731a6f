#include "platform/dispatch/Queue.h"

#include "platform/base/LogSink.h"
#include "platform/dispatch/Diagnostics.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/dispatch/TimerState.h"

namespace orvane::platform::dispatch {

namespace {

std::shared_ptr<detail::QueueState> makeState(std::string label, detail::QueueKind kind) {
  return std::make_shared<detail::QueueState>(detail::QueueState{std::move(label), kind});
}

// The main and global queues are process-wide identities; they hold no state of their own.
const std::shared_ptr<detail::QueueState>& mainState() {
  static const auto* state = new std::shared_ptr<detail::QueueState>(
      makeState("com.apple.main-thread", detail::QueueKind::Main));
  return *state;
}

const std::shared_ptr<detail::QueueState>& globalState(Priority priority) {
  static const auto* states = new std::shared_ptr<detail::QueueState>[4] {
    makeState("com.apple.root.default-qos", detail::QueueKind::Global),
        makeState("com.apple.root.user-initiated-qos", detail::QueueKind::Global),
        makeState("com.apple.root.utility-qos", detail::QueueKind::Global),
        makeState("com.apple.root.background-qos", detail::QueueKind::Global),
  };
  switch (priority) {
    case Priority::High:
      return states[1];
    case Priority::Low:
      return states[2];
    case Priority::Background:
      return states[3];
    case Priority::Default:
      break;
  }
  return states[0];
}

}  // namespace

Queue::Queue(std::shared_ptr<detail::QueueState> state) : state_(std::move(state)) {}

bool Queue::isCurrent() const {
  if (isMain()) return isMainThread();
  return detail::isCurrent(*state_);
}

Queue Queue::serial(std::string label) {
  return Queue(makeState(std::move(label), detail::QueueKind::Serial));
}

Queue Queue::concurrent(std::string label) {
  return Queue(makeState(std::move(label), detail::QueueKind::Concurrent));
}

void Queue::async(Task task) const {
  if (!task) return;
  Scheduler::Current()->post(state_, std::move(task), false);
}

void Queue::asyncLazily(Task task) const {
  if (!task) return;
  Scheduler::Current()->postLazily(state_, std::move(task));
}

void Queue::barrierAsync(Task task) const {
  if (!task) return;
  Scheduler::Current()->post(state_, std::move(task), true);
}

DelayedTask Queue::after(Duration delay, Task task) const {
  auto timer = std::make_shared<detail::TimerState>();
  timer->queue = state_;
  timer->delay = std::max(delay, Duration::zero());
  timer->once = std::move(task);
  Scheduler::Current scheduler;
  scheduler->arm(timer);
  return DelayedTask(std::move(timer), scheduler.weak());
}

void Queue::syncTask(Task task, bool barrier) const {
  if (detail::holds(*state_)) {
    // Waiting here would wait for ourselves; the original deadlocks, we run inline and say so.
    ++diagnostics().selfSyncs;
    writeLog("com.orvane", "dispatch", LogType::Error, true,
             "sync onto queue \"" + state_->label +
                 "\" which this thread already holds; running it inline");
    detail::TaskScope scope(*state_, true, detail::taskDepth());
    task();
    return;
  }
  Scheduler::Current()->sync(state_, task, barrier);
}

Queue mainQueue() { return Queue(mainState()); }

Queue globalQueue(Priority priority) { return Queue(globalState(priority)); }

}  // namespace orvane::platform::dispatch
