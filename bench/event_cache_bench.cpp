// Queuing events while the event pipeline is not ready, under the real scheduler: every enqueue
// writes its event to the cache file before the next one runs. Reports the whole run and the cost
// of single enqueues early and late in the queue, which stays flat when persisting costs one
// append per event whatever the queue's length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/ProcessInfo.h"
#include "platform/base/Singletons.h"
#include "platform/system/Files.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/SystemLog.h"
#include "sdk/analytics/events/KVEventReportManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEvents = 10000;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double medianOf(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

void BM_EnqueueWhileNotReady(benchmark::State& state) {
  orvane::platform::NetworkThread::globalInit();
  orvane::platform::SystemLog::setDiscarding(true);
  static bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)quiet;
  auto environment = orvane::platform::ProcessInfo::environment();
  environment["ORVANE_IP_GEO_URL"] = "http://127.0.0.1:9";  // nothing listens: stays local
  orvane::platform::ProcessInfo::setEnvironment(environment);
  // About 500 bytes of caller attributes per event.
  const orvane::Json attributes = {{"w_level_id", 12},
                                   {"w_scene", "SCENE_INTER_LEVEL_WIN"},
                                   {"w_payload", std::string(440, 'x')}};

  for (auto _ : state) {
    const auto folder = std::filesystem::temp_directory_path() / "orvane-event-bench";
    std::filesystem::remove_all(folder);
    orvane::platform::Files::setDataDirectory(folder);
    auto& manager = orvane::KVEventReportManager::sharedManager();
    manager.shouldUploadImmediatelyForEvent("warm-up");

    // Producers queue asynchronously; the run ends when the last event is in the file. The
    // enqueues around the 100th and the 10,000th are timed alone: queue drained first, then the
    // event queued and waited for.
    auto sampled = [](int i) { return (i >= 50 && i < 150) || i >= kEvents - 100; };
    std::vector<double> costs(kEvents, 0.0);
    const auto started = Clock::now();
    for (int i = 0; i < kEvents; ++i) {
      if (!sampled(i)) {
        manager.trackEventWithName("bench_event", attributes);
        continue;
      }
      manager.shouldUploadImmediatelyForEvent("bench_event");
      const auto before = Clock::now();
      manager.trackEventWithName("bench_event", attributes);
      manager.shouldUploadImmediatelyForEvent("bench_event");
      costs[i] = micros(Clock::now() - before);
    }
    manager.shouldUploadImmediatelyForEvent("bench_event");
    const double total = std::chrono::duration<double>(Clock::now() - started).count();

    const std::vector<double> early(costs.begin() + 50, costs.begin() + 150);
    const std::vector<double> late(costs.end() - 100, costs.end());
    state.counters["total_s"] = total;
    state.counters["enqueue_100_us"] = costs[99];
    state.counters["enqueue_10000_us"] = costs[kEvents - 1];
    state.counters["median_51_150_us"] = medianOf(early);
    state.counters["median_last100_us"] = medianOf(late);
    state.counters["file_MB"] =
        std::filesystem::file_size(manager.eventsCacheFilePath()) / (1024.0 * 1024.0);

    orvane::platform::Singletons::teardown();
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK(BM_EnqueueWhileNotReady)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
