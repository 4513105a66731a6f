// What only the virtual-time scheduler promises: time moves when the test says so, outside work
// is waited for in real time up to the settle period, and nested waits stay deterministic.

#include "testing/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "testing/SchedulerFixture.h"

namespace orvane::platform::dispatch {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class VirtualSchedulerTest : public ::testing::Test {
 protected:
  VirtualScheduler& scheduler() { return installed_.virtualScheduler(); }

  static Duration realElapsedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start;
  }

  ScopedScheduler installed_{SchedulerKind::Virtual};
};

// A client that retries: each attempt fails and schedules the next one a second later.
class Retrier {
 public:
  explicit Retrier(Queue queue) : queue_(std::move(queue)) {}
  void start() {
    queue_.after(seconds(1), [this] { attempt(); });
  }
  const std::vector<Duration>& attempts() const { return attempts_; }

 private:
  void attempt() {
    attempts_.push_back(Clock::monotonic());
    if (attempts_.size() < 5) queue_.after(seconds(1), [this] { attempt(); });
  }
  Queue queue_;
  std::vector<Duration> attempts_;
};

TEST_F(VirtualSchedulerTest, FiveAttemptsOneSecondApartTakeFiveVirtualSecondsAndNoRealTime) {
  const auto realStart = std::chrono::steady_clock::now();
  Retrier retrier(Queue::serial("com.orvane.test.retry"));
  retrier.start();
  scheduler().advance(seconds(10));
  EXPECT_EQ(retrier.attempts(),
            (std::vector<Duration>{seconds(1), seconds(2), seconds(3), seconds(4), seconds(5)}));
  EXPECT_EQ(scheduler().now(), seconds(10));
  EXPECT_LT(realElapsedSince(realStart), milliseconds(200));
}

TEST_F(VirtualSchedulerTest, SemaphoreWaitWithAPendingRealThreadPostReturnsThePost) {
  Semaphore answered;
  auto token = ExternalWork::begin("GET http://127.0.0.1/answer");
  std::thread server([&, token = std::move(token)]() mutable {
    token.complete(globalQueue(), [answered] { answered.signal(); });
  });
  const bool gotIt = answered.wait(seconds(10));
  server.join();
  EXPECT_TRUE(gotIt);
  EXPECT_EQ(scheduler().now(), Duration::zero()) << "the wait moved time towards its time-out";
}

TEST_F(VirtualSchedulerTest, NeverCompletedTokenLetsAdvanceFireTheTimeOutAfterTheSettlePeriod) {
  scheduler().setSettlePeriod(milliseconds(50));
  auto token = ExternalWork::begin("GET http://127.0.0.1/silent");
  std::optional<Duration> timedOutAt;
  auto client = Queue::serial("com.orvane.test.client");
  client.after(seconds(10), [&] {
    timedOutAt = Clock::monotonic();
    token.release();  // the client gives up on the transfer
  });
  const auto realStart = std::chrono::steady_clock::now();
  scheduler().advance(seconds(10));
  const Duration real = realElapsedSince(realStart);
  ASSERT_TRUE(timedOutAt.has_value());
  EXPECT_EQ(*timedOutAt, seconds(10));
  EXPECT_GE(real, milliseconds(50)) << "time moved without waiting for the outside work";
  EXPECT_LT(real, milliseconds(1500));
  EXPECT_TRUE(scheduler().outstandingExternalWork().empty());
}

TEST_F(VirtualSchedulerTest, RunUntilIdleFailsNamingTheOutstandingToken) {
  std::vector<std::string> failures;
  scheduler().setFailureHandler([&](std::string_view m) { failures.emplace_back(m); });
  scheduler().setSettlePeriod(milliseconds(20));
  auto token = ExternalWork::begin("POST http://127.0.0.1/events");
  EXPECT_EQ(scheduler().outstandingExternalWork(),
            (std::vector<std::string>{"POST http://127.0.0.1/events"}));
  EXPECT_FALSE(scheduler().runUntilIdle());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("POST http://127.0.0.1/events"), std::string::npos) << failures[0];
  token.release();
  EXPECT_TRUE(scheduler().runUntilIdle());
}

