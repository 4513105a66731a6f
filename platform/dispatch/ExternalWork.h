#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Task.h"

namespace orvane::platform::dispatch {

class Scheduler;

// Held by code that hands work to a real thread (the network thread, a test server) from the
// moment it hands it over until the completion is posted back. While any token is outstanding
// the virtual scheduler waits in real time for that post before it lets time move (see
// VirtualScheduler). Move-only; completing, releasing or destroying it ends the work.
class ExternalWork {
 public:
  ExternalWork() = default;
  // A token from the scheduler installed now; `label` names the work in failure messages.
  static ExternalWork begin(std::string label);

  ~ExternalWork();
  ExternalWork(ExternalWork&& other) noexcept;
  ExternalWork& operator=(ExternalWork&& other) noexcept;
  ExternalWork(const ExternalWork&) = delete;
  ExternalWork& operator=(const ExternalWork&) = delete;

  // Posts `completion` to `queue` on the token's scheduler, then ends the work. Safe from any
  // thread.
  void complete(const Queue& queue, Task completion);
  // Ends the work without posting anything.
  void release();

  bool isActive() const { return id_ != 0; }
  const std::string& label() const { return label_; }

 private:
  ExternalWork(std::weak_ptr<Scheduler> scheduler, uint64_t id, std::string label);

  std::weak_ptr<Scheduler> scheduler_;
  uint64_t id_ = 0;
  std::string label_;
};

}  // namespace orvane::platform::dispatch
