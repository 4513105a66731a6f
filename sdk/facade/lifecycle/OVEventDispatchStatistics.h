#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sdk/facade/lifecycle/OVCallbackResult.h"
#include "sdk/facade/lifecycle/OVLifecycleState.h"

namespace orvane {

// The lifecycle event dispatcher's counters over the dispatches it counted (statistics on, at
// least one listener). A copy is an independent record.
struct OVEventDispatchStatistics {
  uint64_t totalListeners = 0;        // listeners offered the counted dispatches
  uint64_t successfulDispatches = 0;  // results 0 and 1
  uint64_t failedDispatches = 0;      // results 2 and 3
  double totalDispatchTime = 0;       // seconds

  // totalDispatchTime over successfulDispatches; 0 without a successful dispatch.
  double averageDispatchTime() const;
  // "<OVEventDispatchStatistics: total=…, success=…, failed=…, avgTime=….ms>"
  std::string description() const;
};

// One entry of the dispatch log.
struct OVDispatchLogItem {
  OVLifecycleEvent event = OVLifecycleEventUnknown;
  OVLifecycleState state = OVLifecycleStateUnknown;  // the state passed with the event
  double timestamp = 0;                              // when the dispatch began, seconds since 1970
  OVCallbackResult result = OVCallbackResultSuccess;
  double duration = 0;                          // seconds, to the end of the fan-out
  uint64_t listenerCount = 0;                   // listeners offered the event
  std::optional<std::string> errorDescription;  // nothing sets it
};

}  // namespace orvane
