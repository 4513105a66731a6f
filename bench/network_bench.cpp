// One GET through the network utilities (task, session layer, JSON decoding, main-queue
// callbacks) against a plain libcurl easy request that reuses one handle, both to the same local
// server and under the real scheduler.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/SystemLog.h"
#include "platform/system/URLSession.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "testing/HttpTestServer.h"

namespace {

using orvane::KVNetworkConfig;
using orvane::KVNetworkResponse;
using orvane::KVNetworkUtils;
namespace dispatch = orvane::platform::dispatch;

const orvane::Json kAnswer = {{"code", 0},
                              {"message", "ok"},
                              {"data",
                               {{"uuid", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                                {"reg_ts", 1767225600},
                                {"flags", {1, 2, 3}}}}};

orvane::test::HttpTestServer& server() {
  static auto* running = [] {
    orvane::platform::NetworkThread::globalInit();
    orvane::platform::SystemLog::setDiscarding(true);
    auto* made = new orvane::test::HttpTestServer();
    made->start();
    made->on("GET", "/v1/config", orvane::test::Response::json(kAnswer));
    return made;
  }();
  return *running;
}

size_t collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

void BM_PlainCurlGet(benchmark::State& state) {
  const std::string url = server().baseURL() + "/v1/config?n=1";
  CURL* curl = curl_easy_init();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 20000L);
  // The same request the URL session makes: it offers every content encoding curl knows, and the
  // local server then compresses its answer.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
    benchmark::DoNotOptimize(body.data());
  }
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_PlainCurlGet)->UseRealTime();

// The platform's URL session alone, for where the time of the utilities goes.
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

void BM_NetworkUtilsGet(benchmark::State& state) {
  KVNetworkConfig config = KVNetworkConfig::releaseConfig();
  config.baseURL = server().baseURL();
  KVNetworkUtils::initWithConfig(config);
  const orvane::Json parameters = {{"n", 1}};
  for (auto _ : state) {
    bool ok = false;
    auto done = [&ok](bool succeeded) {
      return [&ok, succeeded](const KVNetworkResponse& response) {
        ok = succeeded && response.data.has_value();
        dispatch::RunLoop::main().stop();
      };
    };
    KVNetworkUtils::GET("/v1/config", parameters, done(true), done(false));
    dispatch::RunLoop::main().run();
    if (!ok) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_NetworkUtilsGet)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
