// The events cache under the real scheduler.
//
// BM_EnqueueWhileNotReady: queuing events while the event pipeline is not ready: every enqueue
// writes its event to the cache file before the next one runs. Reports the whole run and the cost
// of single enqueues early and late in the queue, which stays flat when persisting costs one
// append per event whatever the queue's length.
//
// BM_StartWithIntactCache/N: the pipeline's start with N events queued in an intact cache file
// (about 2.5 KB each, as real events with their common properties), from creating the manager to
// the queue restored. Reports that time (real_time, our figure), its floor (floor_read_s: reading
// the file's bytes) and their ratio, and for scale the time to parse the file (parse_s); the file
// is left as it was (rewritten 0). Medians of the repetitions; the ratio stays the same from 10,000
// to 50,000 events when the start grows like reading the file.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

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
#include "sdk/analytics/events/KVEventCacheFile.h"
#include "sdk/analytics/events/KVEventPayload.h"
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

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a queued event looks like in the file: the common properties the pipeline stamps on every
// event, the caller's attributes and a payload, about 2.5 KB in all.
orvane::Json benchEvent(int i) {
  orvane::Json attributes = {{"app_name", "Orvane Demo"},
                             {"app_id", "app-77"},
                             {"krt_id", "krt-demo"},
                             {"bundle_id", "com.orvane.demo"},
                             {"app_version", "2.4.1"},
                             {"sdk_version", "1.2.3"},
                             {"sdk_type", "双聚合"},
                             {"ad_sdk", "MAX"},
                             {"uuid", "6FA459EA-EE8A-3CA4-894E-DB77E160355E"},
                             {"distinct_id", "6FA459EA-EE8A-3CA4-894E-DB77E160355E"},
                             {"adjust_id", "adj-0123456789"},
                             {"install_time", 1700000000000},
                             {"network", "Organic"},
                             {"campaign", ""},
                             {"adgroup", ""},
                             {"creative", ""},
                             {"gaid", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
                             {"ios_uuid", "6FA459EA-EE8A-3CA4-894E-DB77E160355E"},
                             {"idfv", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
                             {"device_id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
                             {"os", "iOS"},
                             {"os_version", "17.5"},
                             {"manufacturer", "Apple"},
                             {"device_model", "iPhone14,7"},
                             {"screen_width", 1170},
                             {"screen_height", 2532},
                             {"language", "en"},
                             {"timezone", "UTC+8"},
                             {"ip", "10.0.0.2"},
                             {"country", "中国"},
                             {"deviceUuid", "dev-uuid-1"},
                             {"openId", "open-1"},
                             {"storage_time", 1767225600000 + i},
                             {"w_level_id", i % 300},
                             {"w_scene", "SCENE_INTER_LEVEL_WIN"},
                             {"w_payload", std::string(1500, 'x')}};
  auto payload =
      orvane::KVEventPayload::payloadWithName("bench_event", 1767225600000 + i, attributes);
  return payload->toDictionary();
}

struct FileIdentity {
  ino_t inode = 0;
  int64_t modified = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return {info.st_ino,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void BM_StartWithIntactCache(benchmark::State& state) {
  orvane::platform::NetworkThread::globalInit();
  orvane::platform::SystemLog::setDiscarding(true);
  static bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)quiet;
  auto environment = orvane::platform::ProcessInfo::environment();
  environment["ORVANE_IP_GEO_URL"] = "http://127.0.0.1:9";  // nothing listens: stays local
  orvane::platform::ProcessInfo::setEnvironment(environment);

  const int events = static_cast<int>(state.range(0));
  const auto folder = std::filesystem::temp_directory_path() / "orvane-event-start-bench";
  std::filesystem::remove_all(folder);
  orvane::platform::Files::setDataDirectory(folder);
  const std::filesystem::path path = orvane::platform::Files::cachesDirectory() /
                                     orvane::KVEventReportManager::kCacheDirectoryName /
                                     orvane::KVEventReportManager::kCacheFileName;
  {
    std::vector<orvane::Json> elements;
    elements.reserve(events);
    for (int i = 0; i < events; ++i) elements.push_back(benchEvent(i));
    orvane::KVEventCacheFile file(path);
    std::string error;
    if (!file.replace(elements, error)) state.SkipWithError(error.c_str());
  }
  const FileIdentity written = identityOf(path);
  const double megabytes = std::filesystem::file_size(path) / (1024.0 * 1024.0);

  double floor = 0;
  double parse = 0;
  double ours = 0;
  size_t restored = 0;
  for (auto _ : state) {
    // The floor: the file's bytes, from the page cache as the start below reads them.
    auto started = Clock::now();
    const auto bytes = orvane::platform::Files::readFile(path);
    floor = secondsSince(started);
    started = Clock::now();
    const orvane::Json parsed = orvane::Json::parse(*bytes, nullptr, false);
    parse = secondsSince(started);
    benchmark::DoNotOptimize(parsed.size());

    started = Clock::now();
    auto& manager = orvane::KVEventReportManager::sharedManager();
    manager.shouldUploadImmediatelyForEvent("bench_event");  // after the restore on the queue
    ours = secondsSince(started);
    state.SetIterationTime(ours);
    restored = manager.snapshot().pending.size();
    orvane::platform::Singletons::teardown();
  }
  state.counters["events"] = events;
  state.counters["file_MB"] = megabytes;
  state.counters["restored"] = static_cast<double>(restored);
  state.counters["floor_read_s"] = floor;
  state.counters["parse_s"] = parse;
  state.counters["ratio"] = ours / floor;
  state.counters["rewritten"] = identityOf(path) == written ? 0 : 1;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartWithIntactCache)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
