// The signed parameters of one API request: common parameters, sorting, the signing text and its
// MD5, for a typical request of ten caller parameters.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/Json.h"
#include "sdk/foundation/api/LXHTTPSignatureManager.h"

namespace {

orvane::Json tenParameters() {
  return {{"uuid", "5F0C2B1E-7A4D-4C8B-9E21-3D6F8A0B1C2D"},
          {"app_id", "orvane_demo"},
          {"level", 42},
          {"country", "US"},
          {"device_model", "iPhone15,2"},
          {"os_version", "17.4"},
          {"install_days", 12},
          {"is_new", true},
          {"ab_group", "B"},
          {"channel", ""}};
}

void BM_buildRequestParameters(benchmark::State& state) {
  const orvane::Json parameters = tenParameters();
  const std::string key = "b3f1c2d4e5a69788";
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvane::LXHTTPSignatureManager::buildRequestParameters(
        parameters, key, "1.4.2", "2.3.1", "Asia/Shanghai"));
  }
}
BENCHMARK(BM_buildRequestParameters);

}  // namespace

BENCHMARK_MAIN();
