#include "platform/dispatch/ThreadContext.h"

#include <algorithm>
#include <thread>

namespace orvane::platform::dispatch {

namespace {

// Dynamic initialisation runs on the thread that starts the process.
const std::thread::id kProcessMainThread = std::this_thread::get_id();

thread_local std::vector<detail::TaskFrame> tlsStack;
thread_local std::string tlsThreadName;

const std::string kMainQueueLabel = "com.apple.main-thread";

}  // namespace

bool isMainThread() {
  if (!tlsStack.empty()) return tlsStack.back().queue->kind == detail::QueueKind::Main;
  return detail::isProcessMainThread();
}

std::string currentQueueLabel() {
  if (!tlsStack.empty()) return tlsStack.back().queue->label;
  return detail::isProcessMainThread() ? kMainQueueLabel : std::string();
}

std::string currentThreadName() {
  if (isMainThread()) return "main";
  if (detail::isProcessMainThread()) return std::string();
  return tlsThreadName;
}

void setCurrentThreadName(std::string name) { tlsThreadName = std::move(name); }

namespace detail {

TaskScope::TaskScope(const QueueState& queue, bool exclusive, int syncCaller) {
  tlsStack.push_back(TaskFrame{&queue, exclusive, syncCaller});
}

TaskScope::~TaskScope() { tlsStack.pop_back(); }

const std::vector<TaskFrame>& taskStack() { return tlsStack; }

int taskDepth() { return static_cast<int>(tlsStack.size()); }

bool holds(const QueueState& queue) {
  return std::any_of(tlsStack.begin(), tlsStack.end(),
                     [&](const TaskFrame& frame) { return frame.queue == &queue; });
}

bool isCurrent(const QueueState& queue) {
  // From the innermost frame down to the caller of each sync, skipping what a nested wait ran
  // in between.
  int next = taskDepth() - 1;
  while (next >= 0) {
    const TaskFrame& frame = tlsStack[static_cast<size_t>(next)];
    if (frame.queue == &queue) return true;
    if (frame.syncCaller < 0) return false;
    next = std::min(frame.syncCaller, next) - 1;
  }
  return false;
}

bool isProcessMainThread() { return std::this_thread::get_id() == kProcessMainThread; }

}  // namespace detail
}  // namespace orvane::platform::dispatch
