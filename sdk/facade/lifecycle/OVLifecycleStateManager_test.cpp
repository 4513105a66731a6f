/*
 * Drives the shared life cycle manager through its public interface, from the first change to the
 * JSON export. The fixture subscribes to the change notification before each test and collects
 * what arrives. State and history can be read as soon as a change returns, whereas listener blocks
 * and notifications arrive when env.runUntilIdle() runs the main queue, so a test must call it
 * before looking at them. The test clock is moved with env.advance() or set outright, which lets
 * timestamps and durations be compared as exact numbers. The tests count on a manager in its
 * starting situation, which the fixture does not itself bring about.
 */
#include "sdk/facade/lifecycle/OVLifecycleStateManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/ThreadContext.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using std::chrono::seconds;

// Expected timestamps are written as offsets from this, such as kStart + 7 after advances of 2 and
// 5 seconds.
constexpr double kStart = 1767225600.0;  // the test clock's 2026-01-01T00:00:00Z

// Turns a bare number into a state, so that tests can loop over tables keyed by number and can use
// values without an enumerator, such as 42 or -1.
OVLifecycleState S(int64_t value) { return static_cast<OVLifecycleState>(value); }

// Each delivery appends to both notifications and senders, so equal indices belong together. Some
// tests clear notifications alone, and from then on the two no longer line up.
class OVLifecycleStateManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        OVLifecycleStateDidChangeNotification, nullptr, [this](const platform::Notification& n) {
          notifications.push_back(n.userInfo);
          // Once false it stays false, so a single delivery off the main thread is remembered
          // until the end of the test.
          notifiedOnMain = notifiedOnMain && platform::dispatch::isMainThread();
          // Kept as a bare address for comparison with the manager; it is never dereferenced.
          senders.push_back(n.object);
        });
  }
  void TearDown() override {
    // The block captures this, so it has to be removed before the fixture goes away. Otherwise a
    // later change of the shared manager would write into destroyed vectors.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
  }

  OVLifecycleStateManager& manager() { return OVLifecycleStateManager::sharedManager(); }

  std::vector<OVLifecycleState> historyStates() {
    std::vector<OVLifecycleState> states;
    for (const auto& item : manager().getStateHistory(0)) states.push_back(item.state);
    return states;
  }

  platform::NotificationCenter::Observer observer;
  std::vector<Json> notifications;
  std::vector<const void*> senders;
  // Starts true and so says nothing when no notification came; check the number of notifications
  // first.
  bool notifiedOnMain = true;
};

TEST_F(OVLifecycleStateManagerTest, StartsUnknownAndUninitialised) {
  // Two separate reads of one value: getCurrentState() goes through the state queue,
  // currentState() loads the atomic.
  EXPECT_EQ(manager().getCurrentState(), OVLifecycleStateUnknown);
  EXPECT_EQ(manager().currentState(), OVLifecycleStateUnknown);
  EXPECT_EQ(manager().previousState(), OVLifecycleStateUnknown);
  EXPECT_FALSE(manager().isInitialized());
  EXPECT_EQ(manager().maxHistoryCount(), 100u);
  EXPECT_TRUE(manager().getStateHistory(0).empty());
}

