#pragma once

#include <memory>

#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Scheduler.h"
#include "testing/TestEnvironment.h"

namespace orvane::test {

// Runs the test under the application's scheduler, with real worker threads and the main run
// loop on this thread, then hands the process back to the test's virtual scheduler.
class RealSchedulerScope {
 public:
  explicit RealSchedulerScope(TestEnvironment& env)
      : env_(env), real_(std::make_shared<platform::dispatch::RealScheduler>()) {
    platform::dispatch::Scheduler::install(real_);
  }
  ~RealSchedulerScope() {
    // Running tasks finish and later posts are ignored before the virtual scheduler is back.
    real_->shutdown();
    platform::dispatch::Scheduler::install(env_.scheduler().shared_from_this());
  }
  RealSchedulerScope(const RealSchedulerScope&) = delete;
  RealSchedulerScope& operator=(const RealSchedulerScope&) = delete;

 private:
  TestEnvironment& env_;
  std::shared_ptr<platform::dispatch::RealScheduler> real_;
};

}  // namespace orvane::test
