// GETs through the network utilities (task, session layer, network thread, JSON decoding,
// main-queue callbacks) against plain libcurl, both to one local server that answers uncompressed
// on kept-alive connections, under the real scheduler. Samples of ours and of the floor alternate.
//
// BM_Get: one request at a time; the floor is one reused curl easy handle. Reports the medians of
// microseconds per request and their ratio.
// BM_Concurrent/50: 50 requests at once, waited for together; the floor is a warm curl multi
// handle driving 50 reused easy handles. Reports microseconds per batch and the ratio.
// The floor's handles send the same request as ours: the session's header fields and user agent.
// BM_URLSessionGet: the session layer alone, for where the utilities' time goes.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KeepAliveServer.h"
#include "PairedSamples.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/SystemLog.h"
#include "platform/system/URLSession.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"

namespace {

using orvane::KVNetworkConfig;
using orvane::KVNetworkResponse;
using orvane::KVNetworkUtils;
using orvane::bench::KeepAliveServer;
using orvane::bench::PairedSamples;
namespace dispatch = orvane::platform::dispatch;
using Clock = PairedSamples::Clock;

constexpr int kRequestsPerSample = 20;

const orvane::Json kAnswer = {{"code", 0},
                              {"message", "ok"},
                              {"data",
                               {{"uuid", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                                {"reg_ts", 1767225600},
                                {"flags", {1, 2, 3}}}}};

// The shipped settings: the logger at INFO to the host's system log (standard error, sent to
// /dev/null).
KeepAliveServer& server() {
  static auto* running = [] {
    orvane::platform::NetworkThread::globalInit();
    static bool quiet = std::freopen("/dev/null", "w", stderr) != nullptr;
    (void)quiet;
    orvane::KVLogUtils::setLogLevel(orvane::KVLogLevelInfo);
    auto* made = new KeepAliveServer(kAnswer.dump());
    KVNetworkConfig config = KVNetworkConfig::releaseConfig();
    config.baseURL = made->baseURL();
    KVNetworkUtils::initWithConfig(config);
    return made;
  }();
  return *running;
}

size_t collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

// The fields the utilities' requests carry (the session's serializer's, as "Name: value" lines),
// so that the floor sends the same request.
curl_slist* requestFields() {
  static curl_slist* fields = [] {
    curl_slist* made = nullptr;
    const auto& headers =
        KVNetworkUtils::sessionManager()->requestSerializer()->HTTPRequestHeaders();
    for (const auto& [name, value] : headers.fields()) {
      made = curl_slist_append(made, (name + ": " + value).c_str());
    }
    return made;
  }();
  return fields;
}

// A handle set up as the URL session sets up its own, sending the same request.
CURL* plainHandle(const std::string& url, std::string* body) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 20000L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, orvane::platform::ProcessInfo::processName().c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, requestFields());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
  return curl;
}

// `count` GETs through the utilities, all issued before the main run loop serves their answers;
// false unless every one succeeded.
bool utilitiesGet(int count) {
  static const orvane::Json kParameters = {{"n", 1}};
  int left = count;
  bool ok = true;
  auto done = [&](bool succeeded) {
    return [&, succeeded](const KVNetworkResponse& response) {
      ok = ok && succeeded && response.data.has_value();
      if (--left == 0) dispatch::RunLoop::main().stop();
    };
  };
  for (int i = 0; i < count; ++i) {
    KVNetworkUtils::GET("/v1/config", kParameters, done(true), done(false));
  }
  dispatch::RunLoop::main().run();
  return ok;
}

void BM_Get(benchmark::State& state) {
  const std::string url = server().baseURL() + "/v1/config?n=1";
  std::string body;
  CURL* curl = plainHandle(url, &body);
  bool ok = utilitiesGet(1) && curl_easy_perform(curl) == CURLE_OK;  // both connections warm
  PairedSamples samples("us_per_request");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kRequestsPerSample; ++i) ok = utilitiesGet(1) && ok;
      return Clock::now() - started;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      for (int i = 0; i < kRequestsPerSample; ++i) {
        body.clear();
        ok = curl_easy_perform(curl) == CURLE_OK && ok;
        benchmark::DoNotOptimize(body.data());
      }
      return Clock::now() - started;
    };
    const auto [o, f] = samples.run(ours, floor);
    state.SetIterationTime(PairedSamples::seconds(o));
    samples.add(PairedSamples::micros(o) / kRequestsPerSample,
                PairedSamples::micros(f) / kRequestsPerSample);
  }
  if (!ok) state.SkipWithError("a request failed");
  curl_easy_cleanup(curl);
  samples.report(state);
  state.counters["server_connections"] = server().connections();
}
BENCHMARK(BM_Get)->UseManualTime();

void BM_Concurrent(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string url = server().baseURL() + "/v1/config?n=1";
  CURLM* multi = curl_multi_init();
  std::vector<std::string> bodies(count);
  std::vector<CURL*> handles;
  for (int i = 0; i < count; ++i) handles.push_back(plainHandle(url, &bodies[i]));
  auto plainBatch = [&] {
    for (CURL* handle : handles) curl_multi_add_handle(multi, handle);
    int running = count;
    bool ok = true;
    while (running > 0) {
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) ok = ok && message->data.result == CURLE_OK;
      }
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (CURL* handle : handles) curl_multi_remove_handle(multi, handle);
    for (auto& body : bodies) body.clear();
    return ok;
  };
  bool ok = utilitiesGet(count) && plainBatch();  // both sets of connections warm
  PairedSamples samples("us_per_batch");
  for (auto _ : state) {
    auto ours = [&] {
      const auto started = Clock::now();
      ok = utilitiesGet(count) && ok;
      return Clock::now() - started;
    };
    auto floor = [&] {
      const auto started = Clock::now();
      ok = plainBatch() && ok;
      return Clock::now() - started;
    };
    const auto [o, f] = samples.run(ours, floor);
    state.SetIterationTime(PairedSamples::seconds(o));
    samples.add(PairedSamples::micros(o), PairedSamples::micros(f));
  }
  if (!ok) state.SkipWithError("a request failed");
  for (CURL* handle : handles) curl_easy_cleanup(handle);
  curl_multi_cleanup(multi);
  samples.report(state);
}
BENCHMARK(BM_Concurrent)->Arg(50)->UseManualTime();

void BM_URLSessionGet(benchmark::State& state) {
  auto url = *orvane::platform::URL::withString(server().baseURL() + "/v1/config?n=1");
  for (auto _ : state) {
    bool ok = false;
    auto task = orvane::platform::URLSession::sharedSession().dataTaskWithURL(
        url, [&ok](const std::optional<std::string>& data, auto,
                   const std::optional<orvane::Error>& error) {
          ok = data && !error;
          dispatch::mainQueue().async([] { dispatch::RunLoop::main().stop(); });
        });
    task->resume();
    dispatch::RunLoop::main().run();
    if (!ok) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_URLSessionGet)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
