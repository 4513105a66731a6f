#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <mutex>

#include "platform/dispatch/RealScheduler.h"

namespace orvane::platform::dispatch {

namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<Scheduler> installed;
  std::shared_ptr<Scheduler> fallback;  // the default real scheduler, made on first use
  // Read without the lock: whether a scheduler is installed, and the default one once made
  // (never destroyed: the slot lives for the whole process).
  std::atomic<bool> anyInstalled{false};
  std::atomic<Scheduler*> fallbackRaw{nullptr};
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
  if (!s.fallback) {
    s.fallback = std::make_shared<RealScheduler>();
    s.fallbackRaw.store(s.fallback.get(), std::memory_order_release);
  }
  return s.fallback;
}

Scheduler::Current::Current() {
  auto& s = slot();
  if (!s.anyInstalled.load(std::memory_order_acquire)) {
    if (Scheduler* fallback = s.fallbackRaw.load(std::memory_order_acquire)) {
      scheduler_ = fallback;
      return;
    }
  }
  held_ = current();
  scheduler_ = held_.get();
}

std::weak_ptr<Scheduler> Scheduler::Current::weak() const {
  if (held_) return held_;
  return slot().fallback;  // set before fallbackRaw, never changed after
}

void Scheduler::install(const std::shared_ptr<Scheduler>& scheduler) {
  std::shared_ptr<Scheduler> previous;
  {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.installed, scheduler);
    s.anyInstalled.store(s.installed != nullptr, std::memory_order_release);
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
    s.anyInstalled.store(false, std::memory_order_release);
  }
  if (previous) previous->didUninstall();
  return previous;
}

}  // namespace orvane::platform::dispatch
