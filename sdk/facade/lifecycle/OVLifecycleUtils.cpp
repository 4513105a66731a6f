#include "sdk/facade/lifecycle/OVLifecycleUtils.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/format.h"
#include "platform/system/Application.h"
#include "sdk/facade/lifecycle/LifecycleSupport.h"

namespace orvane {

namespace {

using platform::Application;
using platform::ApplicationState;

ApplicationState applicationState() { return Application::sharedApplication().applicationState(); }

const char* explanationForState(OVLifecycleState state) {
  switch (state) {
    case OVLifecycleStateLaunching:
      return "应用正在启动";
    case OVLifecycleStateActive:
      return "应用活跃状态（前台且接收事件）";
    case OVLifecycleStateInactive:
      return "应用非活跃状态（前台但不接收事件）";
    case OVLifecycleStateForeground:
      return "应用前台状态";
    case OVLifecycleStateBackground:
      return "应用后台状态";
    case OVLifecycleStateTerminating:
      return "应用正在终止";
    default:
      return "未知状态";
  }
}

const char* explanationForEvent(OVLifecycleEvent event) {
  switch (event) {
    case OVLifecycleEventDidFinishLaunching:
      return "应用启动完成";
    case OVLifecycleEventDidBecomeActive:
      return "应用变为活跃状态";
    case OVLifecycleEventWillResignActive:
      return "应用即将失去活跃状态";
    case OVLifecycleEventDidEnterBackground:
      return "应用进入后台";
    case OVLifecycleEventWillEnterForeground:
      return "应用即将进入前台";
    case OVLifecycleEventWillTerminate:
      return "应用即将终止";
    default:
      return "其他生命周期事件";
  }
}

std::string detailed(const std::string& name, const char* explanation, bool includeTimestamp) {
  if (includeTimestamp) {
    const std::string timestamp = OVLifecycleUtils::currentTimestampString();
    if (!timestamp.empty()) return format("[%@] %@ - %@", timestamp, name, explanation);
  }
  return format("%@ - %@", name, explanation);
}

// Whole units of a duration, truncated; a value no integer holds (not a number, or beyond the
// range) gives 0 or the range's edge rather than undefined behaviour.
int64_t whole(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.2e18;
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace

bool OVLifecycleUtils::isApplicationInForeground() {
  const ApplicationState state = applicationState();
  return state == ApplicationState::Active || state == ApplicationState::Inactive;
}

bool OVLifecycleUtils::isApplicationActive() {
  return applicationState() == ApplicationState::Active;
}

bool OVLifecycleUtils::isApplicationInBackground() {
  return applicationState() == ApplicationState::Background;
}

OVLifecycleState OVLifecycleUtils::currentLifecycleStateFromApplication() {
  switch (applicationState()) {
    case ApplicationState::Active:
      return OVLifecycleStateActive;
    case ApplicationState::Inactive:
      return OVLifecycleStateInactive;
    case ApplicationState::Background:
      return OVLifecycleStateBackground;
  }
  return OVLifecycleStateUnknown;
}

OVLifecycleEvent OVLifecycleUtils::suggestedEventForTransitionFrom(OVLifecycleState from,
                                                                   OVLifecycleState to) {
  if (from == to) return OVLifecycleEventUnknown;
  switch (to) {
    case OVLifecycleStateActive:
      return OVLifecycleEventDidBecomeActive;
    case OVLifecycleStateInactive:
      return OVLifecycleEventWillResignActive;
    case OVLifecycleStateForeground:
      return OVLifecycleEventWillEnterForeground;
    case OVLifecycleStateBackground:
      return OVLifecycleEventDidEnterBackground;
    case OVLifecycleStateTerminating:
      return OVLifecycleEventWillTerminate;
    default:
      return OVLifecycleEventUnknown;
  }
}

std::vector<OVLifecycleState> OVLifecycleUtils::possibleTransitionsFromState(
    OVLifecycleState state) {
  // Candidates run from Unknown to Terminating; Terminated, reached only by terminating, is never
  // offered.
  std::vector<OVLifecycleState> states;
  for (int64_t candidate = OVLifecycleStateUnknown; candidate <= OVLifecycleStateTerminating;
       ++candidate) {
    const auto to = static_cast<OVLifecycleState>(candidate);
    if (OVLifecycleIsValidStateTransition(state, to)) states.push_back(to);
  }
  return states;
}

bool OVLifecycleUtils::isValidTransitionPath(const std::vector<OVLifecycleState>& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (!OVLifecycleIsValidStateTransition(path[i - 1], path[i])) return false;
  }
  return true;
}

std::string OVLifecycleUtils::detailedDescriptionForState(OVLifecycleState state,
                                                          bool includeTimestamp) {
  return detailed(OVLifecycleStateDescription(state), explanationForState(state), includeTimestamp);
}

std::string OVLifecycleUtils::detailedDescriptionForEvent(OVLifecycleEvent event,
                                                          bool includeTimestamp) {
  return detailed(OVLifecycleEventDescription(event), explanationForEvent(event), includeTimestamp);
}

std::string OVLifecycleUtils::transitionLogFromState(OVLifecycleState from, OVLifecycleState to,
                                                     OVLifecycleEvent event, double duration) {
  return format("[%@] 状态转换: %@ -> %@ (事件: %@, 耗时: %@)", currentTimestampString(),
                OVLifecycleStateDescription(from), OVLifecycleStateDescription(to),
                OVLifecycleEventDescription(event), formatTimeInterval(duration));
}

double OVLifecycleUtils::stateDurationFrom(double start, std::optional<double> end) {
  return end.value_or(lifecycle::nowSeconds()) - start;
}

std::string OVLifecycleUtils::formatTimeInterval(double seconds) {
  if (seconds < 1) return format("%.0fms", seconds * 1000);
  if (seconds < 60) return format("%.2fs", seconds);
  const int64_t total = whole(seconds);
  if (seconds < 3600) return format("%ldm %lds", total / 60, total % 60);
  return format("%ldh %ldm", total / 3600, (total / 60) % 60);
}

bool OVLifecycleUtils::isAbnormalDuration(double seconds, OVLifecycleState state) {
  return seconds > defaultTimeoutForState(state);
}

double OVLifecycleUtils::defaultTimeoutForState(OVLifecycleState state) {
  return state == OVLifecycleStateBackground ? 600 : 30;
}

double OVLifecycleUtils::defaultTimeoutForEvent(OVLifecycleEvent event) {
  switch (event) {
    case OVLifecycleEventDidFinishLaunching:
      return 30;
    case OVLifecycleEventWillTerminate:
      return 10;
    default:
      return 5;
  }
}

std::string OVLifecycleUtils::lifecycleManagerVersion() { return "2.0.0"; }

std::string OVLifecycleUtils::currentTimestampString() {
  return platform::DateFormat::format(platform::Clock::nowMillis(), "yyyy-MM-dd HH:mm:ss.SSS");
}

}  // namespace orvane
