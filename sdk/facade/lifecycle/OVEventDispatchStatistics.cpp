/*
 * Derives the average and the text from the counters at each call; the text's total is listeners,
 * so two successful dispatches to three listeners each show total=6, success=2.
 */
#include "sdk/facade/lifecycle/OVEventDispatchStatistics.h"

#include "sdk/facade/lifecycle/LifecycleSupport.h"

namespace orvane {

double OVEventDispatchStatistics::averageDispatchTime() const {
  return lifecycle::averageTime(totalDispatchTime, successfulDispatches);
}

std::string OVEventDispatchStatistics::description() const {
  return lifecycle::statisticsDescription("OVEventDispatchStatistics", totalListeners,
                                          successfulDispatches, failedDispatches,
                                          averageDispatchTime());
}

}  // namespace orvane
