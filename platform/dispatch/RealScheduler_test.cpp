// What only the real scheduler does: threads that run their own run loop, stopping cleanly, and
// its timer heap.

#include "platform/dispatch/RealScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "testing/SchedulerFixture.h"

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

// Busy for `d` of real time without giving up the thread, as a short CPU-bound task is.
void spinFor(std::chrono::microseconds d) {
  const auto until = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < until) {
  }
}

TEST(RealSchedulerTest, SerialQueuesKeepEachProducersOrderUnderManyProducers) {
  ScopedScheduler installed(SchedulerKind::Real);
  constexpr int kProducers = 4, kQueues = 3, kPosts = 3000;
  std::vector<Queue> queues;
  for (int q = 0; q < kQueues; ++q) queues.push_back(Queue::serial("com.orvane.test.stress"));
  // Touched only by the queue's own tasks, so a plain vector proves one-at-a-time as well.
  std::vector<std::vector<int>> last(kQueues, std::vector<int>(kProducers, -1));
  std::vector<std::atomic<int>> inside(kQueues);
  std::atomic<int> disorder{0}, overlap{0}, ran{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPosts; ++i) {
        for (int q = 0; q < kQueues; ++q) {
          queues[q].async([&, p, q, i] {
            if (++inside[q] != 1) ++overlap;
            if (last[q][p] != i - 1) ++disorder;
            last[q][p] = i;
            ++ran;
            --inside[q];
          });
        }
        // A sync now and then waits for everything this producer posted before it.
        if (i % 700 == 0) {
          queues[p % kQueues].sync([&] {
            if (last[p % kQueues][p] != i) ++disorder;
          });
        }
      }
    });
  }
  for (auto& producer : producers) producer.join();
  for (auto& queue : queues) queue.sync([] {});
  EXPECT_EQ(ran, kProducers * kQueues * kPosts);
  EXPECT_EQ(disorder, 0);
  EXPECT_EQ(overlap, 0);
}

