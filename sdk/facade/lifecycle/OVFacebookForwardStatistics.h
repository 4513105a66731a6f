#pragma once

#include <cstdint>
#include <string>

#include "sdk/facade/lifecycle/NamedDeliveryRecords.h"

namespace orvane {

// The result of one forward of the Facebook callback forwarder, numbered its own way.
enum OVFacebookForwardResult : uint64_t {
  OVFacebookForwardResultSuccess = 0,         // every delegate handled it (or, queued while paused)
  OVFacebookForwardResultNoHandler = 1,       // nobody registered
  OVFacebookForwardResultPartialFailure = 2,  // some handled it, some failed
  OVFacebookForwardResultFailure = 3,         // none handled it
};

// The forwarder's counters over the forwards it counted (statistics on, at least one delegate).
// A copy is an independent record.
struct OVFacebookForwardStatistics {
  uint64_t totalForwards = 0;
  uint64_t successfulForwards = 0;  // results 0 and 2
  uint64_t failedForwards = 0;      // result 3
  double totalForwardTime = 0;      // seconds

  // totalForwardTime over successfulForwards; 0 without a successful forward.
  double averageForwardTime() const;
  // "<OVFacebookForwardStatistics: total=…, success=…, failed=…, avgTime=….ms>"
  std::string description() const;
};

using OVFacebookForwardLogItem = lifecycle::NamedLogItem<OVFacebookForwardResult>;
using OVPendingFacebookForward = lifecycle::PendingDelivery<OVFacebookForwardResult>;

}  // namespace orvane
