/*
 * Drives the shared dispatcher with recording listeners and checks what they were called with,
 * which result came back, and what the statistics, the log and the reports say afterwards.
 * Listeners normally join through the fixture, which registers them with the shared registry, and
 * a dispatch then reads that registry. Dispatcher, registry and state machine are shared
 * instances, so settings made in a test stay in force for the rest of it, and the tests assume
 * they start from the defaults. Work on the queues moves on only when a test drains them or waits
 * for pending dispatches, so the order of draining and checking matters. Time is simulated:
 * durations come from moving the wall clock, not from sleeping.
 */
#include "sdk/facade/lifecycle/OVLifecycleEventDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"
#include "sdk/facade/lifecycle/OVLifecycleStateManager.h"
#include "testing/TestEnvironment.h"
#include "testing/support/LifecycleTestSupport.h"

namespace orvane {
namespace {

using test::RecordingListener;
using Listeners = std::vector<std::shared_ptr<RecordingListener>>;

// The wall clock reading, in seconds, that the export test expects before a listener moves the
// clock. It has to agree with the test environment's starting time.
constexpr double kStart = 1767225600.0;
// These strings select what a RecordingListener implements or throws from, so they must match the
// method names it knows. The colons belong to the name.
constexpr const char* kActive = "onApplicationDidBecomeActive";
constexpr const char* kGeneric = "onLifecycleEvent:withState:userInfo:";
constexpr const char* kStateChange = "onLifecycleStateChanged:currentState:triggerEvent:";

// Turns a plain integer into an event, so that tests can loop over values and also pass some
// without a named event, such as -1 and 42.
OVLifecycleEvent E(int64_t value) { return static_cast<OVLifecycleEvent>(value); }

// Gives each test the shared dispatcher and a way to register listeners that live as long as the
// fixture.
class OVLifecycleEventDispatcherTest : public test::OrvaneTest {
 protected:
  OVLifecycleEventDispatcher& dispatcher() {
    return OVLifecycleEventDispatcher::sharedDispatcher();
  }

  // Registers at the default priority, 500. Listeners of equal priority are called in the order
  // they were added, which the throwing test relies on when it compares the reported errors by
  // index.
  std::shared_ptr<RecordingListener> listen(std::initializer_list<std::string> implemented) {
    auto listener = std::make_shared<RecordingListener>(implemented);
    dispatcher().addLifecycleEventListener(listener);
    listeners.push_back(listener);
    return listener;
  }

  // Moves the wall clock on while a listener runs, so a dispatch takes that long.
  void takes(RecordingListener& listener, std::chrono::milliseconds duration) {
    // The hook runs inside the dispatch, between its start and end readings of the clock. Each
    // call adds the duration to the current time, so two calls at 2000 ms move the clock by 4 s in
    // total.
    listener.setDuringCall([this, duration](const std::string&) {
      env.scheduler().setWallTime(platform::Clock::wallTime() + duration);
    });
  }

  // Log items are written on the statistics queue, so the queues are drained before reading. This
  // also runs waiting completions and error reports. A missing export makes value() throw and
  // fails the test.
  Json exported(uint64_t limit) {
    env.runUntilIdle();
    return Json::parse(dispatcher().exportDispatchLogWithLimit(limit).value());
  }