TEST_F(OVLifecycleStateManagerTest, FirstChangeMayEnterAnyStateThenTheRuleApplies) {
  EXPECT_TRUE(manager().transitionToState(OVLifecycleStateBackground));
  EXPECT_TRUE(manager().isInitialized());
  EXPECT_EQ(manager().getCurrentState(), OVLifecycleStateBackground);
  EXPECT_EQ(manager().getStateHistory(0).front().triggerEvent, OVLifecycleEventDidEnterBackground);
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleStateManager] State transition: Unknown -> Background (event: "
      "DidEnterBackground)"));

  // Background leads to Inactive, Foreground, Suspended or Terminating, so Launching is refused.
  // The checks below cover what a refusal must leave alone: current state, previous state and
  // history.
  EXPECT_FALSE(manager().transitionToState(OVLifecycleStateLaunching));
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleStateManager] Invalid state transition from Background to Launching with "
      "event DidFinishLaunching"));
  EXPECT_EQ(manager().getCurrentState(), OVLifecycleStateBackground);
  EXPECT_EQ(manager().previousState(), OVLifecycleStateUnknown);
  EXPECT_EQ(manager().getStateHistory(0).size(), 1u);
  // Lets the main queue run, so that a notification posted for the refused change would be seen.
  // The single one counted belongs to the change to Background.
  env.runUntilIdle();
  EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(OVLifecycleStateManagerTest, ValidationBeforeAndAfterTheFirstChange) {
  // Before the first change every pair passes, whatever the rule says.
  EXPECT_TRUE(manager().isValidTransitionFromState(
      OVLifecycleStateTerminated, OVLifecycleStateLaunching, OVLifecycleEventUnknown));
  // Only serves to end the free phase. The pair Terminated to Launching passed just above and must
  // now fail, though the states given are arguments and not the manager's own.
  manager().transitionToState(OVLifecycleStateActive);
  EXPECT_FALSE(manager().isValidTransitionFromState(
      OVLifecycleStateTerminated, OVLifecycleStateLaunching, OVLifecycleEventDidFinishLaunching));
  // The same state, and Unknown as a starting point, always pass.
  EXPECT_TRUE(manager().isValidTransitionFromState(
      OVLifecycleStateTerminated, OVLifecycleStateTerminated, OVLifecycleEventUnknown));
  EXPECT_TRUE(manager().isValidTransitionFromState(
      OVLifecycleStateUnknown, OVLifecycleStateTerminated, OVLifecycleEventUnknown));
  // Allowed by the rule although the event is Unknown and does not fit the change, because the
  // event takes no part in the decision.
  EXPECT_TRUE(manager().isValidTransitionFromState(
      OVLifecycleStateActive, OVLifecycleStateBackground, OVLifecycleEventUnknown));

  // A forced Unknown makes the next change free again.
  manager().forceSetState(OVLifecycleStateUnknown, OVLifecycleEventUnknown);
  // The manager has already made its first change, so it is the Unknown starting point that opens
  // the way here.
  EXPECT_TRUE(manager().transitionToState(OVLifecycleStateTerminated));
}

TEST_F(OVLifecycleStateManagerTest, DefaultEventsOfTheTargets) {
  // From Unknown every target is allowed, so each change records its default event.
  const std::map<int64_t, OVLifecycleEvent> expected = {
      {1, OVLifecycleEventDidFinishLaunching},
      {2, OVLifecycleEventDidBecomeActive},
      {3, OVLifecycleEventWillResignActive},
      {4, OVLifecycleEventWillEnterForeground},
      {5, OVLifecycleEventDidEnterBackground},
      {6, OVLifecycleEventUnknown},
      {7, OVLifecycleEventWillTerminate},
      {8, OVLifecycleEventUnknown},
      {0, OVLifecycleEventUnknown},
      {9, OVLifecycleEventUnknown},
  };
  for (const auto& [state, event] : expected) {
    // Clears the way for each pass, since the state entered by the pass before may allow very
    // little; after Terminated, for example, nothing but Terminated would be accepted.
    manager().forceSetState(OVLifecycleStateUnknown, OVLifecycleEventUnknown);
    // Stops at the first refusal, because the next line would then read the item of the forced
    // change instead.
    ASSERT_TRUE(manager().transitionToState(S(state))) << state;
    // The forced change adds an item too, and no time passes between the two, so both carry the
    // same timestamp. A limit of 1 must still return the one recorded last.
    EXPECT_EQ(manager().getStateHistory(1).front().triggerEvent, event) << state;
  }
}

