#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/facade/lifecycle/DeliveryOwner.h"
#include "sdk/facade/lifecycle/OVCallbackResult.h"
#include "sdk/facade/lifecycle/OVEventDispatchStatistics.h"
#include "sdk/facade/lifecycle/OVLifecycleEventListener.h"
#include "sdk/facade/lifecycle/OVLifecycleState.h"

namespace orvane {

namespace lifecycle {
struct EventDispatchTraits;
}  // namespace lifecycle

// Fans application life-cycle events and state changes out to the registry's lifecycle
// delegates. Synchronous dispatches call the listeners one after another on the caller's thread;
// asynchronous ones run on the concurrent queue "com.orvanesdk.event.dispatcher", counted by a
// group, with their completions on the main queue. Statistics and the log live on the serial
// queue "com.orvanesdk.event.statistics". While paused every dispatch is refused (result 2) and
// nothing is queued or replayed. Log lines are written in debug mode only (logDebug).
class OVLifecycleEventDispatcher : public std::enable_shared_from_this<OVLifecycleEventDispatcher>,
                                   public platform::SharedInstance<OVLifecycleEventDispatcher>,
                                   public lifecycle::DeliveryOwner<lifecycle::EventDispatchTraits> {
 public:
  // The result and, while statistics are on, a copy of them taken after the dispatch.
  using Completion =
      std::function<void(OVCallbackResult, const std::optional<OVEventDispatchStatistics>&)>;
  using ErrorHandler = std::function<void(const Error&, OVLifecycleEvent,
                                          const std::shared_ptr<OVLifecycleEventListener>&)>;

  explicit OVLifecycleEventDispatcher(Key);
  static OVLifecycleEventDispatcher& sharedDispatcher() { return ref(); }

  // Settings; any thread.
  bool asyncDispatchEnabled() const;
  void setAsyncDispatchEnabled(bool enabled);
  bool dispatchingPaused() const;          // the unqueued read
  void setDebugModeEnabled(bool enabled);  // logs "Debug mode enabled" when turned on
  double dispatchTimeout() const;          // a setting only: nothing waits or times out
  void setDispatchTimeout(double seconds);
  uint64_t maxRetryCount() const;  // a setting only: nothing is retried
  void setMaxRetryCount(uint64_t count);

  // The event with the state machine's current state.
  OVCallbackResult dispatchLifecycleEvent(
      OVLifecycleEvent event,
      const Json& userInfo);  // dispatchLifecycleEvent:userInfo:
  OVCallbackResult dispatchLifecycleEvent(
      OVLifecycleEvent event, OVLifecycleState state);  // dispatchLifecycleEvent:withState:
  OVCallbackResult dispatchLifecycleEvent(
      OVLifecycleEvent event, OVLifecycleState state,
      const Json& userInfo);  // dispatchLifecycleEvent:withState:userInfo:
  void dispatchLifecycleEventAsync(
      OVLifecycleEvent event, OVLifecycleState state,
      Completion completion);  // dispatchLifecycleEventAsync:withState:completion:
  void dispatchLifecycleEventAsync(
      OVLifecycleEvent event, OVLifecycleState state, const Json& userInfo,
      Completion completion);  // dispatchLifecycleEventAsync:withState:userInfo:completion:
  // Listeners without the state-change method take no part.
  OVCallbackResult dispatchStateChange(
      OVLifecycleState previousState, OVLifecycleState currentState,
      OVLifecycleEvent triggerEvent);  // dispatchStateChange:currentState:triggerEvent:
  void dispatchStateChangeAsync(
      OVLifecycleState previousState, OVLifecycleState currentState, OVLifecycleEvent triggerEvent,
      Completion completion);  // dispatchStateChangeAsync:currentState:triggerEvent:completion:

  // Through the registry, at the default priority.
  void addLifecycleEventListener(const std::shared_ptr<OVLifecycleEventListener>& listener);
  void removeLifecycleEventListener(const std::shared_ptr<OVLifecycleEventListener>& listener);
  uint64_t getActiveListenerCount() const;
  uint64_t getListenerCountWithPriority(int64_t priority) const;
  bool hasListenersForEvent(OVLifecycleEvent event) const;
  static bool listenerSupportsEvent(const std::shared_ptr<OVLifecycleEventListener>& listener,
                                    OVLifecycleEvent event);  // listenerSupportsEvent:event:
  bool hasStateChangeListeners() const;

  void pauseDispatching();
  void resumeDispatching();
  bool isDispatchingPaused() const;
  void cancelPendingDispatches();
  // Whether every asynchronous dispatch finished within `seconds`.
  bool waitForPendingDispatchesWithTimeout(double seconds) const;

  // Called on the main queue for every listener that throws.
  void setDispatchErrorHandler(ErrorHandler handler);
  // A copy; none while statistics are off.
  std::optional<OVEventDispatchStatistics> getDispatchStatistics() const;
  void resetDispatchStatistics();
  Json getPerformanceReport() const;
  Json getDebugInfo() const;
  bool validateDispatcherState() const;
  // The newest `limit` log items (all for 0), oldest first, as pretty JSON.
  std::optional<std::string> exportDispatchLogWithLimit(uint64_t limit) const;

 private:
  void runAsync(std::function<OVCallbackResult(OVLifecycleEventDispatcher&)> dispatch,
                Completion completion);
  void listenerFailed(const Error& error, OVLifecycleEvent event,
                      const std::shared_ptr<OVLifecycleEventListener>& listener) const;

  using Delivery = lifecycle::Delivery<lifecycle::EventDispatchTraits>;

  std::atomic<uint64_t> maxRetryCount_{3};
};

}  // namespace orvane
