// The logger under the real scheduler against its floors, measured side by side in one run: what a
// caller pays for a suppressed call and for an accepted one (with a short message and with an
// event-sized JSON argument), and how many lines per second the log queue finishes. Each paired
// benchmark reports our median, the floor's median and the median ratio; the rest is for where
// the time goes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PairedSamples.h"
#include "PlainWorkerQueue.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace {

using orvane::Json;
using orvane::KVLogUtils;
using orvane::bench::PairedSamples;
using orvane::bench::PlainWorkerQueue;
namespace dispatch = orvane::platform::dispatch;
using Clock = PairedSamples::Clock;

constexpr int kCalls = 1000;
constexpr int kLines = 10000;

// The shipped settings: INFO and above, to the system log as private entries, which the host
// shows as "<private>" on standard error (sent to /dev/null here).
void shippedSettings() {
  orvane::platform::SystemLog::setDiscarding(false);
  static bool redirected = std::freopen("/dev/null", "w", stderr) != nullptr;
  (void)redirected;
  KVLogUtils::setLogLevel(orvane::KVLogLevelInfo);
  KVLogUtils::currentConfig()->setEnableSensitiveFilter(false);
  KVLogUtils::currentConfig()->setEnableConsoleLog(true);
}

// An event as the pipeline logs it: about 40 members, 1.3 KB of JSON.
Json eventAttributes() {
  Json event = Json::object();
  const char* keys[] = {
      "app_name",     "app_id",       "krt_id",        "bundle_id",   "app_version", "sdk_version",
      "sdk_type",     "ad_sdk",       "uuid",          "distinct_id", "adjust_id",   "install_time",
      "network",      "campaign",     "adgroup",       "creative",    "gaid",        "ios_uuid",
      "idfv",         "idfa",         "device_id",     "os",          "os_version",  "manufacturer",
      "device_model", "screen_width", "screen_height", "language",    "timezone",    "ip",
      "country_code", "country",      "deviceUuid",    "openId",      "w_level_id",  "w_scene"};
  int i = 0;
  for (const char* key : keys) {
    if (i % 4 == 0) {
      event[key] = 1767225600000LL + i;
    } else {
      event[key] = "E621E1F8-C36C-495A-93FC-" + std::to_string(1000000 + i);
    }
    ++i;
  }
  event["storage_time"] = 1767225600000LL;
  event["w_payload"] = std::string(440, 'x');
  return event;
}

// The floor of a caller's hand-off: the same message's bytes pushed under a lock.
class PlainHandOff {
 public:
  void push(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The floor of a suppressed call: one relaxed load of a level and one comparison.
std::atomic<uint64_t> plainLevel{orvane::KVLogLevelNone};

void BM_SuppressedCall(benchmark::State& state) {
  shippedSettings();
  KVLogUtils::setLogLevel(orvane::KVLogLevelNone);
  PairedSamples samples("ns_per_call");
  int64_t n = 0;
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kCalls; ++i) {
        KVLogUtils::info(orvane::KVLogTagGeneral, "suppressed %ld of %@", n++, "bench");
      }
      return Clock::now() - started;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kCalls; ++i) {
        if (plainLevel.load(std::memory_order_relaxed) <= orvane::KVLogLevelInfo) ++n;
        benchmark::ClobberMemory();
      }
      return Clock::now() - started;
    };
    samples.sampleCost(state, kCalls, ours, floor);
  }
  benchmark::DoNotOptimize(n);
  samples.report(state);
  KVLogUtils::setLogLevel(orvane::KVLogLevelInfo);
}
BENCHMARK(BM_SuppressedCall)->UseManualTime();

// The caller's side of accepted calls; the log queue finishes the lines after the timed part.
// Argument 1: an event-sized JSON argument, else a short message.
void BM_AcceptedCall(benchmark::State& state) {
  shippedSettings();
  const bool withEvent = state.range(0) != 0;
  const Json event = eventAttributes();
  PlainHandOff plain;
  PairedSamples samples("ns_per_call");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kCalls; ++i) {
        if (withEvent) {
          KVLogUtils::info(
              orvane::KVLogTagGeneral,
              "[EventReport] 事件入库完成 - 事件名: %@, 属性: %@, 当前pending队列数量: %lu",
              "bench_event", event, static_cast<unsigned long>(i));
        } else {
          KVLogUtils::info(orvane::KVLogTagNetwork, "accepted %ld of %@", i, "bench");
        }
      }
      const auto took = Clock::now() - started;
      KVLogUtils::flushForTesting();
      return took;
    };
    // The message's bytes, made before the timed part.
    const std::string message =
        withEvent ? "[EventReport] 事件入库完成 - 事件名: bench_event, 属性: " + event.dump() +
                        ", 当前pending队列数量: 1"
                  : "accepted 1 of bench";
    auto floor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kCalls; ++i) plain.push(message);
      const auto took = Clock::now() - started;
      plain.clear();
      return took;
    };
    samples.sampleCost(state, kCalls, ours, floor);
  }
  samples.report(state);
}
BENCHMARK(BM_AcceptedCall)->Arg(0)->Arg(1)->UseManualTime();

// End to end: a batch of lines posted, then waited for until the log queue has finished them.
// Argument 1: the entries' text is kept (a capture of the system log, as a debugger or the
// on-screen window would show it), so every line is built; 0: the shipped settings, where the
// host shows private entries without their text. The floor: a plain worker queue that writes
// lines formatted by the caller to /dev/null.
void BM_QueueThroughput(benchmark::State& state) {
  shippedSettings();
  std::unique_ptr<orvane::platform::SystemLog::Capture> capture;
  if (state.range(0) != 0) capture = std::make_unique<orvane::platform::SystemLog::Capture>();
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  PlainWorkerQueue plain;
  PairedSamples samples("Mlines_per_s");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kLines; ++i) {
        KVLogUtils::info(orvane::KVLogTagGeneral, "line %ld of %@", i, "bench");
      }
      KVLogUtils::flushForTesting();
      const auto took = Clock::now() - started;
      if (capture) capture->clear();
      return took;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kLines; ++i) {
        char line[96];
        const int length = std::snprintf(line, sizeof line,
                                         "2026-01-01 08:00:00.000 INFO [Background] "
                                         "[GENERAL] line %d of %s\n",
                                         i, "bench");
        plain.post([sink, text = std::string(line, static_cast<size_t>(length))] {
          (void)!::write(sink, text.data(), text.size());
        });
      }
      plain.drain();
      return Clock::now() - started;
    };
    samples.sampleRate(state, kLines, ours, floor);
  }
  ::close(sink);
  state.SetItemsProcessed(state.iterations() * kLines);
  samples.report(state);
}
BENCHMARK(BM_QueueThroughput)->Arg(0)->Arg(1)->UseManualTime();

// Where the queue's time goes: one line's work on the log queue, with and without the filter.
void BM_LineOnTheQueue(benchmark::State& state) {
  shippedSettings();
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

void BM_TakeEventArguments(benchmark::State& state) {
  const Json event = eventAttributes();
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvane::DeferredFormat::capture("%@ %@", "bench_event", event));
  }
}
BENCHMARK(BM_TakeEventArguments);

}  // namespace

BENCHMARK_MAIN();
