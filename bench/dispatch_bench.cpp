// The real scheduler against its floors, measured side by side in one run: a serial queue's
// throughput and a post's cost for the caller against a plain mutex and condition-variable worker
// queue, arming a one-shot timer against an asio steady timer, and the CPU an idle process uses.
// Each paired benchmark reports our median, the floor's median and the median ratio; the others
// are for where the time goes.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "PairedSamples.h"
#include "PlainWorkerQueue.h"
#include "platform/dispatch/Dispatch.h"

namespace {

namespace dispatch = orvane::platform::dispatch;
using orvane::bench::PairedSamples;
using orvane::bench::PlainWorkerQueue;
using Clock = std::chrono::steady_clock;

// An io_context served by one thread, as the floor of arming timers.
class AsioTimerThread {
 public:
  AsioTimerThread() : guard_(asio::make_work_guard(io_)), thread_([this] { io_.run(); }) {}
  ~AsioTimerThread() {
    guard_.reset();
    io_.stop();
    thread_.join();
  }
  asio::io_context& io() { return io_; }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::thread thread_;
};

constexpr int kBurst = 10000;
constexpr int kPosts = 1000;
constexpr int kTimers = 1000;

// A burst of empty tasks from one producer, then a wait until the queue has run them all.
void BM_SerialQueueThroughput(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.throughput");
  PlainWorkerQueue plain;
  PairedSamples samples("Mtasks_per_s");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kBurst; ++i) queue.async([] {});
      queue.sync([] {});
      return Clock::now() - started;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kBurst; ++i) plain.post([] {});
      plain.drain();
      return Clock::now() - started;
    };
    samples.sampleRate(state, kBurst, ours, floor);
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  samples.report(state);
}
BENCHMARK(BM_SerialQueueThroughput)->UseManualTime();

// The caller's side of a post: a batch of posts is timed, the queue finishes them afterwards.
void BM_SerialQueuePost(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.post");
  PlainWorkerQueue plain;
  PairedSamples samples("ns_per_post");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kPosts; ++i) queue.async([] {});
      const auto took = Clock::now() - started;
      queue.sync([] {});
      return took;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kPosts; ++i) plain.post([] {});
      const auto took = Clock::now() - started;
      plain.drain();
      return took;
    };
    samples.sampleCost(state, kPosts, ours, floor);
  }
  samples.report(state);
}
BENCHMARK(BM_SerialQueuePost)->UseManualTime();

// The same while the queue's thread is busy with an earlier task, so that only the hand-over is
// timed: no wake-up, no contention with the queue's thread.
void BM_SerialQueuePostWhileBusy(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.post.busy");
  PlainWorkerQueue plain;
  PairedSamples samples("ns_per_post");
  for (auto _ : state) {
    auto ours = [&] {
      dispatch::Semaphore release, holding;
      queue.async([&] {
        holding.signal();
        release.wait();
      });
      holding.wait();
      const auto started = Clock::now();
      for (int i = 0; i < kPosts; ++i) queue.async([] {});
      const auto took = Clock::now() - started;
      release.signal();
      queue.sync([] {});
      return took;
    };
    auto floor = [&] {
      dispatch::Semaphore release, holding;
      plain.post([&] {
        holding.signal();
        release.wait();
      });
      holding.wait();
      const auto started = Clock::now();
      for (int i = 0; i < kPosts; ++i) plain.post([] {});
      const auto took = Clock::now() - started;
      release.signal();
      plain.drain();
      return took;
    };
    samples.sampleCost(state, kPosts, ours, floor);
  }
  samples.report(state);
}
BENCHMARK(BM_SerialQueuePostWhileBusy)->UseManualTime();

// Arming one-shot timers that are not due for an hour, each a little later than the one before;
// they are cancelled after the timed part.
void BM_TimerArm(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.timer");
  AsioTimerThread asioThread;
  PairedSamples samples("ns_per_arm");
  std::vector<dispatch::Timer> ours;
  std::vector<std::optional<asio::steady_timer>> floors(kTimers);
  ours.reserve(kTimers);
  for (auto _ : state) {
    auto armOurs = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kTimers; ++i) {
        ours.push_back(dispatch::Timer::oneShot(
            queue, std::chrono::hours(1) + std::chrono::microseconds(i), [] {}));
      }
      const auto took = Clock::now() - started;
      ours.clear();  // cancels them
      return took;
    };
    auto armFloor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kTimers; ++i) {
        floors[i].emplace(asioThread.io(), std::chrono::hours(1) + std::chrono::microseconds(i));
        floors[i]->async_wait([](const asio::error_code&) {});
      }
      const auto took = Clock::now() - started;
      for (auto& timer : floors) timer.reset();  // cancels them
      return took;
    };
    samples.sampleCost(state, kTimers, armOurs, armFloor);
  }
  samples.report(state);
}
BENCHMARK(BM_TimerArm)->UseManualTime();

