#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// Where the application stands in its life cycle. Values outside the table are representable
// (callers and stored histories may carry them) and print as "Unknown(<n>)".
enum OVLifecycleState : int64_t {
  OVLifecycleStateUnknown = 0,
  OVLifecycleStateLaunching = 1,
  OVLifecycleStateActive = 2,
  OVLifecycleStateInactive = 3,
  OVLifecycleStateForeground = 4,
  OVLifecycleStateBackground = 5,
  OVLifecycleStateSuspended = 6,
  OVLifecycleStateTerminating = 7,
  OVLifecycleStateTerminated = 8,
};

// What happened to the application.
enum OVLifecycleEvent : int64_t {
  OVLifecycleEventUnknown = 0,
  OVLifecycleEventDidFinishLaunching = 1,
  OVLifecycleEventDidBecomeActive = 2,
  OVLifecycleEventWillResignActive = 3,
  OVLifecycleEventDidEnterBackground = 4,
  OVLifecycleEventWillEnterForeground = 5,
  OVLifecycleEventWillTerminate = 6,
  OVLifecycleEventDidReceiveMemoryWarning = 7,
  OVLifecycleEventDidReceiveRemoteNotification = 8,
  OVLifecycleEventDidReceiveLocalNotification = 9,
  OVLifecycleEventOpenURL = 10,
  OVLifecycleEventContinueUserActivity = 11,
};

// "Active", "Launching", …; "Unknown(<n>)" outside the table.
std::string OVLifecycleStateDescription(OVLifecycleState state);
// "DidBecomeActive", "OpenURL", …; "Unknown(<n>)" outside the table.
std::string OVLifecycleEventDescription(OVLifecycleEvent event);

// Whether `to` may follow `from`. The same state may always follow itself; Unknown and values
// outside the table may go anywhere. Pure, any thread.
bool OVLifecycleIsValidStateTransition(OVLifecycleState from, OVLifecycleState to);

}  // namespace orvane
