/*
 * Holds the application's current lifecycle state, checks and applies changes to it, and reports
 * each applied change. Three serial queues divide the data: one for the state and its start time,
 * one for the history and one for the listeners. A change is made synchronously on the state
 * queue, which then hands the history entry, the listener calls and the notification to other
 * queues without waiting. Listener blocks and the notification run on the main queue. Readers wait
 * on the queue that owns the data they need, so a result built from several queues is not a single
 * snapshot.
 */
#include "sdk/facade/lifecycle/OVLifecycleStateManager.h"

#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "sdk/facade/lifecycle/LifecycleSupport.h"
#include "sdk/facade/lifecycle/OVLifecycleUtils.h"

namespace orvane {

namespace {

using platform::dispatch::Queue;

constexpr char kClassName[] = "OVLifecycleStateManager";

void log(const std::string& text) {
  lifecycle::writeSystemLog(kClassName, "[OVLifecycleStateManager] " + text);
}

using platform::Clock;

double now() { return lifecycle::nowSeconds(); }
double since(Clock::Duration wallTime) { return lifecycle::seconds(Clock::wallTime() - wallTime); }

bool isInTable(OVLifecycleState state) {
  return state >= OVLifecycleStateUnknown && state <= OVLifecycleStateTerminated;
}

// The event a change to `state` carries when the caller names none. Like the suggested event,
// except that Launching comes with DidFinishLaunching.
OVLifecycleEvent defaultEventForState(OVLifecycleState state) {
  if (state == OVLifecycleStateLaunching) return OVLifecycleEventDidFinishLaunching;
  return OVLifecycleUtils::suggestedEventForTransitionFrom(OVLifecycleStateUnknown, state);
}

}  // namespace

// The start time is set here so that a duration asked for before the first change counts from
// construction.
OVLifecycleStateManager::OVLifecycleStateManager(Key)
    : stateQueue_(Queue::serial("com.orvanesdk.state.manager")),
      historyQueue_(Queue::serial("com.orvanesdk.state.history")),
      listenerQueue_(Queue::serial("com.orvanesdk.state.listener")),
      lastStateChangeTime_(Clock::wallTime()) {}

OVLifecycleState OVLifecycleStateManager::getCurrentState() const {
  OVLifecycleState state = OVLifecycleStateUnknown;
  stateQueue_.sync([&] { state = currentState_.load(); });
  return state;
}

// The start time is read on the state queue so that it cannot be caught halfway through a change.
double OVLifecycleStateManager::currentStateDuration() const {
  double duration = 0;
  stateQueue_.sync([&] { duration = since(lastStateChangeTime_); });
  return duration;
}

bool OVLifecycleStateManager::isActive() const {
  return getCurrentState() == OVLifecycleStateActive;
}

bool OVLifecycleStateManager::isForeground() const {
  const OVLifecycleState state = getCurrentState();
  return state == OVLifecycleStateActive || state == OVLifecycleStateInactive;
}

bool OVLifecycleStateManager::isBackground() const {
  return getCurrentState() == OVLifecycleStateBackground;
}

bool OVLifecycleStateManager::isSuspended() const {
  return getCurrentState() == OVLifecycleStateSuspended;
}

bool OVLifecycleStateManager::isTerminated() const {
  return getCurrentState() == OVLifecycleStateTerminated;
}

// The check and the change share one block on the state queue, so no other change can slip in
// between them. A refused change is logged, returns false and leaves state, history and listeners
// untouched. Moving to the state already held is accepted and handled as a full change: it
// restarts the duration and adds a history item.
bool OVLifecycleStateManager::transitionToState(OVLifecycleState state, OVLifecycleEvent event) {
  bool changed = false;
  stateQueue_.sync([&] {
    const OVLifecycleState current = currentState_.load();
    if (!isValidTransitionFromState(current, state, event)) {
      log(format("Invalid state transition from %@ to %@ with event %@",
                 OVLifecycleStateDescription(current), OVLifecycleStateDescription(state),
                 OVLifecycleEventDescription(event)));
      return;
    }
    performStateTransition(state, event);
    changed = true;
  });
  return changed;
}

bool OVLifecycleStateManager::transitionToState(OVLifecycleState state) {
  return transitionToState(state, defaultEventForState(state));
}

// Skips the transition rules but otherwise takes the same path, so history, listeners and the
// notification still follow. It can also store a value outside the table, which
// validateInternalConsistency() then reports.
void OVLifecycleStateManager::forceSetState(OVLifecycleState state, OVLifecycleEvent event) {
  stateQueue_.sync([&] { performStateTransition(state, event); });
}

// The event has no say in the answer. Until the first change after construction or reset(), any
// target passes; from then on the shared transition table decides.
bool OVLifecycleStateManager::isValidTransitionFromState(OVLifecycleState from, OVLifecycleState to,
                                                         OVLifecycleEvent /*event*/) const {
  if (to == from || from == OVLifecycleStateUnknown || !isInitialized_.load()) return true;
  return OVLifecycleIsValidStateTransition(from, to);
}

// Callers must already be on the state queue. Because the follow-up work is queued from there,
// history items and listener rounds keep the order of the changes.
void OVLifecycleStateManager::performStateTransition(OVLifecycleState state,
                                                     OVLifecycleEvent event) {
  ORVANE_ASSERT_ON_QUEUE(stateQueue_);
  const OVLifecycleState previous = currentState_.load();
  // One clock reading serves both the new timestamp and the old state's duration, so the end of
  // one history item matches the start of the next.
  const Clock::Duration wallTime = Clock::wallTime();
  const double timestamp = lifecycle::seconds(wallTime);
  // Has to be computed before lastStateChangeTime_ is overwritten below, or the duration would be
  // zero.
  const double previousDuration = lifecycle::seconds(wallTime - lastStateChangeTime_);
  previousState_ = previous;
  currentState_ = state;
  lastStateChangeTime_ = wallTime;
  isInitialized_ = true;

  // The queued blocks hold only a weak reference, so pending work does not keep the manager alive;
  // if it is gone by then, the block does nothing.
  std::weak_ptr<OVLifecycleStateManager> weakSelf = weak_from_this();
  historyQueue_.async([weakSelf, state, event, timestamp, previousDuration] {
    if (auto self = weakSelf.lock())
      self->addStateToHistoryLocked(state, event, timestamp, previousDuration);
  });
  listenerQueue_.async([weakSelf, previous, state, event, timestamp] {
    if (auto self = weakSelf.lock())
      self->notifyStateChangeListenersLocked(previous, state, event, timestamp);
  });
  // This goes straight to the main queue while listener calls pass through the listener queue
  // first, so neither is guaranteed to arrive before the other.
  platform::dispatch::mainQueue().async([weakSelf, previous, state, timestamp] {
    if (auto self = weakSelf.lock()) self->postStateChangeNotification(previous, state, timestamp);
  });
  log(format("State transition: %@ -> %@ (event: %@)", OVLifecycleStateDescription(previous),
             OVLifecycleStateDescription(state), OVLifecycleEventDescription(event)));
}

void OVLifecycleStateManager::addStateToHistoryLocked(OVLifecycleState state,
                                                      OVLifecycleEvent event, double timestamp,
                                                      double previousDuration) {
  ORVANE_ASSERT_ON_QUEUE(historyQueue_);
  // The time spent in a state is known only when it ends, so it is written into the item before
  // the new one. If Active began at 100.0 and Background comes at 130.5, the Active item gets 30.5
  // and the Background item starts at 0. After a clear there is no earlier item and the duration
  // is dropped.
  if (!stateHistory_.empty()) stateHistory_.back().duration = previousDuration;
  stateHistory_.push_back({state, event, timestamp, 0});
  while (stateHistory_.size() > kMaxHistoryCount) stateHistory_.pop_front();
}

// Each block is copied into its own main queue task, so listeners run outside the listener queue
// and may add or remove listeners themselves. A listener removed after this point still receives
// the change already queued for it.
void OVLifecycleStateManager::notifyStateChangeListenersLocked(OVLifecycleState previous,
                                                               OVLifecycleState current,
                                                               OVLifecycleEvent event,
                                                               double timestamp) {
  ORVANE_ASSERT_ON_QUEUE(listenerQueue_);
  for (const auto& entry : stateChangeListeners_) {
    platform::dispatch::mainQueue().async(
        [block = entry.second, previous, current, event, timestamp] {
          block(previous, current, event, timestamp);
        });
  }
}

void OVLifecycleStateManager::postStateChangeNotification(OVLifecycleState previous,
                                                          OVLifecycleState current,
                                                          double timestamp) {
  ORVANE_ASSERT_MAIN_THREAD();
  platform::NotificationCenter::defaultCenter().post(
      OVLifecycleStateDidChangeNotification, this,
      Json{{"previousState", previous}, {"currentState", current}, {"timestamp", timestamp}});
}

// The state goes back first, then history and listeners are cleared synchronously. Items queued by
// earlier changes sit ahead of the clear on the serial history queue, so they are wiped too. No
// listener is told and no notification is posted for the reset itself.
void OVLifecycleStateManager::reset() {
  stateQueue_.sync([&] {
    currentState_ = OVLifecycleStateUnknown;
    previousState_ = OVLifecycleStateUnknown;
    lastStateChangeTime_ = Clock::wallTime();
    isInitialized_ = false;
  });
  historyQueue_.sync([&] { stateHistory_.clear(); });
  listenerQueue_.sync([&] { stateChangeListeners_.clear(); });
}

std::vector<OVLifecycleStateHistoryItem> OVLifecycleStateManager::getStateHistory(
    uint64_t limit) const {
  std::vector<OVLifecycleStateHistoryItem> items;
  historyQueue_.sync([&] { items = lifecycle::newestFirst(stateHistory_, limit); });
  return items;
}

// Adds up the finished stays still in the history, so time from items dropped at the size limit or
// by a clear is missing.
double OVLifecycleStateManager::getTotalTimeInState(OVLifecycleState state) const {
  const OVLifecycleState current = getCurrentState();
  double total = 0;
  historyQueue_.sync([&] {
    for (const auto& item : stateHistory_) {
      if (item.state == state) total += item.duration;
    }
  });
  // The newest item still carries a duration of 0, so the running stay is added from the live
  // clock.
  if (current == state) total += currentStateDuration();
  return total;
}

// Counts neighbouring pairs in the stored history, with Unknown standing for any state on either
// side. For Launching, Active, Inactive, Active, asking from Unknown to Active gives 2. The first
// item has no predecessor and so counts only as a source.
uint64_t OVLifecycleStateManager::getTransitionCount(OVLifecycleState from,
                                                     OVLifecycleState to) const {
  const auto matches = [](OVLifecycleState wanted, OVLifecycleState state) {
    return wanted == OVLifecycleStateUnknown || wanted == state;
  };
  uint64_t count = 0;
  historyQueue_.sync([&] {
    for (size_t i = 1; i < stateHistory_.size(); ++i) {
      if (matches(from, stateHistory_[i - 1].state) && matches(to, stateHistory_[i].state)) {
        ++count;
      }
    }
  });
  return count;
}

// Returns before the history is empty, but a later read from the same thread queues behind the
// clear and sees its effect. The current state and its running duration stay as they are.
void OVLifecycleStateManager::clearStateHistory() {
  std::weak_ptr<OVLifecycleStateManager> weakSelf = weak_from_this();
  historyQueue_.async([weakSelf] {
    if (auto self = weakSelf.lock()) self->stateHistory_.clear();
  });
}

// A missing identifier or an empty block is ignored, and a repeated identifier replaces the
// earlier block. Registration is asynchronous, yet a listener added before a change on the same
// thread is still told of it, because both go through the listener queue in order.
void OVLifecycleStateManager::addStateChangeListener(const std::optional<std::string>& identifier,
                                                     StateChangeListener block) {
  if (!identifier || !block) return;
  std::weak_ptr<OVLifecycleStateManager> weakSelf = weak_from_this();
  listenerQueue_.async([weakSelf, identifier = *identifier, block = std::move(block)] {
    if (auto self = weakSelf.lock()) self->stateChangeListeners_[identifier] = block;
  });
}

void OVLifecycleStateManager::removeStateChangeListener(
    const std::optional<std::string>& identifier) {
  if (!identifier) return;
  std::weak_ptr<OVLifecycleStateManager> weakSelf = weak_from_this();
  listenerQueue_.async([weakSelf, identifier = *identifier] {
    if (auto self = weakSelf.lock()) self->stateChangeListeners_.erase(identifier);
  });
}

void OVLifecycleStateManager::removeAllStateChangeListeners() {
  std::weak_ptr<OVLifecycleStateManager> weakSelf = weak_from_this();
  listenerQueue_.async([weakSelf] {
    if (auto self = weakSelf.lock()) self->stateChangeListeners_.clear();
  });
}

// The queues are visited one after another, never nested, so a change in between can make the
// counts newer than the state fields.
Json OVLifecycleStateManager::getDebugInfo() const {
  Json info = Json::object();
  stateQueue_.sync([&] {
    info["currentState"] = OVLifecycleStateDescription(currentState_.load());
    info["previousState"] = OVLifecycleStateDescription(previousState_.load());
    info["lastStateChangeTime"] = lifecycle::seconds(lastStateChangeTime_);
    info["currentStateDuration"] = since(lastStateChangeTime_);
    info["isInitialized"] = isInitialized_.load();
  });
  historyQueue_.sync([&] { info["historyCount"] = stateHistory_.size(); });
  info["maxHistoryCount"] = kMaxHistoryCount;
  listenerQueue_.sync([&] { info["listenerCount"] = stateChangeListeners_.size(); });
  return info;
}

// Goes on after a failure so that every problem found is logged. Equal neighbouring timestamps
// pass; only a step backwards counts as out of order.
bool OVLifecycleStateManager::validateInternalConsistency() const {
  bool valid = true;
  stateQueue_.sync([&] {
    if (!isInTable(currentState_.load())) {
      log(format("Invalid current state: %ld", currentState_.load()));
      valid = false;
    }
    if (!isInTable(previousState_.load())) {
      log(format("Invalid previous state: %ld", previousState_.load()));
      valid = false;
    }
  });
  historyQueue_.sync([&] {
    for (size_t i = 1; i < stateHistory_.size(); ++i) {
      if (stateHistory_[i].timestamp < stateHistory_[i - 1].timestamp) {
        log(format("History timestamps out of order at index %lu", i));
        valid = false;
      }
    }
  });
  return valid;
}

// Items are written in stored order, oldest first. States and events appear both as text and as
// number, so a reader need not parse the names. When serialising fails, the error is logged and
// the result is empty.
std::optional<std::string> OVLifecycleStateManager::exportStateHistoryAsJSON() const {
  const OVLifecycleState current = getCurrentState();
  Json history = Json::array();
  historyQueue_.sync([&] {
    for (const auto& item : stateHistory_) {
      history.push_back({{"state", OVLifecycleStateDescription(item.state)},
                         {"stateValue", item.state},
                         {"triggerEvent", OVLifecycleEventDescription(item.triggerEvent)},
                         {"triggerEventValue", item.triggerEvent},
                         {"timestamp", item.timestamp},
                         {"duration", item.duration}});
    }
  });
  // The entries are built from left to right, so historyCount reads the size before the array is
  // moved into the last one.
  const Json root{{"exportTime", now()},
                  {"currentState", OVLifecycleStateDescription(current)},
                  {"currentStateValue", current},
                  {"historyCount", history.size()},
                  {"history", std::move(history)}};
  std::string error;
  auto text = lifecycle::prettyJSON(root, error);
  if (!text) log(format("Failed to export state history as JSON: %@", error));
  return text;
}

}  // namespace orvane