TEST(RealSchedulerTest, BurstLongerThanOneTurnRunsInOrderBeforeALaterSync) {
  ScopedScheduler installed(SchedulerKind::Real);
  auto busy = Queue::serial("com.orvane.test.busy");
  constexpr int kTasks = 300;  // about 3 ms of work: a worker takes several turns at the queue
  std::vector<int> order;      // touched only by the queue's tasks
  for (int i = 0; i < kTasks; ++i) {
    busy.async([&, i] {
      spinFor(std::chrono::microseconds(10));
      order.push_back(i);
    });
  }
  busy.sync([&] { order.push_back(kTasks); });
  std::vector<int> expected;
  for (int i = 0; i <= kTasks; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(RealSchedulerTest, TimersCancelledOutOfOrderLeaveTheOthersDueInOrder) {
  ScopedScheduler installed(SchedulerKind::Real);
  auto queue = Queue::serial("com.orvane.test.timers");
  // Delays in steps far longer than arming takes, so the deadlines keep the delays' order; equal
  // delays are due in the order armed.
  constexpr auto kStep = milliseconds(20);
  const std::vector<int> steps = {6, 1, 4, 1, 9, 3, 7, 2, 4, 8, 1, 5, 9, 3, 6, 2};
  std::vector<int> order;  // touched only by the queue's tasks
  std::vector<DelayedTask> tasks;
  Group group;
  const auto armingStarted = std::chrono::steady_clock::now();
  for (size_t i = 0; i < steps.size(); ++i) {
    group.enter();
    tasks.push_back(queue.after(kStep * steps[i], [&, i] {
      order.push_back(static_cast<int>(i));
      group.leave();
    }));
  }
  const auto arming = std::chrono::steady_clock::now() - armingStarted;
  std::vector<int> expected;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i % 3 == 1) {
      tasks[i].cancel();  // from the middle, the front and the back of the timer heap
      group.leave();
    } else {
      expected.push_back(static_cast<int>(i));
    }
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [&](int a, int b) { return steps[a] < steps[b]; });
  ASSERT_TRUE(group.wait(seconds(10)));
  queue.sync([] {});
  if (arming < kStep) {
    EXPECT_EQ(order, expected);
  } else {
    // A thread held up while arming shifts the deadlines: only which ran can be told.
    std::sort(order.begin(), order.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(order, expected);
  }
}

TEST(RealSchedulerTest, ATimerArmedBeforeTheOneTheTimerThreadAwaitsFiresFirst) {
  ScopedScheduler installed(SchedulerKind::Real);
  auto queue = Queue::serial("com.orvane.test.earlier");
  Semaphore fired;
  std::atomic<bool> lateRan{false};
  DelayedTask late = queue.after(seconds(30), [&] { lateRan = true; });
  const auto start = std::chrono::steady_clock::now();
  DelayedTask soon = queue.after(milliseconds(5), [&] { fired.signal(); });
  ASSERT_TRUE(fired.wait(seconds(5)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
  late.cancel();
  EXPECT_FALSE(lateRan);
}

TEST(RealSchedulerTest, QueuesWhoseHandlesAreGoneStillRunTheirTasks) {
  ScopedScheduler installed(SchedulerKind::Real);
  constexpr int kQueues = 500;  // far more than the scheduler keeps for reuse
  Group group;
  std::atomic<int> ran{0};
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kQueues; ++i) {
      group.async(Queue::serial("com.orvane.test.shortlived"), [&] { ++ran; });
    }
    ASSERT_TRUE(group.wait(seconds(10)));
  }
  EXPECT_EQ(ran, 2 * kQueues);
}

TEST(RealSchedulerTest, MainRunLoopWakesForAPostFromAWorker) {
  ScopedScheduler installed(SchedulerKind::Real);
  std::atomic<bool> ranOnMain{false}, watchdogFired{false};
  Semaphore finished;
  // Nothing else is scheduled on the main queue: only the post itself can wake the loop.
  globalQueue().after(milliseconds(20), [&] {
    mainQueue().async([&] {
      ranOnMain = isMainThread();
      RunLoop::main().stop();
    });
  });
  std::thread watchdog([&] {
    if (!finished.wait(seconds(5))) {
      watchdogFired = true;
      RunLoop::main().stop();
    }
  });
  const auto start = std::chrono::steady_clock::now();
  RunLoop::main().run();
  const auto took = std::chrono::steady_clock::now() - start;
  finished.signal();
  watchdog.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_FALSE(watchdogFired);
  EXPECT_LT(took, seconds(2));
}

// Lazy posts: from a task, the work waits for the end of the poster's batch or for the poster to
// block, whichever comes first; it never waits longer. The waits below are futures, not
// scheduler waits: a scheduler wait would itself let the lazy work go.
TEST(RealSchedulerTest, ALazyPostRunsWhenThePostingBatchEnds) {
  ScopedScheduler installed(SchedulerKind::Real);
  auto poster = Queue::serial("com.orvane.test.lazy.poster");
  auto target = Queue::serial("com.orvane.test.lazy.target");
  std::promise<void> ran;
  auto done = ran.get_future();
  poster.async([&] { target.asyncLazily([&] { ran.set_value(); }); });
  EXPECT_EQ(done.wait_for(seconds(10)), std::future_status::ready);
}

TEST(RealSchedulerTest, ALazyPostDoesNotWaitForAPosterThatBlocks) {
  ScopedScheduler installed(SchedulerKind::Real);
  auto poster = Queue::serial("com.orvane.test.lazy.poster");
  auto target = Queue::serial("com.orvane.test.lazy.target");
  std::promise<std::vector<std::string>> result;
  auto seen = result.get_future();
  poster.async([&] {
    std::vector<std::string> steps;
    Semaphore signalled;
    target.asyncLazily([&] { signalled.signal(); });
    steps.push_back(signalled.wait(seconds(10)) ? "waited" : "timed out");
    target.asyncLazily([&] { steps.push_back("lazy"); });
    target.sync([&] { steps.push_back("sync"); });
    result.set_value(steps);
  });
  ASSERT_EQ(seen.wait_for(seconds(30)), std::future_status::ready);
  EXPECT_EQ(seen.get(), (std::vector<std::string>{"waited", "lazy", "sync"}));
}

TEST(RealSchedulerTest, APostThatIsNotLazyDoesNotWaitBehindALazyOne) {
  ScopedScheduler installed(SchedulerKind::Real);
  auto poster = Queue::serial("com.orvane.test.lazy.poster");
  auto target = Queue::serial("com.orvane.test.lazy.target");
  std::promise<void> bothRan;
  std::promise<std::future_status> outcome;
  auto status = outcome.get_future();
  std::vector<int> order;  // written by the target's tasks only
  poster.async([&] {
    target.asyncLazily([&] { order.push_back(1); });
    target.async([&] {
      order.push_back(2);
      bothRan.set_value();
    });
    // Still inside the poster's task.
    outcome.set_value(bothRan.get_future().wait_for(seconds(10)));
  });
  ASSERT_EQ(status.wait_for(seconds(30)), std::future_status::ready);
  EXPECT_EQ(status.get(), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace orvane::platform::dispatch
