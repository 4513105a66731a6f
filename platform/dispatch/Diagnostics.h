#pragma once

#include <atomic>
#include <cstdint>

namespace orvane::platform::dispatch {

// Counters of misuse that the dispatch layer survives but a test should notice. The test
// environment checks `selfSyncs` is 0 after each test unless the test expects one.
struct Diagnostics {
  std::atomic<uint64_t> selfSyncs{0};  // syncs onto a queue already held by the calling thread

  void reset() { selfSyncs = 0; }
};

Diagnostics& diagnostics();

}  // namespace orvane::platform::dispatch
