// Digest costs on the request-signing path: every signed request hashes a parameter string of
// about this size.
#include <benchmark/benchmark.h>

#include <string>

#include "sdk/foundation/util/KVEncryptUtils.h"

namespace {

std::string signingText() {
  std::string text;
  while (text.size() < 200) text += "ts=1767225600000&ver=1.0.0&sdk_ver=2.3.1&tz=8&";
  // Each repeat is 46 bytes, so the loop ends at 230 after five; this cuts the last one short to
  // give exactly 200.
  text.resize(200);
  return text;
}

void BM_md5(benchmark::State& state) {
  const std::string text = signingText();
  // The text is built before the loop, so only the digest is timed; DoNotOptimize keeps the unused
  // result from being optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(orvane::KVEncryptUtils::md5(text));
}
BENCHMARK(BM_md5);

void BM_hmacSHA256(benchmark::State& state) {
  const std::string text = signingText();
  const std::string key = "b3f1c2d4e5a6978812345678abcdef01";
  for (auto _ : state) benchmark::DoNotOptimize(orvane::KVEncryptUtils::hmacSHA256(text, key));
}
BENCHMARK(BM_hmacSHA256);

void BM_sha256(benchmark::State& state) {
  // Same input as the HMAC run, so the two timings differ by the keyed work.
  const std::string text = signingText();
  for (auto _ : state) benchmark::DoNotOptimize(orvane::KVEncryptUtils::sha256(text));
}
BENCHMARK(BM_sha256);

}  // namespace

BENCHMARK_MAIN();
