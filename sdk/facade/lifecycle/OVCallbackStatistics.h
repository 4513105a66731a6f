#pragma once

#include <cstdint>
#include <string>

#include "sdk/facade/lifecycle/NamedDeliveryRecords.h"
#include "sdk/facade/lifecycle/OVCallbackResult.h"

namespace orvane {

// The callback manager's counters over the callbacks it counted (statistics on, at least one
// delegate). A copy is an independent record.
struct OVCallbackStatistics {
  uint64_t totalCallbacks = 0;
  uint64_t successfulCallbacks = 0;  // results 0 and 1
  uint64_t failedCallbacks = 0;      // results 2 and 3
  double totalProcessTime = 0;       // seconds

  // totalProcessTime over successfulCallbacks; 0 without a successful callback.
  double averageProcessTime() const;
  // "<OVCallbackStatistics: total=…, success=…, failed=…, avgTime=….ms>"
  std::string description() const;
};

using OVCallbackLogItem = lifecycle::NamedLogItem<OVCallbackResult>;
using OVPendingCallback = lifecycle::PendingDelivery<OVCallbackResult>;

}  // namespace orvane
