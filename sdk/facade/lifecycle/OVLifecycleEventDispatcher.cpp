/*
 * Delivers lifecycle events and state changes to the listeners in the shared registry and returns
 * one result for each dispatch. A dispatch first checks the pause switch, then takes a snapshot of
 * the listeners and passes it to delivery_ with two lambdas, one that calls a listener and one
 * that reports its error. delivery_ also holds the settings, statistics and log that the remaining
 * methods read. The async forms queue the synchronous ones, so both follow the same path.
 * Listeners are asked by selector name whether they have a method before it is called.
 */
#include "sdk/facade/lifecycle/OVLifecycleEventDispatcher.h"

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <typeinfo>
#include <utility>
#include <vector>

#include "sdk/facade/lifecycle/CallbackDelivery.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"
#include "sdk/facade/lifecycle/OVLifecycleStateManager.h"

namespace orvane {

namespace lifecycle {

// The compile-time settings with which the shared DeliveryOwner template becomes this dispatcher:
// its types, queue labels, log texts, report keys and the functions that fill in statistics and
// exports.
struct EventDispatchTraits {
  using Result = OVCallbackResult;
  using Statistics = OVEventDispatchStatistics;
  using LogItem = OVDispatchLogItem;
  using ErrorHandler = OVLifecycleEventDispatcher::ErrorHandler;

  static constexpr const char* kClassName = "OVLifecycleEventDispatcher";
  static constexpr const char* kWorkQueueLabel = "com.orvanesdk.event.dispatcher";
  static constexpr const char* kStatisticsQueueLabel = "com.orvanesdk.event.statistics";
  static constexpr const char* kErrorDomain = "OVLifecycleEventDispatcher";
  // A dispatch made while paused is refused with a failure instead of being kept for later, so the
  // queuing and processed texts below stay empty.
  static constexpr bool kQueuesWhilePaused = false;
  static constexpr uint64_t kMaxLogCount = 1000;
  static constexpr double kDefaultTimeout = 5.0;
  // A pointer to the member, so that generic code can reach the number of receivers under the name
  // this log item gives it.
  static constexpr auto kReceiverCount = &OVDispatchLogItem::listenerCount;

  // The placeholders are filled by position, so a changed text must keep their order and types.
  // listenerFailed() logs the error wording from a literal of its own, which a change here does
  // not reach.
  static constexpr DeliveryTexts kTexts{
      .paused = "Event dispatching paused",
      .resumed = "Event dispatching resumed",
      .cleared = "Cancelled all pending dispatches",
      .queuing = "",
      .processed = "",
      .error = "Dispatch error for event %@: %@",
      .invalidTimeout = "Invalid dispatch timeout: %f",
      .exportFailed = "Failed to export dispatch log as JSON: %@",
  };
  static constexpr ReportKeys kReportKeys{
      .total = "totalDispatches",
      .successful = "successfulDispatches",
      .failed = "failedDispatches",
      .average = "averageDispatchTime",
      .totalTime = "totalDispatchTime",
      .paused = "dispatchingPaused",
      .async = "asyncDispatchEnabled",
      .timeout = "dispatchTimeout",
  };

  static Result resultFor(Outcome outcome) { return callbackResultFor(outcome); }

  // Adds one finished dispatch to the running totals. totalListeners sums the receivers of each
  // dispatch and is not a number of distinct listeners: two dispatches to the same three listeners
  // add 6.
  static void count(Statistics& statistics, bool successful, double duration, uint64_t receivers) {
    statistics.totalListeners += receivers;
    statistics.totalDispatchTime += duration;
    // The conditional picks the counter itself, not a copy, so the increment lands in the
    // statistics. Exactly one of the two rises per call.
    ++(successful ? statistics.successfulDispatches : statistics.failedDispatches);
  }

  // The values stand in the same order as the first five report keys, so the two must change
  // together. The total is not stored but added up: 7 successes and 2 failures report 9.
  static std::array<Json, 5> reportValues(const Statistics& statistics) {
    return {statistics.successfulDispatches + statistics.failedDispatches,
            statistics.successfulDispatches, statistics.failedDispatches,
            statistics.averageDispatchTime(), statistics.totalDispatchTime};
  }