TEST_F(VirtualSchedulerTest, NestedWaitRunsOtherQueuesButNotASerialQueueOnTheStack) {
  auto held = Queue::serial("com.orvane.test.held");
  auto other = Queue::serial("com.orvane.test.other");
  bool heldTaskRan = false, otherTaskRan = false, heldRanDuringWait = true, waitResult = true;
  Duration waitEndedAt{};
  held.async([&] {
    held.async([&] { heldTaskRan = true; });
    other.async([&] { otherTaskRan = true; });
    waitResult = Semaphore().wait(seconds(1));
    heldRanDuringWait = heldTaskRan;
    waitEndedAt = scheduler().now();
  });
  EXPECT_TRUE(scheduler().runUntilIdle());
  EXPECT_FALSE(waitResult);
  EXPECT_FALSE(heldRanDuringWait);
  EXPECT_TRUE(otherTaskRan);
  EXPECT_TRUE(heldTaskRan) << "the held queue's task runs once the waiting task returns";
  EXPECT_EQ(waitEndedAt, seconds(1));
}

TEST_F(VirtualSchedulerTest, ClockFollowsVirtualTimeAndShowsEachTimersDueTime) {
  constexpr auto kWall = milliseconds(1767225600000);  // 2026-01-01T00:00:00Z
  scheduler().setWallTime(kWall);
  std::vector<int64_t> seenMillis;
  auto queue = Queue::serial("com.orvane.test.clock");
  queue.after(milliseconds(250), [&] { seenMillis.push_back(Clock::nowMillis()); });
  queue.after(milliseconds(1000), [&] { seenMillis.push_back(Clock::nowMillis()); });
  scheduler().advance(milliseconds(1500));
  EXPECT_EQ(seenMillis, (std::vector<int64_t>{kWall.count() + 250, kWall.count() + 1000}));
  EXPECT_EQ(Clock::nowMillis(), kWall.count() + 1500);
  EXPECT_EQ(Clock::monotonic(), milliseconds(1500));
}

TEST_F(VirtualSchedulerTest, UninstallingRestoresTheHostClock) {
  auto own = std::make_shared<VirtualScheduler>();
  Scheduler::install(own);
  own->setWallTime(Duration::zero());
  EXPECT_EQ(Clock::nowMillis(), 0);
  Scheduler::uninstall();
  const auto host =
      std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_NEAR(static_cast<double>(Clock::nowMillis()), static_cast<double>(host), 5000.0);
}

TEST_F(VirtualSchedulerTest, RepeatingTimerNeverKeepsRunUntilIdleBusy) {
  int ticks = 0;
  Timer timer = Timer::repeating(mainQueue(), milliseconds(16), [&] { ++ticks; });
  EXPECT_TRUE(scheduler().runUntilIdle());
  EXPECT_EQ(ticks, 0);
  scheduler().advance(milliseconds(160));
  EXPECT_EQ(ticks, 10);
  EXPECT_TRUE(scheduler().runUntilIdle());
  EXPECT_EQ(ticks, 10);
}

TEST_F(VirtualSchedulerTest, RunUntilWaitsForRealThreadsAndNeverMovesTime) {
  std::atomic<bool> answered{false};
  bool lateTimerRan = false;
  mainQueue().after(milliseconds(1), [&] { lateTimerRan = true; });
  std::thread server([] { mainQueue().async([] {}); });
  std::thread answer([&] { mainQueue().async([&] { answered = true; }); });
  EXPECT_TRUE(scheduler().runUntil([&] { return answered.load(); }, seconds(10)));
  server.join();
  answer.join();
  EXPECT_FALSE(scheduler().runUntil([] { return false; }, milliseconds(20)));
  EXPECT_FALSE(lateTimerRan);
  EXPECT_EQ(scheduler().now(), Duration::zero());
}