  // Holds a strong reference to every listener added, so no test depends on whether the registry
  // keeps its delegates alive.
  Listeners listeners;
};

TEST_F(OVLifecycleEventDispatcherTest, WithoutListenersEveryDispatchFindsNobody) {
  dispatcher().setStatisticsEnabled(true);
  dispatcher().setDebugModeEnabled(true);
  EXPECT_EQ(
      dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive),
      OVCallbackResultNoListeners);
  // This overload takes no state; the dispatcher asks the state machine for it. It still writes a
  // log item like the overload above.
  EXPECT_EQ(dispatcher().dispatchLifecycleEvent(OVLifecycleEventOpenURL, Json{{"url", "x:"}}),
            OVCallbackResultNoListeners);
  EXPECT_EQ(dispatcher().dispatchStateChange(OVLifecycleStateActive, OVLifecycleStateInactive,
                                             OVLifecycleEventWillResignActive),
            OVCallbackResultNoListeners);
  const Json log = exported(0);
  ASSERT_EQ(log["logCount"], 2);  // a state change writes no item
  // 3 is the number of OVCallbackResultNoListeners; the log stores results as plain numbers.
  EXPECT_EQ(log["logs"][0]["result"], 3);
  EXPECT_EQ(log["logs"][0]["listenerCount"], 0);
  const auto statistics = dispatcher().getDispatchStatistics();
  ASSERT_TRUE(statistics);
  // A dispatch that finds nobody is neither a success nor a failure. Both counters are unsigned,
  // so a sum of 0 proves that each is 0 after three dispatches with statistics on.
  EXPECT_EQ(statistics->successfulDispatches + statistics->failedDispatches, 0u);
  EXPECT_EQ(statistics->totalListeners, 0u);
}

// Events 1 to 7 each have a method of their own, while the other values go to the generic method
// together with state and user info. Among the seven, only the launch method receives the user
// info.
TEST_F(OVLifecycleEventDispatcherTest, EachEventCallsItsMethod) {
  auto listener =
      listen({"onApplicationDidFinishLaunching:", kActive, "onApplicationWillResignActive",
              "onApplicationDidEnterBackground", "onApplicationWillEnterForeground",
              "onApplicationWillTerminate", "onApplicationDidReceiveMemoryWarning", kGeneric});
  const Json info{{"k", 1}};
  // The map iterates by key, so -1 is dispatched first whatever the order written here. State 5 in
  // the texts is OVLifecycleStateBackground, passed in the loop below.
  const std::map<int64_t, std::string> expected = {
      {1, "launched {\"k\":1}"},
      {2, "active"},
      {3, "resign"},
      {4, "background"},
      {5, "foreground"},
      {6, "terminate"},
      {7, "memory"},
      {0, "event 0 state 5 {\"k\":1}"},
      {8, "event 8 state 5 {\"k\":1}"},
      {9, "event 9 state 5 {\"k\":1}"},
      {10, "event 10 state 5 {\"k\":1}"},
      {11, "event 11 state 5 {\"k\":1}"},
      {12, "event 12 state 5 {\"k\":1}"},
      {-1, "event -1 state 5 {\"k\":1}"},
  };
  for (const auto& [event, call] : expected) {
    EXPECT_EQ(dispatcher().dispatchLifecycleEvent(E(event), OVLifecycleStateBackground, info),
              OVCallbackResultSuccess)
        << event;
    // The listener collects calls across the whole loop, so only the newest entry belongs to this
    // event.
    EXPECT_EQ(listener->calls().back(), call) << event;
  }
  EXPECT_TRUE(listener->allOnMainThread());  // the caller's thread
}

// The generic method is no fallback for events 1 to 7. A listener that has only that method does
// not handle them, and the result is a failure rather than "no listeners" because somebody is
// registered.
TEST_F(OVLifecycleEventDispatcherTest, AListenerWithoutTheEventsMethodFailsIt) {
  auto generic = listen({kGeneric});
  for (int64_t event = 1; event <= 7; ++event) {
    EXPECT_EQ(dispatcher().dispatchLifecycleEvent(E(event), OVLifecycleStateActive),
              OVCallbackResultFailure)
        << event;
  }
  EXPECT_EQ(generic->callCount(), 0u);
  EXPECT_EQ(dispatcher().dispatchLifecycleEvent(OVLifecycleEventOpenURL, OVLifecycleStateActive),
            OVCallbackResultSuccess);
  // Just one call is recorded after eight dispatches. This overload was given no user info, and
  // the listener sees that as null.
  EXPECT_EQ(generic->calls(), (std::vector<std::string>{"event 10 state 2 <null>"}));
}

// The result depends on how many of the registered listeners handled the event: all gives success,
// some partial failure, none failure. An empty registry is a separate result, tested above.
TEST_F(OVLifecycleEventDispatcherTest, ResultsForAllSomeAndNoListenersHandling) {
  struct Case {
    std::vector<bool> implements;
    OVCallbackResult result;
  };
  const std::vector<Case> cases = {
      {{true, true}, OVCallbackResultSuccess},
      {{true, false}, OVCallbackResultPartialFailure},
      {{false, false}, OVCallbackResultFailure},
  };
  for (const auto& c : cases) {
    // The registry outlives each case. Without this, the last case would see six listeners, three
    // of them handling the event, and return a partial failure instead of a failure.
    OVLifecycleDelegateRegistry::sharedRegistry().removeAllLifecycleDelegates();
    listeners.clear();
    for (bool implements : c.implements) {
      if (implements) {
        listen({kActive});
      } else {
        listen({});
      }
    }
    EXPECT_EQ(dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive,
                                                  OVLifecycleStateActive),
              c.result);
  }
}

