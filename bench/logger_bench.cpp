// The logger's costs under the real scheduler: what a caller pays for a suppressed and for an
// accepted call, and how many lines per second the log queue finishes.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace {

using orvane::KVLogUtils;
namespace dispatch = orvane::platform::dispatch;

void quietSink() {
  orvane::platform::SystemLog::setDiscarding(true);
  // The host sink writes to standard error; keep it off the terminal whatever the sink does.
  static bool redirected = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)redirected;
}

void BM_SuppressedCall(benchmark::State& state) {
  quietSink();
  KVLogUtils::setLogLevel(orvane::KVLogLevelNone);
  int64_t i = 0;
  for (auto _ : state) {
    KVLogUtils::info(orvane::KVLogTagGeneral, "suppressed %ld of %@", i++, "bench");
  }
  benchmark::DoNotOptimize(i);
}
BENCHMARK(BM_SuppressedCall);

// The caller's side only: the lines finish on the log queue after the timed loop.
void BM_AcceptedCall(benchmark::State& state) {
  quietSink();
  KVLogUtils::setLogLevel(orvane::KVLogLevelInfo);
  KVLogUtils::currentConfig()->setEnableSensitiveFilter(false);
  int64_t i = 0;
  for (auto _ : state) {
    KVLogUtils::info(orvane::KVLogTagNetwork, "accepted %ld of %@", i++, "bench");
  }
  KVLogUtils::flushForTesting();  // after the timed loop
}
BENCHMARK(BM_AcceptedCall);

// End to end: post a batch of lines, then wait until the log queue has finished them all.
void BM_QueueThroughput(benchmark::State& state) {
  quietSink();
  KVLogUtils::setLogLevel(orvane::KVLogLevelInfo);
  KVLogUtils::currentConfig()->setEnableSensitiveFilter(false);
  const int64_t batch = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < batch; ++i) {
      KVLogUtils::info(orvane::KVLogTagGeneral, "line %ld of %@", i, "bench");
    }
    KVLogUtils::flushForTesting();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_QueueThroughput)->Arg(10000)->UseRealTime();

// Where the queue's time goes: one line's work on the log queue, and a bare post to a serial
// queue.
void BM_LineOnTheQueue(benchmark::State& state) {
  quietSink();
  KVLogUtils::currentConfig()->setEnableSensitiveFilter(state.range(0) != 0);
  KVLogUtils::sharedInstance().logQueue().sync([&] {
    for (auto _ : state) {
      std::string message = KVLogUtils::filterSensitiveInfo("line 42 of bench token=abc");
      std::string line =
          KVLogUtils::formatLogMessage(orvane::KVLogLevelInfo, orvane::KVLogTagGeneral, message);
      orvane::platform::SystemLog::write("com.orvane", "KVLogUtils",
                                         orvane::platform::LogType::Default, false, line);
      benchmark::DoNotOptimize(line);
    }
  });
  KVLogUtils::currentConfig()->setEnableSensitiveFilter(false);
}
BENCHMARK(BM_LineOnTheQueue)->Arg(0)->Arg(1);

void BM_FormatMessage(benchmark::State& state) {
  int64_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvane::format("accepted %ld of %@", i++, "bench"));
  }
}
BENCHMARK(BM_FormatMessage);

// An accepted call whose message needs no formatting: the level test and the hand-off alone.
void BM_AcceptedHandOff(benchmark::State& state) {
  quietSink();
  KVLogUtils::setLogLevel(orvane::KVLogLevelInfo);
  for (auto _ : state) {
    KVLogUtils::logWithLevel(orvane::KVLogLevelInfo, orvane::KVLogTagNetwork,
                             "accepted line of the bench");
  }
  KVLogUtils::flushForTesting();  // after the timed loop
}
BENCHMARK(BM_AcceptedHandOff);

void BM_SerialQueuePost(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.post");
  for (auto _ : state) {
    queue.async([] {});
  }
  queue.sync([] {});  // after the timed loop
}
BENCHMARK(BM_SerialQueuePost);

void BM_SerialQueueThroughput(benchmark::State& state) {
  auto queue = dispatch::Queue::serial("bench.throughput");
  const int64_t batch = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < batch; ++i) queue.async([] {});
    queue.sync([] {});
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SerialQueueThroughput)->Arg(10000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
