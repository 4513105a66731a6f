// What only the real scheduler does: threads that run their own run loop, and stopping cleanly.

#include "platform/dispatch/RealScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/dispatch/SchedulerFixture.h"

namespace orvane::platform::dispatch {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RealSchedulerTest, ThreadRunningItsOwnRunLoopFiresItsTimers) {
  ScopedScheduler installed(SchedulerKind::Real);
  int ticks = 0;
  bool onMain = true;
  std::string label;
  std::thread owner([&] {
    Timer timer = RunLoop::current().scheduleTimer(milliseconds(10), true, [&] {
      onMain = isMainThread();
      label = currentQueueLabel();
      if (++ticks == 3) RunLoop::current().stop();
    });
    RunLoop::current().run();
  });
  owner.join();
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(onMain);
  EXPECT_EQ(label, "com.orvane.runloop");
}

TEST(RealSchedulerTest, DiscardPendingDropsQueuedTasksAndLetsTheRunningOneFinish) {
  ScopedScheduler installed(SchedulerKind::Real);
  auto queue = Queue::serial("com.orvane.test.discard");
  Semaphore started, gate, later;
  std::atomic<bool> runningFinished{false}, queuedRan{false};
  queue.async([&] {
    started.signal();
    gate.wait(seconds(5));
    runningFinished = true;
  });
  queue.async([&] { queuedRan = true; });
  ASSERT_TRUE(started.wait(seconds(5)));
  Scheduler::current()->discardPending();
  gate.signal();
  queue.async([&] { later.signal(); });  // the queue goes on with what is posted afterwards
  ASSERT_TRUE(later.wait(seconds(5)));
  EXPECT_TRUE(runningFinished);
  EXPECT_FALSE(queuedRan);
}

TEST(RealSchedulerTest, ShutdownStopsTheThreadsAndIgnoresLaterWork) {
  auto real = std::make_shared<RealScheduler>();
  Scheduler::install(real);
  Semaphore done;
  globalQueue().async([&] { done.signal(); });
  ASSERT_TRUE(done.wait(seconds(5)));
  std::atomic<bool> ranAfter{false};
  DelayedTask pending = mainQueue().after(seconds(60), [&] { ranAfter = true; });
  real->shutdown();
  EXPECT_FALSE(pending.isPending());
  globalQueue().async([&] { ranAfter = true; });
  real->shutdown();  // idempotent
  Scheduler::uninstall();
  EXPECT_FALSE(ranAfter);
}

}  // namespace
}  // namespace orvane::platform::dispatch