TEST_F(OVLifecycleStateManagerTest, TerminatedIsReachedOnlyFromItsTableStates) {
  // Only 6 (Suspended) and 7 (Terminating) reach Terminated through the table. 8 is Terminated
  // itself and passes because the states are equal.
  const std::map<int64_t, bool> fromState = {{1, false}, {2, false}, {3, false}, {4, false},
                                             {5, false}, {6, true},  {7, true},  {8, true}};
  for (const auto& [from, allowed] : fromState) {
    manager().reset();
    // A forced change counts as the first change. If it did not, the manager would still accept
    // anything after reset() and the refusals expected for 1 to 5 would not come.
    manager().forceSetState(S(from), OVLifecycleEventUnknown);
    EXPECT_EQ(manager().transitionToState(OVLifecycleStateTerminated), allowed) << from;
  }
}

TEST_F(OVLifecycleStateManagerTest, SameStateChangeIsPerformedInFull) {
  manager().transitionToState(OVLifecycleStateActive);
  env.runUntilIdle();
  // Drops the notification of the first change, so that the one counted later can only come from
  // the second.
  notifications.clear();
  // Equal states are not skipped: the change adds a history item, posts a notification and makes
  // Active the previous state as well.
  EXPECT_TRUE(manager().transitionToState(OVLifecycleStateActive));
  EXPECT_EQ(manager().getStateHistory(0).size(), 2u);
  env.runUntilIdle();
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0]["previousState"], 2);
  EXPECT_EQ(notifications[0]["currentState"], 2);
  EXPECT_EQ(manager().previousState(), OVLifecycleStateActive);
}

TEST_F(OVLifecycleStateManagerTest, HistoryKeepsTheNewestHundred) {
  manager().transitionToState(OVLifecycleStateLaunching);  // the item that goes
  // With Launching this makes 101 changes, one more than the history holds, so exactly the
  // Launching item is dropped. Pass 0 enters Active, which becomes the oldest item, and pass 99
  // enters Inactive, the newest. The rule allows both directions between the two, so no pass is
  // refused.
  for (int i = 0; i < 100; ++i) {
    manager().transitionToState(i % 2 == 0 ? OVLifecycleStateActive : OVLifecycleStateInactive);
  }
  const auto history = manager().getStateHistory(0);
  ASSERT_EQ(history.size(), 100u);
  EXPECT_EQ(history.back().state, OVLifecycleStateActive);     // the oldest kept
  EXPECT_EQ(history.front().state, OVLifecycleStateInactive);  // the newest
  for (const auto& item : history) EXPECT_NE(item.state, OVLifecycleStateLaunching);
}

TEST_F(OVLifecycleStateManagerTest, DurationsAreSetWhenTheNextChangeComes) {
  // Launching starts at 0, Active at 2 and Inactive at 7, and the history is read at 10. An item
  // receives its duration when the state is left, which gives Launching 2 and Active 5.
  manager().transitionToState(OVLifecycleStateLaunching);
  env.advance(seconds(2));
  manager().transitionToState(OVLifecycleStateActive);
  env.advance(seconds(5));
  manager().transitionToState(OVLifecycleStateInactive);
  env.advance(seconds(3));

  const auto history = manager().getStateHistory(0);  // newest first
  ASSERT_EQ(history.size(), 3u);
  // Inactive has been running for 3 seconds, but its item stays at 0 until the next change. The
  // running time is found in currentStateDuration() instead.
  EXPECT_DOUBLE_EQ(history[0].duration, 0);
  EXPECT_DOUBLE_EQ(history[1].duration, 5);
  EXPECT_DOUBLE_EQ(history[2].duration, 2);
  EXPECT_DOUBLE_EQ(history[2].timestamp, kStart);
  EXPECT_DOUBLE_EQ(history[0].timestamp, kStart + 7);
  EXPECT_DOUBLE_EQ(manager().currentStateDuration(), 3);

  // The running stay counts once, on top of the recorded ones.
  manager().transitionToState(OVLifecycleStateActive);
  env.advance(seconds(4));
  // Active was recorded with 5 seconds and has now been running for 4, which makes 9. Inactive was
  // left at 10 after starting at 7, so its 3 seconds are now recorded.
  EXPECT_DOUBLE_EQ(manager().getTotalTimeInState(OVLifecycleStateActive), 9);
  EXPECT_DOUBLE_EQ(manager().getTotalTimeInState(OVLifecycleStateInactive), 3);
  EXPECT_DOUBLE_EQ(manager().getTotalTimeInState(OVLifecycleStateBackground), 0);
}

