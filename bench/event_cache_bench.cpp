// The events cache under the real scheduler.
//
// BM_TrackWhileNotReady: tracking events while the event pipeline is not ready, so that each one
// is stamped with the common properties, logged and appended to the cache file before the next
// one runs. 10,000 events in samples of 100 (posted, then waited for: one wait per sample); each
// sample is paired with its floor, 100 write(2) calls of the bytes one event adds to the cache
// file, to a file of its own. Reports our median per event (ours_us_per_event), the floor's
// median (floor_us_per_event) and the median ratio; early_late_ratio compares the samples from
// the 100th event on with the last ones (the 10,000th stays as cheap as the 100th when one event
// costs one append whatever the queue's length), and process_cpu_us_per_event is every thread's
// time per event.
//
// BM_StartWithIntactCache/N: the pipeline's start with N events queued in an intact cache file
// (about 2.5 KB each, as real events with their common properties), from creating the manager to
// the queue restored. Reports that time (real_time, our figure), its floor (floor_read_s: reading
// the file's bytes) and their ratio, and for scale the time to parse the file (parse_s); the file
// is left as it was (rewritten 0). Medians of the repetitions; the ratio stays the same from 10,000
// to 50,000 events when the start grows like reading the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "PairedSamples.h"
#include "platform/base/ProcessInfo.h"
#include "platform/base/Singletons.h"
#include "platform/system/Files.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/SystemLog.h"
#include "sdk/analytics/events/KVEventCacheFile.h"
#include "sdk/analytics/events/KVEventPayload.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace {

using Clock = std::chrono::steady_clock;
using orvane::bench::PairedSamples;
constexpr int kEvents = 10000;
constexpr int kPerSample = 100;

// The shipped settings: the logger at INFO to the system log, whose host sink (standard error,
// sent to /dev/null) shows private entries without their text.
void quietProcess() {
  orvane::platform::NetworkThread::globalInit();
  static bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)quiet;
  orvane::KVLogUtils::setLogLevel(orvane::KVLogLevelInfo);
  auto environment = orvane::platform::ProcessInfo::environment();
  environment["ORVANE_IP_GEO_URL"] = "http://127.0.0.1:9";  // nothing listens: stays local
  orvane::platform::ProcessInfo::setEnvironment(environment);
}

double processCpuMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void BM_TrackWhileNotReady(benchmark::State& state) {
  quietProcess();
  // About 500 bytes of caller attributes per event.
  const orvane::Json attributes = {{"w_level_id", 12},
                                   {"w_scene", "SCENE_INTER_LEVEL_WIN"},
                                   {"w_payload", std::string(440, 'x')}};
  const auto folder = std::filesystem::temp_directory_path() / "orvane-event-bench";
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    orvane::platform::Files::setDataDirectory(folder);
    auto& manager = orvane::KVEventReportManager::sharedManager();
    manager.shouldUploadImmediatelyForEvent("warm-up");  // after the cache is read
    // One event first, to learn what an event adds to the file.
    manager.trackEventWithName("bench_event", attributes);
    manager.shouldUploadImmediatelyForEvent("bench_event");
    const auto lineBytes =
        static_cast<size_t>(std::filesystem::file_size(manager.eventsCacheFilePath()));
    const std::string line(lineBytes, 'x');
    const auto floorPath = folder / "floor.bin";
    const int floorFile =
        ::open(floorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    PairedSamples samples("us_per_event");
    std::vector<double> perEvent;
    const double cpuBefore = processCpuMicros();
    for (int done = 1; done < kEvents; done += kPerSample) {
      const int count = std::min(kPerSample, kEvents - done);
      auto ours = [&] {
        const auto started = Clock::now();
        for (int i = 0; i < count; ++i) manager.trackEventWithName("bench_event", attributes);
        manager.shouldUploadImmediatelyForEvent("bench_event");  // after the last one
        return Clock::now() - started;
      };
      auto floor = [&] {
        const auto started = Clock::now();
        for (int i = 0; i < count; ++i) (void)!::write(floorFile, line.data(), line.size());
        return Clock::now() - started;
      };
      const auto [o, f] = samples.run(ours, floor);
      samples.add(PairedSamples::micros(o) / count, PairedSamples::micros(f) / count);
      perEvent.push_back(PairedSamples::micros(o) / count);
    }
    const double cpu = processCpuMicros() - cpuBefore;
    ::close(floorFile);
    samples.report(state);
    // From the 100th event on, against the last ones: five samples each.
    const std::vector<double> early(perEvent.begin() + 1, perEvent.begin() + 6);
    const std::vector<double> late(perEvent.end() - 5, perEvent.end());
    state.counters["early_us_per_event"] = PairedSamples::median(early);
    state.counters["late_us_per_event"] = PairedSamples::median(late);
    state.counters["early_late_ratio"] = PairedSamples::median(late) / PairedSamples::median(early);
    // Every thread's time, the floor's writes included, per event.
    state.counters["process_cpu_us_per_event"] = cpu / kEvents;
    state.counters["event_bytes"] = static_cast<double>(lineBytes);
    state.counters["queued"] = static_cast<double>(manager.snapshot().pending.size());

    orvane::platform::Singletons::teardown();
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK(BM_TrackWhileNotReady)->Iterations(1)->Unit(benchmark::kSecond);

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
  quietProcess();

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
// The start's queues of 10,000 and 50,000 events, five times each; one short run of 1,000
// events when ORVANE_BENCH_SHORT is set (scripts/test: it only shows that the benchmark runs).
void registerStartBenchmarks() {
  const bool shortRun = std::getenv("ORVANE_BENCH_SHORT") != nullptr;
  auto* start = benchmark::RegisterBenchmark("BM_StartWithIntactCache", BM_StartWithIntactCache);
  if (shortRun) {
    start->Arg(1000)->Repetitions(1);
  } else {
    start->Arg(10000)->Arg(50000)->Repetitions(5)->ReportAggregatesOnly(true);
  }
  start->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  registerStartBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
