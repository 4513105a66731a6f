#pragma once

#include <cstdint>

#include "sdk/facade/lifecycle/LifecycleSupport.h"

namespace orvane {

// The result of one delivery of the lifecycle event dispatcher and of the callback manager.
enum OVCallbackResult : int64_t {
  OVCallbackResultSuccess = 0,         // every receiver handled it (or, queued while paused)
  OVCallbackResultPartialFailure = 1,  // some handled it, some failed
  OVCallbackResultFailure = 2,         // none handled it (or, refused while paused)
  OVCallbackResultNoListeners = 3,     // nobody registered
};

namespace lifecycle {

// The numbering of a fan-out's outcome, for the deliverers that answer OVCallbackResult.
inline OVCallbackResult callbackResultFor(Outcome outcome) {
  return numberFor<OVCallbackResult>(
      outcome, {OVCallbackResultSuccess, OVCallbackResultPartialFailure, OVCallbackResultFailure,
                OVCallbackResultNoListeners});
}

}  // namespace lifecycle

}  // namespace orvane