  // Event and state are exported both as readable text and as raw value. An item without an error
  // still has the "error" key, with a JSON null.
  static Json exportItem(const LogItem& item) {
    return Json{{"event", OVLifecycleEventDescription(item.event)},
                {"eventValue", item.event},
                {"state", OVLifecycleStateDescription(item.state)},
                {"stateValue", item.state},
                {"timestamp", item.timestamp},
                {"result", item.result},
                {"duration", item.duration},
                {"listenerCount", item.listenerCount},
                {"error", item.errorDescription ? Json(*item.errorDescription) : Json(nullptr)}};
  }
};

}  // namespace lifecycle

namespace {

using lifecycle::Answer;
using Listener = OVLifecycleEventListener;
using ListenerPointer = std::shared_ptr<OVLifecycleEventListener>;

// These strings are what listeners are asked about through respondsToSelector(), so a changed
// spelling here would make listeners that know the old one look as if they lacked the method.
constexpr const char* kStateChangeSelector = "onLifecycleStateChanged:currentState:triggerEvent:";
constexpr const char* kGenericEventSelector = "onLifecycleEvent:withState:userInfo:";

// The method each event calls: events 1–7 their own, every other value the generic one.
struct EventMethod {
  // Names the method that call invokes. The two belong together: call is made only after the
  // listener has confirmed this selector.
  const char* selector;
  // A plain function pointer, so the lambdas assigned to it cannot capture anything; whatever a
  // listener method needs has to come in as an argument.
  void (*call)(Listener& listener, OVLifecycleEvent event, OVLifecycleState state,
               const Json& userInfo);
};

EventMethod methodForEvent(OVLifecycleEvent event) {
  switch (event) {
    // The only one of the seven specific methods that receives the user info; the other six take
    // no arguments, so state and user info do not reach their listeners.
    case OVLifecycleEventDidFinishLaunching:
      return {"onApplicationDidFinishLaunching:",
              [](Listener& l, OVLifecycleEvent, OVLifecycleState, const Json& userInfo) {
                l.onApplicationDidFinishLaunching(userInfo);
              }};
    case OVLifecycleEventDidBecomeActive:
      return {"onApplicationDidBecomeActive",
              [](Listener& l, auto, auto, const Json&) { l.onApplicationDidBecomeActive(); }};
    case OVLifecycleEventWillResignActive:
      return {"onApplicationWillResignActive",
              [](Listener& l, auto, auto, const Json&) { l.onApplicationWillResignActive(); }};
    case OVLifecycleEventDidEnterBackground:
      return {"onApplicationDidEnterBackground",
              [](Listener& l, auto, auto, const Json&) { l.onApplicationDidEnterBackground(); }};
    case OVLifecycleEventWillEnterForeground:
      return {"onApplicationWillEnterForeground",
              [](Listener& l, auto, auto, const Json&) { l.onApplicationWillEnterForeground(); }};
    case OVLifecycleEventWillTerminate:
      return {"onApplicationWillTerminate",
              [](Listener& l, auto, auto, const Json&) { l.onApplicationWillTerminate(); }};
    case OVLifecycleEventDidReceiveMemoryWarning:
      return {"onApplicationDidReceiveMemoryWarning", [](Listener& l, auto, auto, const Json&) {
                l.onApplicationDidReceiveMemoryWarning();
              }};
    // There is no fallback from a specific event to this method: a listener that implements only
    // onLifecycleEvent() is not called for the seven events above.
    default:
      return {kGenericEventSelector,
              [](Listener& l, OVLifecycleEvent event, OVLifecycleState state,
                 const Json& userInfo) { l.onLifecycleEvent(event, state, userInfo); }};
  }
}

// The listener's class, for the log lines.
std::string className(const Listener& listener) {
  // For a polymorphic object, typeid on a reference gives the derived class and not the listener
  // interface.
  const char* mangled = typeid(listener).name();
  int status = 0;
  // With a null buffer the function allocates the result with malloc, so it must be released with
  // free(). On failure it returns null, the mangled name is used instead, and free() accepts the
  // null.
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

OVLifecycleDelegateRegistry& registry() { return OVLifecycleDelegateRegistry::sharedRegistry(); }

}  // namespace

// Generates the template's code for these traits in this source file. It has to come after the
// traits, which must be complete by then.
template class lifecycle::DeliveryOwner<lifecycle::EventDispatchTraits>;

OVLifecycleEventDispatcher::OVLifecycleEventDispatcher(Key) {}

// Settings.

bool OVLifecycleEventDispatcher::asyncDispatchEnabled() const {
  return delivery_->asyncEnabled.load();
}
void OVLifecycleEventDispatcher::setAsyncDispatchEnabled(bool enabled) {
  delivery_->asyncEnabled = enabled;
}
bool OVLifecycleEventDispatcher::dispatchingPaused() const { return delivery_->paused(); }
void OVLifecycleEventDispatcher::setDebugModeEnabled(bool enabled) {
  // The mode is switched before the message is logged, so the line is written under the new
  // setting.
  DeliveryOwner::setDebugModeEnabled(enabled);
  logDebug("Debug mode %@", enabled ? "enabled" : "disabled");
}
double OVLifecycleEventDispatcher::dispatchTimeout() const { return delivery_->timeout.load(); }
void OVLifecycleEventDispatcher::setDispatchTimeout(double seconds) {
  // Stored as given; an unsuitable value is noticed only when validateDispatcherState() is called.
  delivery_->timeout = seconds;
}
uint64_t OVLifecycleEventDispatcher::maxRetryCount() const { return maxRetryCount_.load(); }
void OVLifecycleEventDispatcher::setMaxRetryCount(uint64_t count) { maxRetryCount_ = count; }

// Dispatches.

OVCallbackResult OVLifecycleEventDispatcher::dispatchLifecycleEvent(OVLifecycleEvent event,
                                                                    const Json& userInfo) {
  // The current state is read once, before delivery, so all listeners of this dispatch get the
  // same state even if it changes meanwhile.
  return dispatchLifecycleEvent(event, OVLifecycleStateManager::sharedManager().getCurrentState(),
                                userInfo);
}

OVCallbackResult OVLifecycleEventDispatcher::dispatchLifecycleEvent(OVLifecycleEvent event,
                                                                    OVLifecycleState state) {
  return dispatchLifecycleEvent(event, state, Json());
}

OVCallbackResult OVLifecycleEventDispatcher::dispatchLifecycleEvent(OVLifecycleEvent event,
                                                                    OVLifecycleState state,
                                                                    const Json& userInfo) {
  // Checked before anything else, so a paused dispatch reaches no listener and hands no log item
  // to delivery_. The caller sees only the failure result.
  if (delivery_->paused()) {
    logDebug("Event dispatch paused, skipping event %@", OVLifecycleEventDescription(event));
    return OVCallbackResultFailure;
  }
  const platform::Clock::Duration start = platform::Clock::wallTime();
  OVDispatchLogItem item;
  item.event = event;
  item.state = state;
  item.timestamp = lifecycle::seconds(start);
  // The strong pointers in this snapshot keep the listeners alive until the dispatch returns. A
  // listener that is unregistered during delivery is still in it, and one that is added has to
  // wait for the next dispatch.
  const std::vector<ListenerPointer> listeners = registry().getAllLifecycleDelegates();
  const EventMethod method = methodForEvent(event);
  // Both lambdas refer to local variables and parameters, so they must not be kept or run after
  // this call has returned.
  return delivery_->deliver(
      std::optional<OVDispatchLogItem>(item), start, listeners,
      [&](Listener& listener) {
        // A listener without the event's method answers Missing, whereas a state change answers
        // Skipped in the same situation. Keep the two apart, since the answer is what deliver()
        // gets to work with.
        if (!listener.respondsToSelector(method.selector)) return Answer::Missing;
        method.call(listener, event, state, userInfo);
        return Answer::Handled;
      },
      [&](const Error& error, const ListenerPointer& listener) {
        listenerFailed(error, event, listener);
      });
}

void OVLifecycleEventDispatcher::dispatchLifecycleEventAsync(OVLifecycleEvent event,
                                                             OVLifecycleState state,
                                                             Completion completion) {
  dispatchLifecycleEventAsync(event, state, Json(), std::move(completion));
}

void OVLifecycleEventDispatcher::dispatchLifecycleEventAsync(OVLifecycleEvent event,
                                                             OVLifecycleState state,
                                                             const Json& userInfo,
                                                             Completion completion) {
  // Event, state and user info are copied because the caller's reference may be gone when the work
  // runs. The pause switch is also checked only then: a dispatch queued before a pause but run
  // during it returns a failure.
  runAsync(
      [event, state, userInfo](OVLifecycleEventDispatcher& self) {
        return self.dispatchLifecycleEvent(event, state, userInfo);
      },
      std::move(completion));
}

OVCallbackResult OVLifecycleEventDispatcher::dispatchStateChange(OVLifecycleState previousState,
                                                                 OVLifecycleState currentState,
                                                                 OVLifecycleEvent triggerEvent) {
  // The same refusal as for events, made before the listeners are fetched.
  if (delivery_->paused()) {
    logDebug("State change dispatch paused, skipping %@ -> %@",
             OVLifecycleStateDescription(previousState), OVLifecycleStateDescription(currentState));
    return OVCallbackResultFailure;
  }
  const platform::Clock::Duration start = platform::Clock::wallTime();
  const std::vector<ListenerPointer> listeners = registry().getAllLifecycleDelegates();
  // State changes pass an empty optional where event dispatches pass a log item.
  return delivery_->deliver(
      std::optional<OVDispatchLogItem>(), start, listeners,
      [&](Listener& listener) {
        // Implementing the state change method is optional, so a listener without it is passed
        // over with Skipped.
        if (!listener.respondsToSelector(kStateChangeSelector)) return Answer::Skipped;
        listener.onLifecycleStateChanged(previousState, currentState, triggerEvent);
        return Answer::Handled;
      },
      [&](const Error& error, const ListenerPointer& listener) {
        // A state change has no event of its own, so an error is reported under the event that
        // triggered it.
        listenerFailed(error, triggerEvent, listener);
      });
}

void OVLifecycleEventDispatcher::dispatchStateChangeAsync(OVLifecycleState previousState,
                                                          OVLifecycleState currentState,
                                                          OVLifecycleEvent triggerEvent,
                                                          Completion completion) {
  runAsync(
      [previousState, currentState, triggerEvent](OVLifecycleEventDispatcher& self) {
        return self.dispatchStateChange(previousState, currentState, triggerEvent);
      },
      std::move(completion));
}

// Shared path of the async methods: queues the dispatch, and returns the call to the completion as
// a separate step for delivery_ to run afterwards.
void OVLifecycleEventDispatcher::runAsync(
    std::function<OVCallbackResult(OVLifecycleEventDispatcher&)> dispatch, Completion completion) {
  // Queued work does not keep the dispatcher alive. weak_from_this() needs a dispatcher owned by a
  // shared pointer; without one the weak pointer is empty and the dispatch is dropped.
  std::weak_ptr<OVLifecycleEventDispatcher> weakSelf = weak_from_this();
  delivery_->runAsync([weakSelf, dispatch = std::move(dispatch),
                       completion = std::move(completion)]() -> Delivery::Finish {
    auto self = weakSelf.lock();
    // When the dispatcher is gone, nothing is dispatched and the completion is not called, so a
    // caller cannot count on it as a signal that always comes.
    if (!self) return {};
    const OVCallbackResult result = dispatch(*self);
    // Without a completion there is nobody to give the statistics to, so they are not copied.
    if (!completion) return {};
    // A copy taken on the statistics queue, which later dispatches do not change.
    return [completion, result, statistics = self->getDispatchStatistics()] {
      // Uses only captured copies, so it does not need the dispatcher to exist any more.
      completion(result, statistics);
    };
  });
}

// Called for a listener's error by both kinds of dispatch: writes the debug line, then passes the
// error on with the event and the listener it came from.
void OVLifecycleEventDispatcher::listenerFailed(const Error& error, OVLifecycleEvent event,
                                                const ListenerPointer& listener) const {
  logDebug("Dispatch error for event %@: %@", OVLifecycleEventDescription(event),
           error.localizedDescription());
  delivery_->postError(error, event, listener);
}

// Listeners.

void OVLifecycleEventDispatcher::addLifecycleEventListener(const ListenerPointer& listener) {
  // The check must come first, because className() below dereferences the pointer.
  if (!listener) {
    logDebug("Cannot add nil lifecycle event listener");
    return;
  }
  // Registers at the default priority, 500; a listener that needs another place in the order has
  // to be registered with the registry directly. The registration may still be queued when the
  // next line is logged.
  registry().registerLifecycleDelegate(listener);
  logDebug("Added lifecycle event listener: %@", className(*listener));
}

void OVLifecycleEventDispatcher::removeLifecycleEventListener(const ListenerPointer& listener) {
  if (!listener) {
    logDebug("Cannot remove nil lifecycle event listener");
    return;
  }
  // The message is logged even if the listener was not registered, so it does not prove that an
  // entry was removed.
  registry().unregisterLifecycleDelegate(listener);
  logDebug("Removed lifecycle event listener: %@", className(*listener));
}

uint64_t OVLifecycleEventDispatcher::getActiveListenerCount() const {
  // Includes listeners that were released but not yet cleared from the list, so a dispatch can
  // reach fewer than this number.
  return registry().getLifecycleDelegateCount();
}

uint64_t OVLifecycleEventDispatcher::getListenerCountWithPriority(int64_t priority) const {
  // Counts the delegates actually returned, so released listeners are left out here, and only an
  // exact match of the priority counts.
  return registry().getLifecycleDelegatesWithPriority(priority).size();
}

bool OVLifecycleEventDispatcher::hasListenersForEvent(OVLifecycleEvent event) const {
  // Asks for the same selector that a dispatch of the event would use and stops at the first
  // listener that has it. The answer holds for this snapshot only.
  for (const auto& listener : registry().getAllLifecycleDelegates()) {
    if (listenerSupportsEvent(listener, event)) return true;
  }
  return false;
}

bool OVLifecycleEventDispatcher::listenerSupportsEvent(const ListenerPointer& listener,
                                                       OVLifecycleEvent event) {
  // Null is answered with false. The answer concerns the one method chosen for the event, so a
  // listener that has only the generic method does not support, for example, the memory warning.
  return listener && listener->respondsToSelector(methodForEvent(event).selector);
}

bool OVLifecycleEventDispatcher::hasStateChangeListeners() const {
  for (const auto& listener : registry().getAllLifecycleDelegates()) {
    // No null check is needed, since the registry leaves released listeners out of the list it
    // returns.
    if (listener->respondsToSelector(kStateChangeSelector)) return true;
  }
  return false;
}

// Pause switch.

void OVLifecycleEventDispatcher::pauseDispatching() { delivery_->pause(); }
void OVLifecycleEventDispatcher::resumeDispatching() { delivery_->resume(); }
bool OVLifecycleEventDispatcher::isDispatchingPaused() const { return delivery_->isPaused(); }
void OVLifecycleEventDispatcher::cancelPendingDispatches() { delivery_->clearPending(); }

bool OVLifecycleEventDispatcher::waitForPendingDispatchesWithTimeout(double seconds) const {
  return delivery_->waitForPending(seconds);
}

// Errors, statistics and reports.

void OVLifecycleEventDispatcher::setDispatchErrorHandler(ErrorHandler handler) {
  delivery_->setErrorHandler(std::move(handler));
}

std::optional<OVEventDispatchStatistics> OVLifecycleEventDispatcher::getDispatchStatistics() const {
  return delivery_->statisticsCopy();
}

void OVLifecycleEventDispatcher::resetDispatchStatistics() { delivery_->resetStatistics(); }

Json OVLifecycleEventDispatcher::getPerformanceReport() const {
  // The listener count comes from the registry, so it is read here and handed over under its key.
  // Reading it waits for the registry's queue.
  return delivery_->performanceReport("activeListeners", getActiveListenerCount());
}

Json OVLifecycleEventDispatcher::getDebugInfo() const {
  // Adds the two values that live outside delivery_: the retry count kept by this class and the
  // listener count from the registry.
  return delivery_->debugInfo(
      Json{{"maxRetryCount", maxRetryCount()}, {"activeListeners", getActiveListenerCount()}});
}

// Checks the settings without changing them and stops at the first one that fails, so an invalid
// timeout hides an excessive retry count.
bool OVLifecycleEventDispatcher::validateDispatcherState() const {
  if (!delivery_->validateTimeout()) return false;
  // The limit itself is accepted: 10 passes, 11 fails.
  if (maxRetryCount() > 10) {
    logDebug("Excessive max retry count: %lu", maxRetryCount());
    return false;
  }
  return true;
}

std::optional<std::string> OVLifecycleEventDispatcher::exportDispatchLogWithLimit(
    uint64_t limit) const {
  return delivery_->exportLog(limit);
}

}  // namespace orvane
