/*
 * Derives the average and the text from the counters at each call: 3 seconds in all over 2
 * successes averages 1.5, even when failures took part of that time.
 */
#include "sdk/facade/lifecycle/OVCallbackStatistics.h"

#include "sdk/facade/lifecycle/LifecycleSupport.h"

namespace orvane {

double OVCallbackStatistics::averageProcessTime() const {
  return lifecycle::averageTime(totalProcessTime, successfulCallbacks);
}

std::string OVCallbackStatistics::description() const {
  return lifecycle::statisticsDescription("OVCallbackStatistics", totalCallbacks,
                                          successfulCallbacks, failedCallbacks,
                                          averageProcessTime());
}

}  // namespace orvane
