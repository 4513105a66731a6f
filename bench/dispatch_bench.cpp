// The real scheduler's costs: what a caller pays to post, how many tasks per second a serial and a
// concurrent queue finish, how soon the main run loop runs a post from a worker, and how late a
// timer fires.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/dispatch/Dispatch.h"

namespace {

namespace dispatch = orvane::platform::dispatch;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The caller's side only: the queue finishes the tasks after the timed loop.
void BM_SerialQueuePost(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.post");
  for (auto _ : state) {
    queue.async([] {});
  }
  queue.sync([] {});
}
BENCHMARK(BM_SerialQueuePost);

// One producer posts a burst, then waits for the queue with a final sync.
void BM_SerialQueueThroughput(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.throughput");
  const int64_t burst = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < burst; ++i) queue.async([] {});
    queue.sync([] {});
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_SerialQueueThroughput)->Arg(10000)->UseRealTime();

// The same burst on a concurrent queue, waited for with a barrier.
void BM_ConcurrentQueueThroughput(benchmark::State& state) {
  auto queue = dispatch::Queue::concurrent("bench.concurrent");
  const int64_t burst = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < burst; ++i) queue.async([] {});
    queue.barrierSync([] {});
  }
  state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_ConcurrentQueueThroughput)->Arg(10000)->UseRealTime();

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
    state.SetIterationTime(seconds(ran - posted));
  }
}
BENCHMARK(BM_MainQueueRoundTrip)->Arg(0)->Arg(200)->UseManualTime();

// How late a one-shot timer's handler starts after its deadline (argument: the delay in µs).
void BM_TimerFireLatency(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.timer");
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
    state.SetIterationTime(seconds(ran - armed - delay));
  }
}
BENCHMARK(BM_TimerFireLatency)->Arg(1000)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
