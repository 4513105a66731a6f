#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// The state of the "IS&MAX" attribution gate.
enum OVAttributionInitState : int64_t {
  OVAttributionInitStateIdle = 0,
  OVAttributionInitStateWaiting = 1,
  OVAttributionInitStateFallbackInitialized = 2,
  OVAttributionInitStateMaxInitialized = 3,
};

// "idle", "waiting", "fallback_initialized", "max_initialized"; "unknown" for any other number.
std::string stringFromAttributionState(int64_t state);  // stringFromAttributionState:

}  // namespace orvane