// Lower priority numbers are called first. The listeners are registered as 900, 100, 500, so an
// order of 100, 500, 900 cannot come from registration order.
TEST_F(OVLifecycleEventDispatcherTest, ListenersAreCalledInPriorityOrder) {
  std::vector<std::string> order;
  auto& registry = OVLifecycleDelegateRegistry::sharedRegistry();
  for (auto [name, priority] : std::vector<std::pair<std::string, int64_t>>{
           {"late", 900}, {"early", 100}, {"middle", 500}}) {
    auto listener =
        std::make_shared<RecordingListener>(std::initializer_list<std::string>{kActive});
    // The init capture makes a copy of the name. A structured binding cannot be captured directly
    // before C++20, and the hook runs after this loop iteration has ended.
    listener->setDuringCall([&order, name = name](const std::string&) { order.push_back(name); });
    // Goes to the registry directly because the dispatcher's own add method takes no priority.
    registry.registerLifecycleDelegate(listener, priority);
    listeners.push_back(listener);
  }
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "middle", "late"}));
}

// A dispatch works on the list of listeners as it stood at the start. Listeners may therefore
// change the registry from inside a callback, and the change takes effect with the next dispatch.
TEST_F(OVLifecycleEventDispatcherTest, ListenersChangedDuringAFanOutCountFromTheNextDispatch) {
  auto first = listen({kActive});
  auto second = listen({kActive});
  auto joiner = std::make_shared<RecordingListener>(std::initializer_list<std::string>{kActive});
  first->setDuringCall([&](const std::string&) {
    dispatcher().removeLifecycleEventListener(second);
    dispatcher().addLifecycleEventListener(joiner);
  });
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive);
  EXPECT_EQ(second->callCount(), 1u);  // in the snapshot
  EXPECT_EQ(joiner->callCount(), 0u);
  // Without clearing the hook, the second dispatch would remove and add the same listeners again,
  // and the counts below would no longer test a plain fan-out.
  first->setDuringCall(nullptr);
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive);
  // Still 1: the removal made during the first dispatch now applies, and the joiner gets its first
  // call instead.
  EXPECT_EQ(second->callCount(), 1u);
  EXPECT_EQ(joiner->callCount(), 1u);
}

TEST_F(OVLifecycleEventDispatcherTest, EventsCarryTheStateMachinesState) {
  auto listener = listen({kGeneric});
  // Puts the state machine in state 3, so the 3 in the recorded call can only have come from
  // there; the dispatch below passes no state.
  OVLifecycleStateManager::sharedManager().transitionToState(OVLifecycleStateInactive);
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidReceiveRemoteNotification,
                                      Json{{"aps", 1}});
  EXPECT_EQ(listener->calls(), (std::vector<std::string>{"event 8 state 3 {\"aps\":1}"}));
}

TEST_F(OVLifecycleEventDispatcherTest, StateChangesSkipListenersWithoutTheMethod) {
  auto changes = listen({kStateChange});
  auto other = listen({kActive});
  // Success although one listener lacks the method. For a state change such a listener is left out
  // of the count, whereas for an event it would have made this a partial failure.
  EXPECT_EQ(dispatcher().dispatchStateChange(OVLifecycleStateActive, OVLifecycleStateBackground,
                                             OVLifecycleEventDidEnterBackground),
            OVCallbackResultSuccess);
  EXPECT_EQ(changes->calls(), (std::vector<std::string>{"changed 2->5 by 4"}));
  EXPECT_EQ(other->callCount(), 0u);

  // Nobody taking part handled nothing.
  OVLifecycleDelegateRegistry::sharedRegistry().unregisterLifecycleDelegate(changes);
  // The other listener is still registered, so this is a failure and not "no listeners", which
  // needs an empty registry.
  EXPECT_EQ(dispatcher().dispatchStateChange(OVLifecycleStateActive, OVLifecycleStateBackground,
                                             OVLifecycleEventDidEnterBackground),
            OVCallbackResultFailure);

  // One handling and one throwing: some of each.
  auto thrower = listen({kStateChange});
  // An exception counts as not handling the change. With the handler added below, one of two
  // participants succeeds, and the listener without the method still does not count.
  thrower->throwFrom(kStateChange, "no");
  auto handler = listen({kStateChange});
  EXPECT_EQ(dispatcher().dispatchStateChange(OVLifecycleStateActive, OVLifecycleStateBackground,
                                             OVLifecycleEventDidEnterBackground),
            OVCallbackResultPartialFailure);
  EXPECT_TRUE(dispatcher().hasStateChangeListeners());
}