TEST_F(VirtualSchedulerTest, RunUntilSeesAPostThatLandsBetweenItsLookForWorkAndItsWait) {
  std::atomic<bool> answered{false};
  int looks = 0;
  // The first time runUntil finds nothing to run, a real thread posts before the wait begins.
  scheduler().setBeforeOutsideWaitHook([&] {
    if (++looks > 1) return;
    std::thread([&] { mainQueue().async([&] { answered = true; }); }).join();
  });
  const auto realStart = std::chrono::steady_clock::now();
  EXPECT_TRUE(scheduler().runUntil([&] { return answered.load(); }, seconds(5)));
  EXPECT_LT(realElapsedSince(realStart), seconds(2)) << "the wait ran on towards its deadline";
  EXPECT_EQ(looks, 1);
  scheduler().setBeforeOutsideWaitHook(nullptr);
}

TEST_F(VirtualSchedulerTest, SemaphoreWaitSeesASignalThatLandsBetweenItsLookAndItsWait) {
  Semaphore signalled;
  int looks = 0;
  scheduler().setBeforeOutsideWaitHook([&] {
    if (++looks > 1) return;
    std::thread([signalled] { signalled.signal(); }).join();
  });
  EXPECT_TRUE(signalled.wait(seconds(10)));
  EXPECT_EQ(scheduler().now(), Duration::zero()) << "the wait moved time towards its time-out";
  EXPECT_EQ(looks, 1);
  scheduler().setBeforeOutsideWaitHook(nullptr);
}

TEST_F(VirtualSchedulerTest, NestedSyncFromARealThreadOntoAQueueHeldHereFailsAtOnceNamingBoth) {
  std::vector<std::string> failures;
  scheduler().setFailureHandler([&](std::string_view m) { failures.emplace_back(m); });
  auto vendorState = Queue::serial("com.orvane.test.vendor.state");
  auto busy = Queue::serial("com.orvane.test.busy");
  bool innerRan = false;
  std::thread vendor;
  busy.async([&] {
    vendor = std::thread([&, token = ExternalWork::begin("vendor callback")]() mutable {
      vendorState.sync([&] { busy.sync([&] { innerRan = true; }); });
      token.release();
    });
    // Holds `busy` while it waits; the vendor thread's turn runs nested in this wait, and its
    // sync onto `busy` could only run once this task is over.
    Semaphore().wait(seconds(1));
  });
  const auto realStart = std::chrono::steady_clock::now();
  EXPECT_TRUE(scheduler().runUntilIdle());
  if (vendor.joinable()) vendor.join();
  EXPECT_LT(realElapsedSince(realStart), seconds(1)) << "the failure waited for something";
  EXPECT_FALSE(innerRan);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("\"com.orvane.test.busy\""), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("\"com.orvane.test.vendor.state\""), std::string::npos) << failures[0];
}

TEST_F(VirtualSchedulerTest, WaitThatCanNeverEndFailsInsteadOfHanging) {
  std::vector<std::string> failures;
  scheduler().setFailureHandler([&](std::string_view m) { failures.emplace_back(m); });
  EXPECT_FALSE(Semaphore().wait());
  EXPECT_EQ(failures.size(), 1u);
}

TEST_F(VirtualSchedulerTest, DiscardPendingDropsQueuedTasksAndTimers) {
  bool ran = false;
  auto queue = Queue::serial("com.orvane.test.discard");
  queue.async([&] { ran = true; });
  DelayedTask later = queue.after(seconds(1), [&] { ran = true; });
  scheduler().discardPending();
  scheduler().advance(seconds(2));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(later.isPending());
}

TEST_F(VirtualSchedulerTest, MainRunLoopRunsUntilStopped) {
  std::vector<Duration> ticks;
  Timer frame = RunLoop::main().scheduleTimer(milliseconds(100), true, [&] {
    ticks.push_back(scheduler().now());
    if (ticks.size() == 3) RunLoop::main().stop();
  });
  RunLoop::main().run();
  EXPECT_EQ(ticks,
            (std::vector<Duration>{milliseconds(100), milliseconds(200), milliseconds(300)}));
}

}  // namespace
}  // namespace orvane::platform::dispatch
