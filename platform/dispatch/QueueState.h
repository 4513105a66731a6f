#pragma once

#include <string>

namespace orvane::platform::dispatch::detail {

enum class QueueKind {
  Main,        // the main queue: serial, served by the main run loop
  Serial,      // one task at a time, in order
  Concurrent,  // tasks in parallel; a barrier runs alone
  Global,      // a shared concurrent queue; barriers are plain tasks there
  RunLoop,     // a non-main thread's run loop: serial, served only while that thread runs it
};

// The identity of one queue. Queue handles share it; schedulers keep their own run-time state per
// queue, so this record never changes after creation.
struct QueueState {
  std::string label;
  QueueKind kind = QueueKind::Serial;

  // Whether a task posted to this queue runs alone on it.
  bool exclusive(bool barrier) const {
    switch (kind) {
      case QueueKind::Concurrent:
        return barrier;
      case QueueKind::Global:
        return false;
      default:
        return true;
    }
  }
  // Whether tasks of this queue run only on the thread serving its run loop.
  bool isRunLoop() const { return kind == QueueKind::Main || kind == QueueKind::RunLoop; }
};

}  // namespace orvane::platform::dispatch::detail