TEST_F(OVLifecycleStateManagerTest, HistoryQueriesByLimitAndPair) {
  // Unknown on both sides matches every recorded change, and a change is a pair of neighbouring
  // items. Neither an empty history nor a single item holds such a pair, so both give 0; an
  // unsigned count minus one would wrap on the empty one.
  EXPECT_EQ(manager().getTransitionCount(OVLifecycleStateUnknown, OVLifecycleStateUnknown), 0u);
  manager().transitionToState(OVLifecycleStateLaunching);
  EXPECT_EQ(manager().getTransitionCount(OVLifecycleStateUnknown, OVLifecycleStateUnknown), 0u);
  for (auto state : {OVLifecycleStateActive, OVLifecycleStateInactive, OVLifecycleStateActive,
                     OVLifecycleStateInactive, OVLifecycleStateBackground}) {
    // Gives each item its own timestamp, so that newest first is unambiguous in the checks below.
    env.advance(seconds(1));
    manager().transitionToState(state);
  }
  // Six items: 0 asks for all, 6 equals the count and 7 exceeds it. All three return the whole
  // history.
  EXPECT_EQ(manager().getStateHistory(0).size(), 6u);
  EXPECT_EQ(manager().getStateHistory(6).size(), 6u);
  EXPECT_EQ(manager().getStateHistory(7).size(), 6u);
  const auto three = manager().getStateHistory(3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].state, OVLifecycleStateBackground);
  EXPECT_EQ(three[1].state, OVLifecycleStateInactive);
  EXPECT_EQ(three[2].state, OVLifecycleStateActive);

  // Six items form five pairs. The entry into Launching is not among them, as no item stands
  // before it.
  EXPECT_EQ(manager().getTransitionCount(OVLifecycleStateUnknown, OVLifecycleStateUnknown), 5u);
  EXPECT_EQ(manager().getTransitionCount(OVLifecycleStateActive, OVLifecycleStateInactive), 2u);
  EXPECT_EQ(manager().getTransitionCount(OVLifecycleStateUnknown, OVLifecycleStateInactive), 2u);
  // Inactive was left twice, once for Active and once for Background; the wildcard adds both up.
  EXPECT_EQ(manager().getTransitionCount(OVLifecycleStateInactive, OVLifecycleStateUnknown), 2u);
  EXPECT_EQ(manager().getTransitionCount(OVLifecycleStateBackground, OVLifecycleStateActive), 0u);

  manager().clearStateHistory();
  EXPECT_TRUE(manager().getStateHistory(0).empty());
}