TEST_F(OVLifecycleEventDispatcherTest, AThrowingListenerIsCaughtAndReportedOnTheMainQueue) {
  // What one call of the error handler received, plus whether it ran on the main thread.
  struct Heard {
    Error error;
    OVLifecycleEvent event;
    std::shared_ptr<OVLifecycleEventListener> listener;
    bool onMain;
  };
  std::vector<Heard> heard;
  dispatcher().setDispatchErrorHandler(
      [&](const Error& error, OVLifecycleEvent event,
          const std::shared_ptr<OVLifecycleEventListener>& listener) {
        heard.push_back({error, event, listener, platform::dispatch::isMainThread()});
      });
  dispatcher().setDebugModeEnabled(true);
  auto reasoned = listen({kActive});
  reasoned->throwFrom(kActive, "boom");
  auto unreasoned = listen({kActive});
  // Throws without a reason, for which the error text falls back to "Unknown error".
  unreasoned->throwFrom(kActive, std::nullopt);
  auto fine = listen({kActive});

  // One of three listeners handles the event. The two exceptions are caught one by one, so the
  // fan-out goes on to the last listener.
  EXPECT_EQ(
      dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive),
      OVCallbackResultPartialFailure);
  EXPECT_EQ(fine->callCount(), 1u);  // the others are still called
  EXPECT_TRUE(heard.empty());        // posted, not called inline
  env.runUntilIdle();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].error.domain, "OVLifecycleEventDispatcher");
  EXPECT_EQ(heard[0].error.code, -1);
  EXPECT_EQ(heard[0].error.userInfo[NSLocalizedDescriptionKey], "boom");
  EXPECT_EQ(heard[0].event, OVLifecycleEventDidBecomeActive);
  EXPECT_EQ(heard[0].listener, reasoned);
  EXPECT_TRUE(heard[0].onMain);
  EXPECT_EQ(heard[1].error.localizedDescription(), "Unknown error");
  EXPECT_EQ(heard[1].listener, unreasoned);
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleEventDispatcher] Dispatch error for event DidBecomeActive: boom"));

  // Only throwers: nothing handled.
  fine->throwFrom(kActive, "also");
  // All three listeners throw now, so nobody handled the event.
  EXPECT_EQ(
      dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive),
      OVCallbackResultFailure);
}

TEST_F(OVLifecycleEventDispatcherTest, WhilePausedEveryDispatchIsRefusedAndNothingIsReplayed) {
  auto listener = listen({kActive, kStateChange});
  dispatcher().setDebugModeEnabled(true);
  dispatcher().setStatisticsEnabled(true);
  dispatcher().pauseDispatching();
  EXPECT_TRUE(dispatcher().isDispatchingPaused());
  EXPECT_TRUE(dispatcher().dispatchingPaused());
  // Refusal uses the same value as a dispatch nobody handled, so a caller cannot tell the two
  // apart from the result alone.
  EXPECT_EQ(
      dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive),
      OVCallbackResultFailure);
  EXPECT_EQ(dispatcher().dispatchStateChange(OVLifecycleStateActive, OVLifecycleStateInactive,
                                             OVLifecycleEventWillResignActive),
            OVCallbackResultFailure);
  EXPECT_EQ(listener->callCount(), 0u);
  EXPECT_TRUE(env.log().contains("[OVLifecycleEventDispatcher] Event dispatching paused"));
  // The refusal appears as a debug line only. It adds no item to the dispatch log and no failure
  // to the statistics, as checked further down.
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleEventDispatcher] Event dispatch paused, skipping event DidBecomeActive"));
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleEventDispatcher] State change dispatch paused, skipping Active -> Inactive"));

  dispatcher().resumeDispatching();
  // Gives anything that might have been queued during the pause a chance to run, so that a call
  // count of 0 really shows there is no replay.
  env.runUntilIdle();
  EXPECT_FALSE(dispatcher().isDispatchingPaused());
  EXPECT_EQ(listener->callCount(), 0u);
  EXPECT_TRUE(env.log().contains("[OVLifecycleEventDispatcher] Event dispatching resumed"));
  EXPECT_EQ(exported(0)["logCount"], 0);
  EXPECT_EQ(dispatcher().getDispatchStatistics()->failedDispatches, 0u);

  dispatcher().cancelPendingDispatches();
  EXPECT_TRUE(env.log().contains("[OVLifecycleEventDispatcher] Cancelled all pending dispatches"));
}

