#pragma once

// Test support for the dispatch tests: installs a scheduler for one test and tears it down.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RealScheduler.h"
#include "testing/VirtualScheduler.h"

namespace orvane::platform::dispatch {

enum class SchedulerKind { Virtual, Real };

inline std::string schedulerKindName(SchedulerKind kind) {
  return kind == SchedulerKind::Virtual ? "Virtual" : "Real";
}

// Installs a fresh scheduler on construction; on destruction uninstalls it, drops what is still
// queued and (for the real one) stops its threads, so that nothing leaks into the next test.
class ScopedScheduler {
 public:
  explicit ScopedScheduler(SchedulerKind kind) : kind_(kind) {
    if (kind == SchedulerKind::Virtual) {
      virtual_ = std::make_shared<VirtualScheduler>();
      virtual_->setFailureHandler([](std::string_view message) { ADD_FAILURE() << message; });
      Scheduler::install(virtual_);
    } else {
      real_ = std::make_shared<RealScheduler>();
      Scheduler::install(real_);
    }
    diagnostics().reset();
  }

  ~ScopedScheduler() {
    Scheduler::uninstall();
    if (virtual_) virtual_->discardPending();
    if (real_) real_->shutdown();
  }

  ScopedScheduler(const ScopedScheduler&) = delete;
  ScopedScheduler& operator=(const ScopedScheduler&) = delete;

  bool isVirtual() const { return kind_ == SchedulerKind::Virtual; }
  VirtualScheduler& virtualScheduler() { return *virtual_; }
  Duration now() const { return Scheduler::current()->now(); }

  // Runs `body` as a main-queue task, then serves the main thread until `done` holds or `bound`
  // passes: the real scheduler runs RunLoop::main() for at most `bound` of real time; the virtual
  // one moves virtual time in small steps up to `bound`. Returns done().
  bool runMain(Task body, const std::function<bool()>& done, Duration bound) {
    mainQueue().async(std::move(body));
    if (virtual_) {
      const Duration end = virtual_->now() + bound;
      virtual_->runUntilIdle();
      while (!done() && virtual_->now() < end) {
        virtual_->advance(std::min<Duration>(std::chrono::milliseconds(1), end - virtual_->now()));
      }
      return done();
    }
    // Both stoppers run on the main queue, so one flag keeps a second stop from lingering.
    bool stopped = false;
    auto stopOnce = [&stopped] {
      if (stopped) return;
      stopped = true;
      RunLoop::main().stop();
    };
    Timer poll = Timer::repeating(mainQueue(), std::chrono::milliseconds(2), [&] {
      if (done()) stopOnce();
    });
    Timer limit = Timer::oneShot(mainQueue(), bound, stopOnce);
    RunLoop::main().run();
    poll.cancel();
    limit.cancel();
    return done();
  }

 private:
  SchedulerKind kind_;
  std::shared_ptr<VirtualScheduler> virtual_;
  std::shared_ptr<RealScheduler> real_;
};

}  // namespace orvane::platform::dispatch
