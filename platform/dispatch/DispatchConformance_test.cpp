// The ordering contract of Queue.h, run against both schedulers. The real scheduler runs with
// short real intervals and generous bounds; the virtual one must meet the exact times.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/SystemLog.h"
#include "testing/SchedulerFixture.h"

namespace orvane::platform::dispatch {
namespace {

using std::chrono::milliseconds;

// A thread-safe list of what happened, in order.
template <class T>
class Recorder {
 public:
  void add(T value) {
    std::lock_guard lock(mutex_);
    values_.push_back(std::move(value));
  }
  std::vector<T> values() const {
    std::lock_guard lock(mutex_);
    return values_;
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return values_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> values_;
};

// Stands for work that takes time: the real scheduler blocks for `d`, the virtual one moves
// virtual time by `d` while the caller's queue stays busy.
void work(Duration d) { Semaphore().wait(d); }

class DispatchConformanceTest : public ::testing::TestWithParam<SchedulerKind> {
 protected:
  DispatchConformanceTest() : scheduler_(GetParam()) {}

  bool runMain(Task body, const std::function<bool()>& done, Duration bound = milliseconds(3000)) {
    return scheduler_.runMain(std::move(body), done, bound);
  }
  Duration now() const { return scheduler_.now(); }
  bool isVirtual() const { return scheduler_.isVirtual(); }
  // How late the real scheduler may be; the virtual one is exact.
  Duration slack() const { return isVirtual() ? Duration::zero() : milliseconds(80); }

  // Expects `actual` at `expected` (virtual) or no earlier and at most slack() later (real).
  void expectAt(Duration actual, Duration expected, const std::string& what) const {
    if (isVirtual()) {
      EXPECT_EQ(actual, expected) << what;
    } else {
      EXPECT_GE(actual, expected) << what;
      EXPECT_LE(actual, expected + slack()) << what;
    }
  }