TEST_F(OVLifecycleEventDispatcherTest, AsynchronousDispatchesRunOnTheWorkQueue) {
  auto listener = listen({kActive, kStateChange});
  std::vector<std::string> completions;
  bool completedOnMain = true;
  // Records the result number and whether statistics came along: "0 none" means success with
  // statistics off, "0 stats" success with them on.
  auto completion = [&](OVCallbackResult result,
                        const std::optional<OVEventDispatchStatistics>& statistics) {
    completions.push_back(std::to_string(result) + (statistics ? " stats" : " none"));
    completedOnMain = completedOnMain && platform::dispatch::isMainThread();
  };
  std::string label;
  listener->setDuringCall(
      [&](const std::string&) { label = platform::dispatch::currentQueueLabel(); });

  dispatcher().dispatchLifecycleEventAsync(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive,
                                           completion);
  dispatcher().dispatchStateChangeAsync(OVLifecycleStateActive, OVLifecycleStateInactive,
                                        OVLifecycleEventWillResignActive, completion);
  // Both dispatches are only queued at this point. The wait below lets them run, but their
  // completions are posted to the main queue and need the drain after it.
  EXPECT_EQ(listener->callCount(), 0u);
  EXPECT_TRUE(dispatcher().waitForPendingDispatchesWithTimeout(1));
  EXPECT_EQ(listener->callCount(), 2u);
  env.runUntilIdle();
  EXPECT_EQ(completions, (std::vector<std::string>{"0 none", "0 none"}));
  EXPECT_TRUE(completedOnMain);
  EXPECT_FALSE(listener->allOnMainThread());
  EXPECT_EQ(label, "com.orvanesdk.event.dispatcher");

  // Without asynchronous dispatch both run at once on the calling thread.
  completions.clear();
  dispatcher().setAsyncDispatchEnabled(false);
  dispatcher().setStatisticsEnabled(true);
  dispatcher().dispatchLifecycleEventAsync(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive,
                                           Json{{"a", 1}}, completion);
  // No draining comes before this check, which shows that the completion too was called before the
  // dispatch returned.
  EXPECT_EQ(completions, (std::vector<std::string>{"0 stats"}));
  EXPECT_EQ(listener->callCount(), 3u);
}

// A listener that waits for pending dispatches from inside an asynchronous one waits for itself.
// The group cannot empty until the listener returns, so the wait ends by its timeout with false.
TEST_F(OVLifecycleEventDispatcherTest, WaitingTimesOutWhileADispatchIsInFlight) {
  auto listener = listen({kActive});
  // Starts empty so that a listener that never ran is told apart from a wait that returned false.
  std::optional<bool> finishedInTime;
  // The listener waits for the dispatches in flight, its own among them.
  listener->setDuringCall([&](const std::string&) {
    finishedInTime = dispatcher().waitForPendingDispatchesWithTimeout(0.5);
  });
  // An asynchronous dispatch accepts an empty completion.
  dispatcher().dispatchLifecycleEventAsync(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive,
                                           nullptr);
  env.runUntilIdle();
  ASSERT_TRUE(finishedInTime);
  EXPECT_FALSE(*finishedInTime);
  // With nothing in flight, even a timeout of 0 reports that everything has finished.
  EXPECT_TRUE(dispatcher().waitForPendingDispatchesWithTimeout(0));
}

