#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "sdk/facade/lifecycle/OVLifecycleState.h"
#include "sdk/facade/lifecycle/OVLifecycleStateHistoryItem.h"

namespace orvane {

// Posted on the main queue after every performed change, with the manager as the object and
// "previousState", "currentState" (numbers) and "timestamp" (seconds since 1970).
inline constexpr char OVLifecycleStateDidChangeNotification[] =
    "OVLifecycleStateDidChangeNotification";

// The SDK's idea of where the application stands in its life cycle: the current and previous
// state, each change accepted or refused by the transition rule, a bounded history, listener
// blocks and the change notification on the main queue.
//
// Three serial queues own its data: the state queue the state, the history queue the history,
// the listener queue the listeners. A change only queues work on the others and never waits for
// them; operations that use two queues enter them one after the other. Callers may come from any
// thread, never from inside one of these queues; listeners (on the main queue) may call anything.
//
// currentState(), previousState() and isInitialized() read without a queue, so they are atomics;
// getCurrentState() is the queued read.
class OVLifecycleStateManager : public std::enable_shared_from_this<OVLifecycleStateManager>,
                                public platform::SharedInstance<OVLifecycleStateManager> {
 public:
  // previous state, new state, event, date of the change (seconds since 1970)
  using StateChangeListener =
      std::function<void(OVLifecycleState, OVLifecycleState, OVLifecycleEvent, double)>;

  static constexpr uint64_t kMaxHistoryCount = 100;

  explicit OVLifecycleStateManager(Key);
  static OVLifecycleStateManager& sharedManager() { return ref(); }

  bool isInitialized() const { return isInitialized_.load(); }
  OVLifecycleState currentState() const { return currentState_.load(); }
  OVLifecycleState previousState() const { return previousState_.load(); }
  uint64_t maxHistoryCount() const { return kMaxHistoryCount; }

  OVLifecycleState getCurrentState() const;
  // Seconds since the last change.
  double currentStateDuration() const;
  bool isActive() const;
  bool isForeground() const;  // Active or Inactive (not Foreground)
  bool isBackground() const;
  bool isSuspended() const;
  bool isTerminated() const;

  // Whether the change was made; a refused change is logged and changes nothing.
  bool transitionToState(OVLifecycleState state,
                         OVLifecycleEvent event);  // transitionToState:withEvent:
  // With the target's default event.
  bool transitionToState(OVLifecycleState state);
  // The change without validation.
  void forceSetState(OVLifecycleState state, OVLifecycleEvent event);  // forceSetState:withEvent:
  // Allowed when `to` equals `from`, when `from` is Unknown or before the first change; else by
  // the transition rule. The event takes no part.
  bool isValidTransitionFromState(
      OVLifecycleState from, OVLifecycleState to,
      OVLifecycleEvent event) const;  // isValidTransitionFromState:toState:withEvent:

  // Back to the starting situation: Unknown, no history, no listeners. Calls and posts nothing.
  void reset();

  // Newest first: the newest `limit` items, or all for 0 or a limit not below the count.
  std::vector<OVLifecycleStateHistoryItem> getStateHistory(uint64_t limit) const;
  // Seconds spent in `state` over the retained history, the running stay included.
  double getTotalTimeInState(OVLifecycleState state) const;
  // Recorded changes from `from` to `to`; Unknown (0) on either side matches any state.
  uint64_t getTransitionCount(OVLifecycleState from,
                              OVLifecycleState to) const;  // getTransitionCount:toState:
  void clearStateHistory();

  // Replaces an earlier block of the identifier; none for either argument is ignored.
  void addStateChangeListener(const std::optional<std::string>& identifier,
                              StateChangeListener block);  // addStateChangeListener:block:
  void removeStateChangeListener(const std::optional<std::string>& identifier);
  void removeAllStateChangeListeners();

  Json getDebugInfo() const;
  // Logs every failed check; true when none failed.
  bool validateInternalConsistency() const;
  // Pretty-printed JSON of the history, oldest first; none when it cannot be written.
  std::optional<std::string> exportStateHistoryAsJSON() const;

 private:
  void performStateTransition(OVLifecycleState state,
                              OVLifecycleEvent event);  // performStateTransition:withEvent:
  // `previousDuration`: the time spent in the state left, for the newest item.
  void addStateToHistoryLocked(OVLifecycleState state, OVLifecycleEvent event, double timestamp,
                               double previousDuration);
  void notifyStateChangeListenersLocked(OVLifecycleState previous, OVLifecycleState current,
                                        OVLifecycleEvent event, double timestamp);
  void postStateChangeNotification(OVLifecycleState previous, OVLifecycleState current,
                                   double timestamp);

  platform::dispatch::Queue stateQueue_;
  platform::dispatch::Queue historyQueue_;
  platform::dispatch::Queue listenerQueue_;

  // State queue (the three atomics are written there too).
  std::atomic<bool> isInitialized_{false};
  std::atomic<OVLifecycleState> currentState_{OVLifecycleStateUnknown};
  std::atomic<OVLifecycleState> previousState_{OVLifecycleStateUnknown};
  platform::Clock::Duration lastStateChangeTime_;  // wall time
  // History queue, oldest first.
  std::deque<OVLifecycleStateHistoryItem> stateHistory_;
  // Listener queue.
  std::map<std::string, StateChangeListener> stateChangeListeners_;
};

}  // namespace orvane