// A time-out that never fires: armed, then cancelled at once (asio runs the aborted handler on
// its thread).
void BM_TimerArmAndCancel(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.timer.cancel");
  AsioTimerThread asioThread;
  asio::steady_timer floorTimer(asioThread.io());
  PairedSamples samples("ns_per_arm_cancel");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kTimers; ++i) {
        dispatch::Timer timer = dispatch::Timer::oneShot(queue, std::chrono::hours(1), [] {});
        timer.cancel();
      }
      return Clock::now() - started;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kTimers; ++i) {
        floorTimer.expires_after(std::chrono::hours(1));
        floorTimer.async_wait([](const asio::error_code&) {});
        floorTimer.cancel();
      }
      return Clock::now() - started;
    };
    samples.sampleCost(state, kTimers, ours, floor);
  }
  samples.report(state);
}
BENCHMARK(BM_TimerArmAndCancel)->UseManualTime();

double cpuMicros(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// After a burst on serial, concurrent and global queues and a timer that fired, and a tenth of
// a second to settle, the process sleeps for a second with a far timer armed. Ours: the CPU time
// the process uses meanwhile besides this thread and the floor's worker, i.e. what the scheduler's
// idle workers, its timer thread and the run loops cost. The floor: the CPU time of the plain
// worker queue's idle thread over the same second.
void BM_IdleSecondCpu(benchmark::State& state) {
  PairedSamples samples("cpu_us");
  for (auto _ : state) {
    auto serial = dispatch::Queue::serial("bench.idle");
    auto concurrent = dispatch::Queue::concurrent("bench.idle.concurrent");
    dispatch::Group global;
    for (int i = 0; i < kBurst; ++i) {
      serial.async([] {});
      concurrent.async([] {});
      global.async(dispatch::globalQueue(), [] {});
    }
    serial.sync([] {});
    concurrent.barrierSync([] {});
    global.wait();
    dispatch::Semaphore fired;
    dispatch::Timer soon =
        dispatch::Timer::oneShot(serial, std::chrono::milliseconds(1), [&] { fired.signal(); });
    fired.wait();
    serial.sync([] {});
    dispatch::Timer far = dispatch::Timer::oneShot(serial, std::chrono::hours(1), [] {});

    PlainWorkerQueue plain;
    plain.drain();
    clockid_t plainClock{};
    pthread_getcpuclockid(plain.nativeHandle(), &plainClock);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // threads settle down first
    const double processBefore = cpuMicros(CLOCK_PROCESS_CPUTIME_ID);
    const double selfBefore = cpuMicros(CLOCK_THREAD_CPUTIME_ID);
    const double plainBefore = cpuMicros(plainClock);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double plainUsed = cpuMicros(plainClock) - plainBefore;
    const double selfUsed = cpuMicros(CLOCK_THREAD_CPUTIME_ID) - selfBefore;
    const double processUsed = cpuMicros(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    samples.add(processUsed - selfUsed - plainUsed, plainUsed);
  }
  samples.report(state);
}
BENCHMARK(BM_IdleSecondCpu)->Iterations(1)->Unit(benchmark::kSecond);

// Where the time goes.

// The same burst on a concurrent queue, waited for with a barrier.
void BM_ConcurrentQueueThroughput(benchmark::State& state) {
  auto queue = dispatch::Queue::concurrent("bench.concurrent");
  for (auto _ : state) {
    for (int i = 0; i < kBurst; ++i) queue.async([] {});
    queue.barrierSync([] {});
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_ConcurrentQueueThroughput)->UseRealTime();

// A worker posts to the main queue while this thread runs the main run loop; the time is from
// the post to the task starting. The argument is how long the worker waits first (µs), so that
// with a pause the loop is asleep and the figure includes its wake-up.
void BM_MainQueueRoundTrip(benchmark::State& state) {
  const auto pause = std::chrono::microseconds(state.range(0));
  for (auto _ : state) {
    Clock::time_point posted, ran;
    dispatch::globalQueue().async([&] {
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
      posted = Clock::now();
      dispatch::mainQueue().async([&] {
        ran = Clock::now();
        dispatch::RunLoop::main().stop();
      });
    });
    dispatch::RunLoop::main().run();
    state.SetIterationTime(PairedSamples::seconds(ran - posted));
  }
}
BENCHMARK(BM_MainQueueRoundTrip)->Arg(0)->Arg(200)->UseManualTime();

// How late a one-shot timer's handler starts after its deadline (argument: the delay in µs).
void BM_TimerFireLatency(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.timer.latency");
  const auto delay = std::chrono::microseconds(state.range(0));
  for (auto _ : state) {
    dispatch::Semaphore fired;
    Clock::time_point ran;
    const Clock::time_point armed = Clock::now();
    dispatch::Timer timer = dispatch::Timer::oneShot(queue, delay, [&] {
      ran = Clock::now();
      fired.signal();
    });
    fired.wait();
    state.SetIterationTime(PairedSamples::seconds(ran - armed - delay));
  }
}
BENCHMARK(BM_TimerFireLatency)->Arg(1000)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