TEST_F(OVLifecycleEventDispatcherTest, CompletionsGetACopyOfTheStatistics) {
  dispatcher().setStatisticsEnabled(true);
  listen({kActive});
  std::vector<OVEventDispatchStatistics> copies;
  for (int i = 0; i < 2; ++i) {
    dispatcher().dispatchLifecycleEventAsync(
        OVLifecycleEventDidBecomeActive, OVLifecycleStateActive,
        [&](OVCallbackResult, const std::optional<OVEventDispatchStatistics>& statistics) {
          copies.push_back(statistics.value());
        });
    // Draining inside the loop finishes the first dispatch and its completion before the second
    // begins, so the copies hold 1 and 2.
    env.runUntilIdle();
  }
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].successfulDispatches, 1u);  // unchanged by the later dispatch
  EXPECT_EQ(copies[1].successfulDispatches, 2u);
}

TEST_F(OVLifecycleEventDispatcherTest, StatisticsAndTheirAverage) {
  EXPECT_FALSE(dispatcher().getDispatchStatistics());
  auto handling = listen({kActive});
  auto failing = listen({});
  // Only the handling listener moves the clock, so a dispatch that calls nobody takes 0 s.
  takes(*handling, std::chrono::milliseconds(2000));
  dispatcher().setStatisticsEnabled(true);

  // With no successes yet the average is 0 rather than a division by zero.
  EXPECT_EQ(dispatcher().getDispatchStatistics()->averageDispatchTime(), 0);
  // Failed only: counted, but the average stays 0 until a success.
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventWillTerminate, OVLifecycleStateActive);
  auto statistics = dispatcher().getDispatchStatistics().value();
  EXPECT_EQ(statistics.failedDispatches, 1u);
  EXPECT_EQ(statistics.averageDispatchTime(), 0);

  // Twice 2 s, partly handled.
  for (int i = 0; i < 2; ++i) {
    // A partial failure counts as a successful dispatch in the statistics.
    EXPECT_EQ(dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive,
                                                  OVLifecycleStateActive),
              OVCallbackResultPartialFailure);
    // Keeps the record after the first of the two, to compare with the live one after the second.
    if (i == 0) statistics = dispatcher().getDispatchStatistics().value();
  }
  const auto snapshot = statistics;

  statistics = dispatcher().getDispatchStatistics().value();
  // Adds up the listeners of every dispatch, handling or not: three dispatches with two listeners
  // each give 6.
  EXPECT_EQ(statistics.totalListeners, 6u);
  EXPECT_EQ(statistics.successfulDispatches, 2u);
  EXPECT_EQ(statistics.failedDispatches, 1u);
  EXPECT_DOUBLE_EQ(statistics.totalDispatchTime, 4);
  // The failed dispatch is left out of the divisor: 4 s over 2 successes is 2 s, not 4 s over 3.
  EXPECT_DOUBLE_EQ(statistics.averageDispatchTime(), 2);  // all the time over the successes
  EXPECT_EQ(statistics.description(),
            "<OVEventDispatchStatistics: total=6, success=2, failed=1, avgTime=2000.000ms>");
  EXPECT_EQ(snapshot.successfulDispatches, 1u);  // a copy stays as it was taken

  // The total is successes plus failures, 2 + 1. Times are in seconds here, while the description
  // above prints milliseconds.
  EXPECT_TRUE(sameJson(dispatcher().getPerformanceReport(), Json{{"totalDispatches", 3},
                                                                 {"successfulDispatches", 2},
                                                                 {"failedDispatches", 1},
                                                                 {"averageDispatchTime", 2.0},
                                                                 {"totalDispatchTime", 4.0},
                                                                 {"activeListeners", 2},
                                                                 {"dispatchingPaused", false},
                                                                 {"asyncDispatchEnabled", true}}));

  dispatcher().resetDispatchStatistics();
  statistics = dispatcher().getDispatchStatistics().value();
  EXPECT_EQ(statistics.successfulDispatches + statistics.failedDispatches, 0u);
  EXPECT_EQ(statistics.totalDispatchTime, 0);

  // Statistics off: nothing counted, nothing handed out; the report still reads the record.
  dispatcher().setStatisticsEnabled(false);
  // This one is handled and takes 2 s, yet the record stays as the reset left it.
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive);
  EXPECT_FALSE(dispatcher().getDispatchStatistics());
  EXPECT_EQ(dispatcher().getPerformanceReport()["totalDispatches"], 0);
}