TEST_F(OVLifecycleStateManagerTest, StateQueries) {
  struct Case {
    OVLifecycleState state;
    bool active, foreground, background, suspended, terminated;
  };
  // Foreground answers false to every question, because isForeground() means Active or Inactive.
  // Suspended likewise does not count as background.
  const std::vector<Case> cases = {
      {OVLifecycleStateActive, true, true, false, false, false},
      {OVLifecycleStateInactive, false, true, false, false, false},
      {OVLifecycleStateForeground, false, false, false, false, false},
      {OVLifecycleStateBackground, false, false, true, false, false},
      {OVLifecycleStateSuspended, false, false, false, true, false},
      {OVLifecycleStateTerminated, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    // Forced, so that the cases can stand in any order without having to follow the transition
    // rule.
    manager().forceSetState(c.state, OVLifecycleEventUnknown);
    EXPECT_EQ(manager().isActive(), c.active) << c.state;
    EXPECT_EQ(manager().isForeground(), c.foreground) << c.state;
    EXPECT_EQ(manager().isBackground(), c.background) << c.state;
    EXPECT_EQ(manager().isSuspended(), c.suspended) << c.state;
    EXPECT_EQ(manager().isTerminated(), c.terminated) << c.state;
  }
}

TEST_F(OVLifecycleStateManagerTest, ListenersAndTheNotificationRunOnTheMainQueueInOrder) {
  std::vector<std::string> heard;
  bool onMain = true;
  // The block refers to locals of this body, so the main queue has to be run while they are still
  // alive.
  manager().addStateChangeListener("a", [&](OVLifecycleState previous, OVLifecycleState current,
                                            OVLifecycleEvent event, double date) {
    heard.push_back(std::to_string(previous) + "->" + std::to_string(current) + " by " +
                    std::to_string(event) + " at " + std::to_string(date - kStart));
    onMain = onMain && platform::dispatch::isMainThread();
  });
  manager().transitionToState(OVLifecycleStateLaunching);
  // The change has already returned at this point; the delivery is merely queued on the main
  // queue.
  EXPECT_TRUE(heard.empty());  // nothing inline
  EXPECT_TRUE(notifications.empty());
  env.advance(seconds(1));
  manager().transitionToState(OVLifecycleStateActive);
  env.runUntilIdle();
  // The date handed over is that of the change, not of the delivery. The first entry therefore
  // reads 0 although the clock had moved on by a second before runUntilIdle(). std::to_string()
  // prints doubles with six decimals.
  EXPECT_EQ(heard, (std::vector<std::string>{"0->1 by 1 at 0.000000", "1->2 by 2 at 1.000000"}));
  EXPECT_TRUE(onMain);

  ASSERT_EQ(notifications.size(), 2u);
  EXPECT_TRUE(notifiedOnMain);
  EXPECT_EQ(notifications[1],
            (Json{{"previousState", 1}, {"currentState", 2}, {"timestamp", kStart + 1}}));
  // Compares addresses: the object of the notification must be the manager itself.
  EXPECT_EQ(senders[0], &manager());
}

TEST_F(OVLifecycleStateManagerTest, ListenersAreReplacedRemovedAndNoneIsIgnored) {
  std::vector<std::string> heard;
  auto listener = [&](const std::string& name) {
    // The name is copied into the block, since the parameter refers to a temporary string that is
    // gone when the block runs. The vector is captured by reference to collect the calls.
    return [&heard, name](OVLifecycleState, OVLifecycleState, OVLifecycleEvent, double) {
      heard.push_back(name);
    };
  };
  manager().addStateChangeListener("a", listener("first a"));
  manager().addStateChangeListener("a", listener("second a"));
  manager().addStateChangeListener("b", listener("b"));
  manager().addStateChangeListener(std::nullopt, listener("no identifier"));
  // An empty std::function throws when called, so a missing block must not be stored.
  manager().addStateChangeListener("c", nullptr);
  // Five calls leave two listeners: the second block for "a" replaced the first, and the calls
  // without an identifier or a block added nothing.
  EXPECT_EQ(manager().getDebugInfo()["listenerCount"], 2);
  manager().transitionToState(OVLifecycleStateActive);
  env.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"second a", "b"}));

  heard.clear();
  manager().removeStateChangeListener("a");
  // No identifier removes nothing, so "b" must still be called below.
  manager().removeStateChangeListener(std::nullopt);
  manager().transitionToState(OVLifecycleStateInactive);
  env.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"b"}));

  heard.clear();
  manager().removeAllStateChangeListeners();
  manager().transitionToState(OVLifecycleStateActive);
  env.runUntilIdle();
  EXPECT_TRUE(heard.empty());
}

TEST_F(OVLifecycleStateManagerTest, ListenersMayCallTheManager) {
  std::vector<OVLifecycleState> seen;
  manager().addStateChangeListener("reader", [&](auto, OVLifecycleState current, auto, double) {
    // A queued read from inside a listener. It would wait for itself if listeners ran on the state
    // queue, and this test would hang.
    seen.push_back(manager().getCurrentState());
    // The condition ends the chain. Changes to the same state are performed in full, so without it
    // each call would bring about another and the main queue would never run empty.
    if (current == OVLifecycleStateLaunching) manager().transitionToState(OVLifecycleStateActive);
  });
  manager().transitionToState(OVLifecycleStateLaunching);
  env.runUntilIdle();
  EXPECT_EQ(seen,
            (std::vector<OVLifecycleState>{OVLifecycleStateLaunching, OVLifecycleStateActive}));
}