  ScopedScheduler scheduler_;
};

TEST_P(DispatchConformanceTest, SerialQueueRunsOneTaskAtATimeInPostedOrder) {
  auto queue = Queue::serial("com.orvane.test.serial");
  Recorder<int> order;
  std::atomic<int> inside{0};
  std::atomic<int> mostInside{0};
  constexpr int kTasks = 50;
  ASSERT_TRUE(runMain(
      [&] {
        for (int i = 0; i < kTasks; ++i) {
          queue.async([&, i] {
            int n = ++inside;
            if (n > mostInside) mostInside = n;
            --inside;
            order.add(i);  // last: the test may return as soon as it sees every value
          });
        }
      },
      [&] { return order.size() == kTasks; }));
  std::vector<int> expected;
  for (int i = 0; i < kTasks; ++i) expected.push_back(i);
  EXPECT_EQ(order.values(), expected);
  EXPECT_EQ(mostInside, 1);
}

TEST_P(DispatchConformanceTest, LazyPostsKeepTheirPlaceAmongTheQueuesTasks) {
  auto queue = Queue::serial("com.orvane.test.lazy");
  auto other = Queue::serial("com.orvane.test.lazy.poster");
  Recorder<int> order;
  ASSERT_TRUE(runMain(
      [&] {
        // From the main queue, then from a task of another queue.
        queue.asyncLazily([&] { order.add(1); });
        queue.async([&] { order.add(2); });
        other.async([&] {
          queue.async([&] { order.add(3); });
          queue.asyncLazily([&] { order.add(4); });
          queue.asyncLazily([&] { order.add(5); });
          queue.async([&] { order.add(6); });
        });
      },
      [&] { return order.size() == 6; }));
  EXPECT_EQ(order.values(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_P(DispatchConformanceTest, TwoQueuesWithOneLabelAreTwoQueues) {
  auto first = Queue::serial("com.orvane.test.same");
  auto second = Queue::serial("com.orvane.test.same");
  EXPECT_FALSE(first == second);
  Semaphore handshake;
  std::atomic<int> result{-1};
  // If both were one queue, the signal could only run after the wait gave up.
  ASSERT_TRUE(runMain(
      [&] {
        first.async([&] { result = handshake.wait(milliseconds(2000)) ? 1 : 0; });
        second.async([&] { handshake.signal(); });
      },
      [&] { return result != -1; }));
  EXPECT_EQ(result, 1);
}

TEST_P(DispatchConformanceTest, DelayedTasksBecomeDueByDueTimeThenPostedOrder) {
  auto queue = Queue::serial("com.orvane.test.delayed");
  Recorder<std::pair<std::string, Duration>> ran;
  Duration start{};
  auto record = [&](const std::string& name) {
    return [&, name] { ran.add({name, now() - start}); };
  };
  ASSERT_TRUE(runMain(
      [&] {
        start = now();
        queue.after(milliseconds(60), record("c"));
        queue.after(milliseconds(20), record("a"));
        queue.after(milliseconds(60), record("d"));
        queue.after(milliseconds(20), record("b"));
        queue.async(record("now"));
      },
      [&] { return ran.size() == 5; }));
  auto values = ran.values();
  std::vector<std::string> names;
  for (const auto& [name, at] : values) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"now", "a", "b", "c", "d"}));
  expectAt(values[1].second, milliseconds(20), "a");
  expectAt(values[4].second, milliseconds(60), "d");
}

TEST_P(DispatchConformanceTest, RepeatingTimerKeepsItsPhaseWhenTheHandlerTakesTime) {
  auto queue = Queue::serial("com.orvane.test.phase");
  constexpr auto kInterval = milliseconds(60);
  Recorder<Duration> ticks;
  Timer timer;
  Duration start{};
  ASSERT_TRUE(runMain(
      [&] {
        queue.async([&] {
          start = now();
          timer = Timer::repeating(queue, kInterval, [&] {
            const Duration at = now() - start;
            if (ticks.size() == 4) timer.cancel();  // the fifth tick is the last
            work(milliseconds(30));  // half an interval: the next deadline is not pushed back
            ticks.add(at);  // last: the test may return as soon as it sees every tick
          });
        });
      },
      [&] { return ticks.size() == 5; }));
  auto values = ticks.values();
  for (size_t k = 0; k < values.size(); ++k) {
    expectAt(values[k], kInterval * static_cast<int>(k + 1), "tick " + std::to_string(k + 1));
  }
}

TEST_P(DispatchConformanceTest, RepeatingTimerMergesTicksMissedWhileItsQueueIsBusy) {
  auto queue = Queue::serial("com.orvane.test.merge");
  constexpr auto kInterval = milliseconds(100);
  Recorder<Duration> ticks;
  Timer timer;
  Duration start{};
  ASSERT_TRUE(runMain(
      [&] {
        queue.async([&] {
          start = now();
          timer = Timer::repeating(queue, kInterval, [&] {
            const Duration at = now() - start;
            if (ticks.size() == 2) timer.cancel();  // the third tick is the last
            ticks.add(at);  // last: the test may return as soon as it sees every tick
          });
          work(milliseconds(320));  // the ticks at 100, 200 and 300 ms find the queue busy
        });
      },
      [&] { return ticks.size() == 3; }));
  auto values = ticks.values();
  ASSERT_EQ(values.size(), 3u);
  expectAt(values[0], milliseconds(320), "the merged tick");
  expectAt(values[1], milliseconds(400), "the next tick, on the phase");
  expectAt(values[2], milliseconds(500), "the one after");
  EXPECT_GE(values[1] - values[0], milliseconds(40)) << "missed ticks ran back to back";
}

TEST_P(DispatchConformanceTest, CancelIsIdempotentAndNothingRunsAfterIt) {
  auto queue = Queue::serial("com.orvane.test.cancel");
  std::atomic<int> ticks{0};
  std::atomic<bool> delayedRan{false};
  std::atomic<bool> droppedRan{false};
  std::atomic<bool> finished{false};
  Timer timer;
  DelayedTask delayed;
  ASSERT_TRUE(runMain(
      [&] {
        delayed = queue.after(milliseconds(30), [&] { delayedRan = true; });
        delayed.cancel();
        delayed.cancel();
        // Dropping a Timer cancels it.
        Timer::oneShot(queue, milliseconds(10), [&] { droppedRan = true; });
        queue.async([&] {
          timer = Timer::repeating(queue, milliseconds(10), [&] {
            if (++ticks == 3) {
              timer.cancel();
              timer.cancel();
              EXPECT_FALSE(timer.isActive());
              queue.after(milliseconds(100), [&] { finished = true; });
            }
          });
        });
      },
      [&] { return finished.load(); }));
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(delayed.isPending());
  EXPECT_FALSE(delayedRan);
  EXPECT_FALSE(droppedRan);
}

TEST_P(DispatchConformanceTest, TimerRecordsItsLeeway) {
  Timer timer = Timer::repeating(
      mainQueue(), milliseconds(50), [] {}, milliseconds(5));
  EXPECT_EQ(timer.leeway(), milliseconds(5));
  EXPECT_EQ(timer.interval(), milliseconds(50));
  EXPECT_TRUE(timer.isActive());
}

TEST_P(DispatchConformanceTest, SyncRunsOnTheCallerAfterEarlierTasks) {
  auto queue = Queue::serial("com.orvane.test.sync");
  Recorder<std::string> order;
  std::thread::id caller, ranOn;
  std::string label;
  bool mainInside = true;
  std::atomic<bool> finished{false};
  ASSERT_TRUE(runMain(
      [&] {
        caller = std::this_thread::get_id();
        queue.async([&] {
          work(milliseconds(20));
          order.add("async");
        });
        queue.sync([&] {
          order.add("sync");
          ranOn = std::this_thread::get_id();
          label = currentQueueLabel();
          mainInside = isMainThread();
        });
        order.add("after");
        finished = true;
      },
      [&] { return finished.load(); }));
  EXPECT_EQ(order.values(), (std::vector<std::string>{"async", "sync", "after"}));
  EXPECT_EQ(ranOn, caller);
  EXPECT_EQ(label, "com.orvane.test.sync");
  EXPECT_FALSE(mainInside);
  EXPECT_EQ(diagnostics().selfSyncs, 0u);
}

TEST_P(DispatchConformanceTest, SyncOntoAQueueHeldByThisThreadRunsInlineAndIsCounted) {
  auto queue = Queue::serial("com.orvane.test.held");
  auto other = Queue::serial("com.orvane.test.other");
  SystemLog::Capture log;
  std::atomic<int> ran{0};
  ASSERT_TRUE(runMain(
      [&] {
        queue.async([&] { queue.sync([&] { ++ran; }); });
        // Held further down the stack: queue -> other -> queue.
        queue.async([&] { other.sync([&] { queue.sync([&] { ++ran; }); }); });
      },
      [&] { return ran == 2; }));
  EXPECT_EQ(diagnostics().selfSyncs, 2u);
  int errors = 0;
  for (const auto& entry : log.entries()) {
    if (entry.type == LogType::Error && entry.subsystem == "com.orvane" &&
        entry.category == "dispatch" &&
        entry.text.find("com.orvane.test.held") != std::string::npos) {
      ++errors;
    }
  }
  EXPECT_EQ(errors, 2);
}

// Syncs through `chain` from the calling thread, each sync inside the previous one's task and
// each after a task the thread posted to that queue first.
void syncThrough(const std::vector<Queue>& chain, size_t depth, Recorder<std::string>& order) {
  if (depth == chain.size()) return;
  const Queue& queue = chain[depth];
  queue.async([&order, label = queue.label()] { order.add("earlier " + label); });
  queue.sync([&] {
    order.add("in " + currentQueueLabel());
    syncThrough(chain, depth + 1, order);
    order.add("back in " + currentQueueLabel());
  });
}

TEST_P(DispatchConformanceTest, SyncFromARealThreadRunsATaskThatSyncsOntoOtherQueues) {
  auto state = Queue::serial("com.orvane.test.vendor.state");
  auto store = Queue::serial("com.orvane.test.vendor.store");
  auto log = Queue::serial("com.orvane.test.vendor.log");
  struct Case {
    std::string name;
    std::vector<Queue> chain;
  };
  const std::vector<Case> cases = {
      {"two serial queues", {state, store}},
      {"a serial queue, then the main queue", {state, mainQueue()}},
      {"the main queue, then a serial queue", {mainQueue(), state}},
      {"three serial queues", {state, store, log}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder<std::string> order;
    std::atomic<bool> returned{false};
    std::thread vendor;
    // A vendor's callback thread; the token tells the virtual scheduler to wait for it.
    EXPECT_TRUE(runMain(
        [&] {
          vendor = std::thread([&, token = ExternalWork::begin("vendor callback")]() mutable {
            syncThrough(c.chain, 0, order);
            token.complete(mainQueue(), [&] { returned = true; });
          });
        },
        [&] { return returned.load(); }));
    if (vendor.joinable()) vendor.join();
    std::vector<std::string> expected;
    for (const auto& queue : c.chain) {
      expected.push_back("earlier " + queue.label());
      expected.push_back("in " + queue.label());
    }
    for (auto it = c.chain.rbegin(); it != c.chain.rend(); ++it) {
      expected.push_back("back in " + it->label());
    }
    EXPECT_EQ(order.values(), expected);
  }
  EXPECT_EQ(diagnostics().selfSyncs, 0u);
}

TEST_P(DispatchConformanceTest, BarrierWaitsForEarlierTasksAndHoldsOffLaterOnes) {
  auto queue = Queue::concurrent("com.orvane.test.barrier");
  std::atomic<int> active{0};
  std::atomic<int> before{0};
  std::atomic<int> after{0};
  std::atomic<bool> barrierDone{false};
  std::atomic<int> violations{0};
  std::atomic<bool> finished{false};
  ASSERT_TRUE(runMain(
      [&] {
        for (int i = 0; i < 4; ++i) {
          queue.async([&] {
            ++active;
            work(milliseconds(10));
            ++before;
            --active;
          });
        }
        queue.barrierAsync([&] {
          if (active != 0 || before != 4) ++violations;
          work(milliseconds(10));
          barrierDone = true;
        });
        for (int i = 0; i < 4; ++i) {
          queue.async([&] {
            if (!barrierDone) ++violations;
            ++after;
          });
        }
        queue.barrierSync([&] {
          if (after != 4) ++violations;
        });
        finished = true;
      },
      [&] { return finished.load(); }));
  EXPECT_EQ(violations, 0);
  EXPECT_EQ(before, 4);
  EXPECT_EQ(after, 4);
}

TEST_P(DispatchConformanceTest, ConcurrentQueueRunsTasksTogether) {
  auto queue = Queue::concurrent("com.orvane.test.concurrent");
  Semaphore first, second;
  std::atomic<int> met{0};
  // Each task waits for the other to have started: only possible when they overlap.
  ASSERT_TRUE(runMain(
      [&] {
        queue.async([&] {
          first.signal();
          if (second.wait(milliseconds(2000))) ++met;
        });
        queue.async([&] {
          second.signal();
          if (first.wait(milliseconds(2000))) ++met;
        });
      },
      [&] { return met == 2; }));
}

TEST_P(DispatchConformanceTest, GroupNotifiesOnceAllItsWorkIsDone) {
  Group group;
  std::atomic<int> done{0};
  std::atomic<int> doneAtNotify{-1};
  std::atomic<bool> notifiedOnMain{false};
  ASSERT_TRUE(runMain(
      [&] {
        for (int i = 0; i < 3; ++i) {
          group.async(globalQueue(), [&] {
            work(milliseconds(10));
            ++done;
          });
        }
        group.notify(mainQueue(), [&] {
          notifiedOnMain = isMainThread();
          doneAtNotify = done.load();
        });
      },
      [&] { return doneAtNotify != -1; }));
  EXPECT_EQ(doneAtNotify, 3);
  EXPECT_TRUE(notifiedOnMain);
}

TEST_P(DispatchConformanceTest, GroupWaitEndsWhenEmptyOrTimesOut) {
  std::atomic<bool> finished{false};
  bool emptied = false, timedOut = true, afterLeave = false;
  Duration emptiedAfter{}, timedOutAfter{};
  ASSERT_TRUE(runMain(
      [&] {
        Group busy;
        busy.async(globalQueue(), [] { work(milliseconds(20)); });
        Duration t0 = now();
        emptied = busy.wait(milliseconds(2000));
        emptiedAfter = now() - t0;

        Group stuck;
        stuck.enter();
        t0 = now();
        timedOut = !stuck.wait(milliseconds(50));
        timedOutAfter = now() - t0;
        stuck.leave();
        afterLeave = stuck.wait(milliseconds(0));
        finished = true;
      },
      [&] { return finished.load(); }));
  EXPECT_TRUE(emptied);
  EXPECT_LT(emptiedAfter, milliseconds(2000));
  EXPECT_TRUE(timedOut);
  expectAt(timedOutAfter, milliseconds(50), "group time-out");
  EXPECT_TRUE(afterLeave);
}

TEST_P(DispatchConformanceTest, SemaphoreWaitTakesASignalOrTimesOut) {
  std::atomic<bool> finished{false};
  bool timedOut = false, signalled = false, forever = false;
  Duration timedOutAfter{}, signalledAfter{};
  std::vector<bool> counted;
  ASSERT_TRUE(runMain(
      [&] {
        Semaphore semaphore;
        Duration t0 = now();
        timedOut = !semaphore.wait(milliseconds(40));
        timedOutAfter = now() - t0;

        globalQueue().after(milliseconds(20), [semaphore] { semaphore.signal(); });
        t0 = now();
        signalled = semaphore.wait(milliseconds(2000));
        signalledAfter = now() - t0;

        globalQueue().async([semaphore] { semaphore.signal(); });
        forever = semaphore.wait();

        Semaphore two(2);
        for (int i = 0; i < 3; ++i) counted.push_back(two.wait(milliseconds(0)));
        finished = true;
      },
      [&] { return finished.load(); }));
  EXPECT_TRUE(timedOut);
  expectAt(timedOutAfter, milliseconds(40), "semaphore time-out");
  EXPECT_TRUE(signalled);
  expectAt(signalledAfter, milliseconds(20), "signal");
  EXPECT_TRUE(forever);
  EXPECT_EQ(counted, (std::vector<bool>{true, true, false}));
}

struct ThreadFacts {
  std::string where;
  bool isMain = false;
  std::string label;
  std::string name;
  bool operator==(const ThreadFacts&) const = default;
};

void PrintTo(const ThreadFacts& f, std::ostream* os) {
  *os << "{" << f.where << ": isMain=" << f.isMain << " label=\"" << f.label << "\" name=\""
      << f.name << "\"}";
}

ThreadFacts factsHere(std::string where) {
  return ThreadFacts{std::move(where), isMainThread(), currentQueueLabel(), currentThreadName()};
}

TEST_P(DispatchConformanceTest, MainThreadLabelAndNameFollowTheRunningTask) {
  auto serial = Queue::serial("com.orvane.test.rules");
  auto concurrent = Queue::concurrent("com.orvane.test.rules.concurrent");
  Recorder<ThreadFacts> facts;
  facts.add(factsHere("main thread outside any task"));
  std::thread own;
  EXPECT_TRUE(runMain(
      [&] {
        facts.add(factsHere("main queue"));
        serial.async([&] { facts.add(factsHere("serial queue")); });
        concurrent.async([&] { facts.add(factsHere("concurrent queue")); });
        globalQueue().async([&] { facts.add(factsHere("global queue")); });
        serial.async(
            [&] { mainQueue().sync([&] { facts.add(factsHere("main sync from serial")); }); });
        // The token tells the virtual scheduler to wait for this thread.
        own = std::thread([&, token = ExternalWork::begin("own thread")]() mutable {
          setCurrentThreadName("com.orvane.test.network");
          facts.add(factsHere("thread of its own"));
          token.release();
        });
      },
      [&] { return facts.size() == 7; }));
  if (own.joinable()) own.join();
  auto values = facts.values();
  std::sort(values.begin(), values.end(),
            [](const ThreadFacts& a, const ThreadFacts& b) { return a.where < b.where; });
  const std::string main = "com.apple.main-thread";
  std::vector<ThreadFacts> expected = {
      {"concurrent queue", false, "com.orvane.test.rules.concurrent", ""},
      {"global queue", false, "com.apple.root.default-qos", ""},
      {"main queue", true, main, "main"},
      {"main sync from serial", true, main, "main"},
      {"main thread outside any task", true, main, "main"},
      {"serial queue", false, "com.orvane.test.rules", ""},
      {"thread of its own", false, "", "com.orvane.test.network"},
  };
  EXPECT_EQ(values, expected);
}

struct CurrentQueues {
  std::string where;
  bool main = false;
  bool state = false;
  bool other = false;
  bool operator==(const CurrentQueues&) const = default;
};

void PrintTo(const CurrentQueues& c, std::ostream* os) {
  *os << "{" << c.where << ": main=" << c.main << " state=" << c.state << " other=" << c.other
      << "}";
}

TEST_P(DispatchConformanceTest, IsCurrentFollowsTheTaskAndTheSyncsThatHoldIt) {
  auto state = Queue::serial("com.orvane.test.current.state");
  auto other = Queue::concurrent("com.orvane.test.current.other");
  Recorder<CurrentQueues> seen;
  auto record = [&](std::string where) {
    seen.add({std::move(where), mainQueue().isCurrent(), state.isCurrent(), other.isCurrent()});
  };
  record("main thread outside any task");
  std::thread own;
  EXPECT_TRUE(runMain(
      [&] {
        record("main queue");
        state.sync([&] { record("sync from the main queue"); });
        state.async([&] { record("serial queue"); });
        state.async([&] { other.sync([&] { record("sync from the serial queue"); }); });
        state.async([&] { mainQueue().sync([&] { record("main sync from the serial queue"); }); });
        other.async([&] { record("concurrent queue"); });
        // The task that runs while the serial queue's task waits for it is not on that queue.
        state.async([&] {
          Semaphore ran;
          other.async([&, ran] {
            record("task run while the serial queue waits");
            ran.signal();
          });
          ran.wait(milliseconds(2000));
        });
        own = std::thread([&, token = ExternalWork::begin("own thread")]() mutable {
          record("thread of its own");
          token.release();
        });
      },
      [&] { return seen.size() == 9; }));
  if (own.joinable()) own.join();
  auto values = seen.values();
  std::sort(values.begin(), values.end(),
            [](const CurrentQueues& a, const CurrentQueues& b) { return a.where < b.where; });
  const std::vector<CurrentQueues> expected = {
      {"concurrent queue", false, false, true},
      {"main queue", true, false, false},
      {"main sync from the serial queue", true, true, false},
      {"main thread outside any task", true, false, false},
      {"serial queue", false, true, false},
      {"sync from the main queue", false, true, false},
      {"sync from the serial queue", false, true, true},
      {"task run while the serial queue waits", false, false, true},
      {"thread of its own", false, false, false},
  };
  EXPECT_EQ(values, expected);
}

TEST_P(DispatchConformanceTest, PostsFromARealThreadRunInArrivalOrder) {
  auto queue = Queue::serial("com.orvane.test.outside");
  Recorder<int> order;
  std::atomic<bool> completed{false};
  std::thread worker;
  constexpr int kPosts = 20;
  EXPECT_TRUE(runMain(
      [&] {
        auto token = ExternalWork::begin("test worker");
        worker = std::thread([&, token = std::move(token)]() mutable {
          for (int i = 0; i < kPosts; ++i) queue.async([&, i] { order.add(i); });
          token.complete(mainQueue(), [&] { completed = true; });
        });
      },
      [&] { return completed && order.size() == kPosts; }));
  if (worker.joinable()) worker.join();
  std::vector<int> expected;
  for (int i = 0; i < kPosts; ++i) expected.push_back(i);
  EXPECT_EQ(order.values(), expected);
  EXPECT_TRUE(Scheduler::current()->outstandingExternalWork().empty());
}

TEST_P(DispatchConformanceTest, RunLoopTimersFireOnlyOnARunningLoop) {
  auto queue = Queue::serial("com.orvane.test.runloop");
  std::atomic<bool> mainFired{false}, mainFiredOnMain{false}, workerFired{false};
  std::atomic<bool> finished{false};
  Timer onMain, onWorker;
  ASSERT_TRUE(runMain(
      [&] {
        EXPECT_TRUE(RunLoop::current().isMain());
        onMain = RunLoop::current().scheduleTimer(milliseconds(20), false, [&] {
          mainFiredOnMain = isMainThread();
          mainFired = true;
        });
        queue.async([&] {
          EXPECT_FALSE(RunLoop::current().isMain());
          // A worker's own run loop never runs, so its timer never fires.
          onWorker = RunLoop::current().scheduleTimer(milliseconds(20), false,
                                                      [&] { workerFired = true; });
          queue.after(milliseconds(100), [&] { finished = true; });
        });
      },
      [&] { return finished.load(); }));
  EXPECT_TRUE(mainFired);
  EXPECT_TRUE(mainFiredOnMain);
  EXPECT_FALSE(workerFired);
}

TEST_P(DispatchConformanceTest, OnceRunsItsWorkOnlyOnce) {
  Once once;
  std::atomic<int> runs{0};
  Group group;
  ASSERT_TRUE(runMain(
      [&] {
        for (int i = 0; i < 8; ++i) {
          group.async(globalQueue(), [&] { once.call([&] { ++runs; }); });
        }
      },
      [&] { return group.wait(milliseconds(0)); }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(once.isDone());
}

INSTANTIATE_TEST_SUITE_P(BothSchedulers, DispatchConformanceTest,
                         ::testing::Values(SchedulerKind::Virtual, SchedulerKind::Real),
                         [](const auto& info) { return schedulerKindName(info.param); });

}  // namespace
}  // namespace orvane::platform::dispatch