TEST_F(OVLifecycleEventDispatcherTest, TheLogKeepsTheNewestItemsInDebugModeOnly) {
  listen({kActive});
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive);
  EXPECT_EQ(exported(0)["logCount"], 0);

  dispatcher().setDebugModeEnabled(true);
  // Three dispatches follow with room for two items, so the oldest, DidBecomeActive, is dropped.
  // The listener handles neither of the others, which shows that failed dispatches are logged too.
  dispatcher().setMaxLogCount(2);
  for (auto event : {OVLifecycleEventDidBecomeActive, OVLifecycleEventWillResignActive,
                     OVLifecycleEventDidEnterBackground}) {
    dispatcher().dispatchLifecycleEvent(event, OVLifecycleStateInactive);
  }
  const Json log = exported(0);
  ASSERT_EQ(log["logCount"], 2);
  EXPECT_EQ(log["logs"][0]["event"], "WillResignActive");
  EXPECT_EQ(log["logs"][1]["event"], "DidEnterBackground");
  EXPECT_EQ(dispatcher().getDebugInfo()["logCount"], 2);
}

TEST_F(OVLifecycleEventDispatcherTest, ExportWritesTheNewestItemsOldestFirst) {
  auto listener = listen({kActive});
  takes(*listener, std::chrono::milliseconds(250));
  dispatcher().setDebugModeEnabled(true);
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive);
  // The listener lacks this method, so its hook does not run and the clock stays at the start plus
  // 0.25 s. That gives this item its timestamp, a duration of 0 and result 2, failure.
  dispatcher().dispatchLifecycleEvent(OVLifecycleEventWillTerminate, OVLifecycleStateTerminating);

  EXPECT_EQ(exported(0)["logCount"], 2);
  // Needs no draining of its own, because the export just above has already emptied the queues.
  const std::string text = dispatcher().exportDispatchLogWithLimit(1).value();
  EXPECT_NE(text.find("\n  \"logs\": ["), std::string::npos);
  const Json newest = Json::parse(text);
  EXPECT_TRUE(sameJson(newest, Json{{"exportTime", kStart + 0.25},
                                    {"logCount", 1},
                                    {"logs",
                                     {{{"event", "WillTerminate"},
                                       {"eventValue", 6},
                                       {"state", "Terminating"},
                                       {"stateValue", 7},
                                       {"timestamp", kStart + 0.25},
                                       {"result", 2},
                                       {"duration", 0.0},
                                       {"listenerCount", 1},
                                       {"error", nullptr}}}}}))
      << text;
  // A limit above the number of items returns them all. The oldest comes first, so index 0 is the
  // dispatch that took 250 ms.
  EXPECT_DOUBLE_EQ(exported(5)["logs"][0]["duration"].get<double>(), 0.25);
}

TEST_F(OVLifecycleEventDispatcherTest, Validation) {
  EXPECT_TRUE(dispatcher().validateDispatcherState());
  dispatcher().setDebugModeEnabled(true);
  // 10 is the highest retry count that passes validation; 11 is the first that fails. The setter
  // itself accepts both.
  dispatcher().setMaxRetryCount(10);
  EXPECT_TRUE(dispatcher().validateDispatcherState());
  dispatcher().setMaxRetryCount(11);
  EXPECT_FALSE(dispatcher().validateDispatcherState());
  EXPECT_TRUE(env.log().contains("[OVLifecycleEventDispatcher] Excessive max retry count: 11"));
  // Back to a valid count, so that the failures below can only come from the timeout.
  dispatcher().setMaxRetryCount(3);
  // NaN compares false with every number, so a plain "less than or equal to 0" test would let it
  // through; it has to be rejected as well.
  for (double timeout : {0.0, -1.0, std::nan("")}) {
    dispatcher().setDispatchTimeout(timeout);
    EXPECT_FALSE(dispatcher().validateDispatcherState()) << timeout;
  }
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleEventDispatcher] Invalid dispatch timeout: 0.000000"));
  dispatcher().setDispatchTimeout(0.001);
  EXPECT_TRUE(dispatcher().validateDispatcherState());
}