TEST_F(OVLifecycleStateManagerTest, ResetBringsBackTheStartQuietly) {
  int calls = 0;
  manager().addStateChangeListener("a", [&](auto, auto, auto, double) { ++calls; });
  manager().transitionToState(OVLifecycleStateBackground);
  // Delivers what the change to Background queued, so that anything seen after the clearing can
  // only come from reset().
  env.runUntilIdle();
  notifications.clear();
  calls = 0;
  // Makes a leftover duration visible: if the time of the last change were kept,
  // currentStateDuration() would give 4 instead of 0.
  env.advance(seconds(4));

  manager().reset();
  env.runUntilIdle();
  EXPECT_EQ(manager().getCurrentState(), OVLifecycleStateUnknown);
  EXPECT_EQ(manager().previousState(), OVLifecycleStateUnknown);
  EXPECT_FALSE(manager().isInitialized());
  EXPECT_TRUE(manager().getStateHistory(0).empty());
  EXPECT_DOUBLE_EQ(manager().currentStateDuration(), 0);
  EXPECT_TRUE(notifications.empty());
  EXPECT_EQ(calls, 0);

  // Listeners are gone and the rule is off again.
  EXPECT_TRUE(manager().transitionToState(OVLifecycleStateLaunching));
  // The change to Launching would raise calls if the block had survived the reset.
  env.runUntilIdle();
  EXPECT_EQ(calls, 0);
}

TEST_F(OVLifecycleStateManagerTest, DebugSnapshot) {
  manager().addStateChangeListener("a", [](auto, auto, auto, double) {});
  manager().transitionToState(OVLifecycleStateLaunching);
  env.advance(seconds(1));
  manager().transitionToState(OVLifecycleStateActive);
  env.advance(seconds(2));
  // The whole object is compared, so a key added to getDebugInfo() must be added here too. States
  // appear by name, and the duration of 2 is counted from the change at kStart + 1.
  EXPECT_EQ(manager().getDebugInfo(), (Json{{"currentState", "Active"},
                                            {"previousState", "Launching"},
                                            {"lastStateChangeTime", kStart + 1},
                                            {"currentStateDuration", 2.0},
                                            {"isInitialized", true},
                                            {"historyCount", 2},
                                            {"maxHistoryCount", 100},
                                            {"listenerCount", 1}}));
}

