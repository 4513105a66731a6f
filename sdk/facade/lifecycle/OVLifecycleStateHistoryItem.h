#pragma once

#include <string>

#include "sdk/facade/lifecycle/OVLifecycleState.h"

namespace orvane {

// One recorded change of the lifecycle state machine.
struct OVLifecycleStateHistoryItem {
  OVLifecycleState state = OVLifecycleStateUnknown;  // the state entered
  OVLifecycleEvent triggerEvent = OVLifecycleEventUnknown;
  double timestamp = 0;  // when the state was entered, seconds since 1970
  // Seconds spent in the state: 0 while the item is the newest, set when the next change comes.
  double duration = 0;

  // "<OVLifecycleStateHistoryItem: state=Active, event=DidBecomeActive,
  // timestamp=2026-01-01 00:00:00 +0000, duration=0.00s>"
  std::string description() const;
};

}  // namespace orvane
