#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/facade/lifecycle/OVLifecycleState.h"

namespace orvane {

// Stateless helpers over the lifecycle vocabulary. Dates are seconds since 1970 (with fractions),
// as the lifecycle records keep them. Any thread, except the four that ask the application
// object, which belong on the main thread.
class OVLifecycleUtils {
 public:
  OVLifecycleUtils() = delete;

  // The application object's state.
  static bool isApplicationInForeground();  // active or inactive
  static bool isApplicationActive();
  static bool isApplicationInBackground();
  static OVLifecycleState currentLifecycleStateFromApplication();

  // The event that normally brings `to`; Unknown when the two are equal.
  static OVLifecycleEvent suggestedEventForTransitionFrom(
      OVLifecycleState from, OVLifecycleState to);  // suggestedEventForTransitionFrom:to:
  // The states the rule lets `state` go to, in ascending order.
  static std::vector<OVLifecycleState> possibleTransitionsFromState(OVLifecycleState state);
  // Whether every consecutive pair is allowed; an empty or one-state path is valid.
  static bool isValidTransitionPath(const std::vector<OVLifecycleState>& path);

  static std::string detailedDescriptionForState(
      OVLifecycleState state,
      bool includeTimestamp);  // detailedDescriptionForState:includeTimestamp:
  static std::string detailedDescriptionForEvent(
      OVLifecycleEvent event,
      bool includeTimestamp);  // detailedDescriptionForEvent:includeTimestamp:
  static std::string transitionLogFromState(
      OVLifecycleState from, OVLifecycleState to, OVLifecycleEvent event,
      double duration);  // transitionLogFromState:toState:withEvent:duration:

  // Seconds from `start` to `end` (now when none).
  static double stateDurationFrom(
      double start,
      std::optional<double> end = std::nullopt);  // stateDurationFrom:to:
  // "250ms", "1.50s", "2m 5s", "1h 2m".
  static std::string formatTimeInterval(double seconds);
  static bool isAbnormalDuration(double seconds,
                                 OVLifecycleState state);  // isAbnormalDuration:forState:
  static double defaultTimeoutForState(OVLifecycleState state);
  static double defaultTimeoutForEvent(OVLifecycleEvent event);

  static std::string lifecycleManagerVersion();
  // Now, "yyyy-MM-dd HH:mm:ss.SSS" in the device's zone.
  static std::string currentTimestampString();
};

}  // namespace orvane