TEST_F(OVLifecycleStateManagerTest, ConsistencyCheckReportsEveryFault) {
  manager().transitionToState(OVLifecycleStateActive);
  EXPECT_TRUE(manager().validateInternalConsistency());

  // Only a forced change can bring in 42 here, as the rule refuses it from Active.
  manager().forceSetState(S(42), OVLifecycleEventUnknown);
  EXPECT_FALSE(manager().validateInternalConsistency());
  EXPECT_TRUE(env.log().contains("[OVLifecycleStateManager] Invalid current state: 42"));
  // Moves 42 from current to previous, so that the second check is the one that fails.
  manager().forceSetState(OVLifecycleStateActive, OVLifecycleEventUnknown);
  EXPECT_FALSE(manager().validateInternalConsistency());
  EXPECT_TRUE(env.log().contains("[OVLifecycleStateManager] Invalid previous state: 42"));
  manager().forceSetState(S(-1), OVLifecycleEventUnknown);
  // The first forced change makes -1 the current state, the second makes it the previous one too.
  // Both faults must then be reported by one call, not just the first found.
  manager().forceSetState(S(-1), OVLifecycleEventUnknown);
  env.log().clear();
  EXPECT_FALSE(manager().validateInternalConsistency());
  EXPECT_TRUE(env.log().contains("[OVLifecycleStateManager] Invalid current state: -1"));
  EXPECT_TRUE(env.log().contains("[OVLifecycleStateManager] Invalid previous state: -1"));

  // A clock that goes back leaves timestamps out of order; each bad index is reported.
  manager().reset();
  manager().transitionToState(OVLifecycleStateLaunching);
  // Ten minutes before the test clock's start, so item 1 is older than item 0. Item 2 shares the
  // time of item 1, and equal times are in order. Item 3 is set back again, which leaves 1 and 3
  // as the faulty indices.
  env.scheduler().setWallTime(std::chrono::seconds(1767225000));
  manager().transitionToState(OVLifecycleStateActive);
  manager().transitionToState(OVLifecycleStateInactive);
  env.scheduler().setWallTime(std::chrono::seconds(1767224000));
  manager().transitionToState(OVLifecycleStateActive);
  // Clears earlier messages, so that the check for the absence of index 2 covers this call alone.
  env.log().clear();
  EXPECT_FALSE(manager().validateInternalConsistency());
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleStateManager] History timestamps out of order at index 1"));
  EXPECT_FALSE(
      env.log().contains("[OVLifecycleStateManager] History timestamps out of order at index 2"));
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleStateManager] History timestamps out of order at index 3"));
  // Newest first goes by timestamp, not by position.
  EXPECT_EQ(manager().getStateHistory(0).front().state, OVLifecycleStateLaunching);
}

TEST_F(OVLifecycleStateManagerTest, ExportListsTheHistoryOldestFirst) {
  // An empty history still exports, with an empty array under "history" and not a missing value.
  const Json empty = Json::parse(manager().exportStateHistoryAsJSON().value());
  EXPECT_EQ(empty["historyCount"], 0);
  EXPECT_EQ(empty["history"], Json::array());
  EXPECT_EQ(empty["currentState"], "Unknown");
  EXPECT_EQ(empty["currentStateValue"], 0);

  manager().transitionToState(OVLifecycleStateLaunching);
  env.advance(seconds(2));
  // The event is given explicitly, so OpenURL must be exported and not DidBecomeActive, the
  // default for Active.
  manager().transitionToState(OVLifecycleStateActive, OVLifecycleEventOpenURL);
  // This second shows up in exportTime, which becomes kStart + 3, but not in the last item, whose
  // duration stays 0 while the state is running.
  env.advance(seconds(1));
  const std::string text = manager().exportStateHistoryAsJSON().value();
  EXPECT_NE(text.find("\n  \"history\": ["), std::string::npos);  // pretty-printed
  const Json exported = Json::parse(text);
  EXPECT_TRUE(sameJson(exported, (Json{{"exportTime", kStart + 3},
                                       {"currentState", "Active"},
                                       {"currentStateValue", 2},
                                       {"historyCount", 2},
                                       {"history",
                                        {{{"state", "Launching"},
                                          {"stateValue", 1},
                                          {"triggerEvent", "DidFinishLaunching"},
                                          {"triggerEventValue", 1},
                                          {"timestamp", kStart},
                                          {"duration", 2.0}},
                                         {{"state", "Active"},
                                          {"stateValue", 2},
                                          {"triggerEvent", "OpenURL"},
                                          {"triggerEventValue", 10},
                                          {"timestamp", kStart + 2},
                                          {"duration", 0.0}}}}})))
      << text;
}

TEST_F(OVLifecycleStateManagerTest, HistoryItemDescription) {
  // The half second is cut off the timestamp, giving 00:01:01, while the duration is rounded to
  // two decimals, from 2.346 to 2.35. The time is printed in UTC.
  const OVLifecycleStateHistoryItem item{OVLifecycleStateBackground,
                                         OVLifecycleEventDidEnterBackground, kStart + 61.5, 2.346};
  EXPECT_EQ(item.description(),
            "<OVLifecycleStateHistoryItem: state=Background, event=DidEnterBackground, "
            "timestamp=2026-01-01 00:01:01 +0000, duration=2.35s>");
}

}  // namespace
}  // namespace orvane