TEST_F(OVLifecycleEventDispatcherTest, SettingsAndDebugInformation) {
  EXPECT_TRUE(dispatcher().asyncDispatchEnabled());
  EXPECT_FALSE(dispatcher().statisticsEnabled());
  EXPECT_FALSE(dispatcher().debugModeEnabled());
  EXPECT_EQ(dispatcher().dispatchTimeout(), 5.0);
  EXPECT_EQ(dispatcher().maxRetryCount(), 3u);
  EXPECT_EQ(dispatcher().maxLogCount(), 1000u);
  // A listener that implements nothing still counts as active, since the count comes from
  // registration and not from the methods it has.
  listen({});
  EXPECT_EQ(dispatcher().getDebugInfo(), (Json{{"dispatchingPaused", false},
                                               {"asyncDispatchEnabled", true},
                                               {"statisticsEnabled", false},
                                               {"debugModeEnabled", false},
                                               {"dispatchTimeout", 5.0},
                                               {"maxRetryCount", 3},
                                               {"activeListeners", 1},
                                               {"logCount", 0},
                                               {"maxLogCount", 1000}}));

  // The debug log prints only in debug mode, so turning it off says nothing.
  dispatcher().setDebugModeEnabled(true);
  EXPECT_TRUE(env.log().contains("[OVLifecycleEventDispatcher] Debug mode enabled"));
  dispatcher().setDebugModeEnabled(false);
  EXPECT_FALSE(env.log().contains("Debug mode disabled"));
  dispatcher().logDebug("quiet %@", 1);
  EXPECT_FALSE(env.log().contains("quiet"));
}

TEST_F(OVLifecycleEventDispatcherTest, ListenersJoinAndLeaveThroughTheRegistry) {
  dispatcher().setDebugModeEnabled(true);
  auto listener = listen({kActive, kStateChange});
  auto other = listen({kGeneric});
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleEventDispatcher] Added lifecycle event listener: "
                         "orvane::test::RecordingListener"));
  EXPECT_EQ(dispatcher().getActiveListenerCount(), 2u);
  // Listeners added through the dispatcher get priority 500, and the query counts that exact
  // value.
  EXPECT_EQ(dispatcher().getListenerCountWithPriority(500), 2u);
  EXPECT_EQ(dispatcher().getListenerCountWithPriority(100), 0u);
  EXPECT_TRUE(dispatcher().hasListenersForEvent(OVLifecycleEventDidBecomeActive));
  // Answered by the second listener's generic method. Termination has a method of its own that
  // neither listener implements, so the next check is false.
  EXPECT_TRUE(dispatcher().hasListenersForEvent(OVLifecycleEventOpenURL));
  EXPECT_FALSE(dispatcher().hasListenersForEvent(OVLifecycleEventWillTerminate));
  // 42 has no method of its own and goes to the generic one. 7 does have one, so the generic
  // method does not make up for it.
  EXPECT_TRUE(OVLifecycleEventDispatcher::listenerSupportsEvent(other, E(42)));
  EXPECT_FALSE(OVLifecycleEventDispatcher::listenerSupportsEvent(other, E(7)));
  EXPECT_TRUE(OVLifecycleEventDispatcher::listenerSupportsEvent(listener, E(2)));
  EXPECT_TRUE(dispatcher().hasStateChangeListeners());

  dispatcher().removeLifecycleEventListener(listener);
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleEventDispatcher] Removed lifecycle event listener: "
                         "orvane::test::RecordingListener"));
  EXPECT_EQ(dispatcher().getActiveListenerCount(), 1u);
  EXPECT_FALSE(dispatcher().hasStateChangeListeners());

  // A null listener is logged and otherwise ignored in both directions, so the count at the end is
  // still 1.
  dispatcher().addLifecycleEventListener(nullptr);
  dispatcher().removeLifecycleEventListener(nullptr);
  EXPECT_TRUE(
      env.log().contains("[OVLifecycleEventDispatcher] Cannot add nil lifecycle event listener"));
  EXPECT_TRUE(env.log().contains(
      "[OVLifecycleEventDispatcher] Cannot remove nil lifecycle event listener"));
  EXPECT_EQ(dispatcher().getActiveListenerCount(), 1u);
}

}  // namespace
}  // namespace orvane
