#include "platform/dispatch/Scheduler.h"

#include <mutex>

#include "platform/dispatch/RealScheduler.h"

namespace orvane::platform::dispatch {

namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<Scheduler> installed;
  std::shared_ptr<Scheduler> fallback;  // the default real scheduler, made on first use
};

Slot& slot() {
  static Slot* s = new Slot();  // used by threads that may outlive static destruction
  return *s;
}

}  // namespace

std::shared_ptr<Scheduler> Scheduler::current() {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  if (s.installed) return s.installed;
  if (!s.fallback) s.fallback = std::make_shared<RealScheduler>();
  return s.fallback;
}

void Scheduler::install(std::shared_ptr<Scheduler> scheduler) {
  std::shared_ptr<Scheduler> previous;
  {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.installed, scheduler);
  }
  if (previous) previous->didUninstall();
  if (scheduler) scheduler->didInstall();
}

std::shared_ptr<Scheduler> Scheduler::uninstall() {
  std::shared_ptr<Scheduler> previous;
  {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.installed, nullptr);
  }
  if (previous) previous->didUninstall();
  return previous;
}

}  // namespace orvane::platform::dispatch
