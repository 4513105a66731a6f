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

TaskScope::TaskScope(const QueueState& queue, bool exclusive) {
  tlsStack.push_back(TaskFrame{&queue, exclusive});
}

TaskScope::~TaskScope() { tlsStack.pop_back(); }

const std::vector<TaskFrame>& taskStack() { return tlsStack; }

bool holds(const QueueState& queue) {
  return std::any_of(tlsStack.begin(), tlsStack.end(),
                     [&](const TaskFrame& frame) { return frame.queue == &queue; });
}

bool isProcessMainThread() { return std::this_thread::get_id() == kProcessMainThread; }

}  // namespace detail
}  // namespace orvane::platform::dispatch
