/*
 * Works out the average and the one-line text from the counters on each call, through shared
 * lifecycle helpers, so neither can go stale after another forward is counted.
 */
#include "sdk/facade/lifecycle/OVFacebookForwardStatistics.h"

#include "sdk/facade/lifecycle/LifecycleSupport.h"

namespace orvane {

double OVFacebookForwardStatistics::averageForwardTime() const {
  return lifecycle::averageTime(totalForwardTime, successfulForwards);
}

std::string OVFacebookForwardStatistics::description() const {
  return lifecycle::statisticsDescription("OVFacebookForwardStatistics", totalForwards,
                                          successfulForwards, failedForwards, averageForwardTime());
}

}  // namespace orvane
