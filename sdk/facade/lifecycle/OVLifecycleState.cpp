/*
 * Turns lifecycle states and events into names and decides which state may follow which. Both name
 * functions share one bounds-checked lookup into tables indexed by the enum values. The transition
 * check first settles the cases that are open to any target, then matches the target against a
 * list for the source state. Nothing here keeps mutable state.
 */
#include "sdk/facade/lifecycle/OVLifecycleState.h"

#include <array>
#include <initializer_list>

#include "platform/base/format.h"

namespace orvane {

namespace {

// A name's position is its enum value, so a new state needs its name at the matching index.
constexpr std::array<const char*, 9> kStateNames = {
    "Unknown",    "Launching", "Active",      "Inactive",   "Foreground",
    "Background", "Suspended", "Terminating", "Terminated",
};

constexpr std::array<const char*, 12> kEventNames = {
    "Unknown",
    "DidFinishLaunching",
    "DidBecomeActive",
    "WillResignActive",
    "DidEnterBackground",
    "WillEnterForeground",
    "WillTerminate",
    "DidReceiveMemoryWarning",
    "DidReceiveRemoteNotification",
    "DidReceiveLocalNotification",
    "OpenURL",
    "ContinueUserActivity",
};

// The range is tested while the value is still signed, so a negative one cannot wrap into a large
// index. With the state table, 2 gives "Active", while 9 and -1 give "Unknown(9)" and
// "Unknown(-1)".
template <size_t N>
std::string nameIn(const std::array<const char*, N>& names, int64_t value) {
  if (value >= 0 && value < static_cast<int64_t>(N)) return names[static_cast<size_t>(value)];
  return format("Unknown(%ld)", value);
}

bool isInTable(OVLifecycleState state) {
  return state >= OVLifecycleStateUnknown && state <= OVLifecycleStateTerminated;
}

bool oneOf(OVLifecycleState to, std::initializer_list<OVLifecycleState> allowed) {
  for (OVLifecycleState state : allowed) {
    if (state == to) return true;
  }
  return false;
}

}  // namespace

std::string OVLifecycleStateDescription(OVLifecycleState state) {
  return nameIn(kStateNames, state);
}

std::string OVLifecycleEventDescription(OVLifecycleEvent event) {
  return nameIn(kEventNames, event);
}

bool OVLifecycleIsValidStateTransition(OVLifecycleState from, OVLifecycleState to) {
  if (from == to) return true;
  // A target of Unknown or outside the table gets no such freedom: it appears in no list below, so
  // Active to Unknown is refused.
  if (from == OVLifecycleStateUnknown || !isInTable(from)) return true;
  switch (from) {
    case OVLifecycleStateLaunching:
      return oneOf(to,
                   {OVLifecycleStateActive, OVLifecycleStateInactive, OVLifecycleStateForeground});
    case OVLifecycleStateActive:
      return oneOf(to, {OVLifecycleStateInactive, OVLifecycleStateForeground,
                        OVLifecycleStateBackground, OVLifecycleStateTerminating});
    case OVLifecycleStateInactive:
      return oneOf(to, {OVLifecycleStateActive, OVLifecycleStateForeground,
                        OVLifecycleStateBackground, OVLifecycleStateTerminating});
    case OVLifecycleStateForeground:
      return oneOf(to, {OVLifecycleStateActive, OVLifecycleStateInactive,
                        OVLifecycleStateBackground, OVLifecycleStateTerminating});
    case OVLifecycleStateBackground:
      return oneOf(to, {OVLifecycleStateInactive, OVLifecycleStateForeground,
                        OVLifecycleStateSuspended, OVLifecycleStateTerminating});
    // Active is not reachable directly from here; the application has to pass through Foreground
    // or Background first.
    case OVLifecycleStateSuspended:
      return oneOf(
          to, {OVLifecycleStateForeground, OVLifecycleStateBackground, OVLifecycleStateTerminated});
    case OVLifecycleStateTerminating:
      return to == OVLifecycleStateTerminated;
    // Unknown and values outside the table returned earlier, so Terminated alone gets here, and
    // its repeat was already accepted.
    default:  // Terminated
      return false;
  }
}

}  // namespace orvane
