#include "sdk/facade/core/OVAttributionInitState.h"

namespace orvane {

std::string stringFromAttributionState(int64_t state) {
  switch (state) {
    case OVAttributionInitStateIdle:
      return "idle";
    case OVAttributionInitStateWaiting:
      return "waiting";
    case OVAttributionInitStateFallbackInitialized:
      return "fallback_initialized";
    case OVAttributionInitStateMaxInitialized:
      return "max_initialized";
    default:
      return "unknown";
  }
}

}  // namespace orvane
