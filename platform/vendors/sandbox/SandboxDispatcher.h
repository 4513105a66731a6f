#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Queue.h"

namespace orvane::platform::vendors {

// How a sandbox hands over an answer or a callback that the real service makes on a thread of
// its own.
struct SandboxDelivery {
  enum class Kind {
    Inline,      // on the caller's thread, before the call returns
    Queue,       // on dispatch::globalQueue(), after `delay` (zero: at once)
    RealThread,  // on a real thread the sandbox starts for it
    Never,       // dropped: the service never answers
  };

  Kind kind = Kind::Queue;
  dispatch::Duration delay{0};

  static SandboxDelivery inlineCall() { return {Kind::Inline, {}}; }
  static SandboxDelivery now() { return {Kind::Queue, {}}; }
  static SandboxDelivery after(dispatch::Duration delay) { return {Kind::Queue, delay}; }
  static SandboxDelivery realThread() { return {Kind::RealThread, {}}; }
  static SandboxDelivery never() { return {Kind::Never, {}}; }
};

// Runs a sandbox's deliveries. A real thread is the one exception to "sandboxes start no
// threads": tests of cross-thread safety need an answer that truly comes from elsewhere. Each
// such thread holds an ExternalWork token while it runs, so the virtual scheduler waits for it,
// and is joined by joinThreads() (and at destruction). Safe from any thread.
class SandboxDispatcher {
 public:
  SandboxDispatcher() = default;
  ~SandboxDispatcher();
  SandboxDispatcher(const SandboxDispatcher&) = delete;
  SandboxDispatcher& operator=(const SandboxDispatcher&) = delete;

  // `label` names a real thread's work in the scheduler's failure messages.
  void deliver(const SandboxDelivery& delivery, const std::string& label,
               std::function<void()> work);

  // Waits for every real thread started so far (and those they start).
  void joinThreads();

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace orvane::platform::vendors
