/*
 * Checks the names of states and events, the transition rule and the helper functions around them,
 * mostly as tables of inputs with their expected results. The tables are keyed by number, so they
 * can include values just outside the known ones and show how those are treated. The transition
 * table comes first, and the lists of possible transitions and the path checks that follow agree
 * with its rows. Tests of timestamps, elapsed time and application state depend on the
 * environment's clock, its time zone and the sandboxed application.
 */
#include "sdk/facade/lifecycle/OVLifecycleState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/Application.h"
#include "sdk/facade/lifecycle/OVLifecycleUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::Application;
using platform::ApplicationState;

class OVLifecycleVocabularyTest : public test::OrvaneTest {};

OVLifecycleState S(int64_t value) { return static_cast<OVLifecycleState>(value); }
// Kept apart from S() because one number means different things on the two sides: state 4 is
// Foreground but event 4 is DidEnterBackground, and 5 is the reverse case, Background and
// WillEnterForeground.
OVLifecycleEvent E(int64_t value) { return static_cast<OVLifecycleEvent>(value); }

TEST_F(OVLifecycleVocabularyTest, EveryStateHasItsName) {
  // The position in the list is the numeric value, so a name inserted in the middle would shift
  // all that follow.
  const std::vector<std::string> names = {"Unknown",   "Launching",   "Active",
                                          "Inactive",  "Foreground",  "Background",
                                          "Suspended", "Terminating", "Terminated"};
  for (int64_t value = 0; value < static_cast<int64_t>(names.size()); ++value) {
    EXPECT_EQ(OVLifecycleStateDescription(S(value)), names[value]) << value;
  }
}

TEST_F(OVLifecycleVocabularyTest, EveryEventHasItsName) {
  const std::vector<std::string> names = {"Unknown",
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
                                          "ContinueUserActivity"};
  for (int64_t value = 0; value < static_cast<int64_t>(names.size()); ++value) {
    EXPECT_EQ(OVLifecycleEventDescription(E(value)), names[value]) << value;
  }
}

TEST_F(OVLifecycleVocabularyTest, ValuesOutsideTheTablesPrintTheirNumber) {
  // 9 and 12 are the first values past the tables, and 8 and 11 the last ones inside. The number
  // in brackets keeps such a value apart from the real Unknown, which prints without one.
  EXPECT_EQ(OVLifecycleStateDescription(S(9)), "Unknown(9)");
  EXPECT_EQ(OVLifecycleStateDescription(S(-1)), "Unknown(-1)");
  EXPECT_EQ(OVLifecycleEventDescription(E(12)), "Unknown(12)");
  EXPECT_EQ(OVLifecycleEventDescription(E(-1)), "Unknown(-1)");
  EXPECT_EQ(OVLifecycleEventDescription(E(11)), "ContinueUserActivity");
  EXPECT_EQ(OVLifecycleStateDescription(S(8)), "Terminated");
}

// The transition table, row by row, over the table's states and values beside it.
TEST_F(OVLifecycleVocabularyTest, TransitionRuleFollowsTheTableRowByRow) {
  // Each key is the state being left. Staying in the same state is not listed, as it is allowed
  // separately below. No row contains 1, so Launching cannot be entered again from another state
  // of the table, and the empty row makes Terminated final.
  const std::map<int64_t, std::set<int64_t>> allowed = {
      {1, {2, 3, 4}},    {2, {3, 4, 5, 7}}, {3, {2, 4, 5, 7}}, {4, {2, 3, 5, 7}},
      {5, {3, 4, 6, 7}}, {6, {4, 5, 8}},    {7, {8}},          {8, {}},
  };
  const std::vector<int64_t> targets = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42};
  for (const auto& [from, targetsAllowed] : allowed) {
    for (int64_t to : targets) {
      // For example, 5 to 5 passes as equal and 5 to 3 through the row, while 5 to 2 fails:
      // Background reaches Active only by way of another state.
      const bool expected = to == from || targetsAllowed.count(to) > 0;
      EXPECT_EQ(OVLifecycleIsValidStateTransition(S(from), S(to)), expected)
          << from << " -> " << to;
    }
  }
  // Unknown and values outside the table go anywhere, values outside the table included.
  for (int64_t from : {0, -1, 9, 42}) {
    for (int64_t to : targets) {
      EXPECT_TRUE(OVLifecycleIsValidStateTransition(S(from), S(to))) << from << " -> " << to;
    }
  }
}

TEST_F(OVLifecycleVocabularyTest, TransitionEdges) {
  EXPECT_TRUE(
      OVLifecycleIsValidStateTransition(OVLifecycleStateTerminated, OVLifecycleStateTerminated));
  // Unknown is free as a starting point but not as a target.
  EXPECT_FALSE(
      OVLifecycleIsValidStateTransition(OVLifecycleStateTerminated, OVLifecycleStateUnknown));
  EXPECT_FALSE(
      OVLifecycleIsValidStateTransition(OVLifecycleStateTerminated, OVLifecycleStateLaunching));
  EXPECT_FALSE(
      OVLifecycleIsValidStateTransition(OVLifecycleStateLaunching, OVLifecycleStateBackground));
  EXPECT_TRUE(OVLifecycleIsValidStateTransition(OVLifecycleStateUnknown, S(42)));
  EXPECT_TRUE(OVLifecycleIsValidStateTransition(S(42), OVLifecycleStateInactive));
}

TEST_F(OVLifecycleVocabularyTest, PossibleTransitionsListEveryAllowedStateInOrder) {
  using V = std::vector<OVLifecycleState>;
  // The row for Suspended is 4, 5 and 8. The state itself, 6, joins the list because staying is
  // allowed, and 8 drops out because Terminated is not a candidate.
  EXPECT_EQ(OVLifecycleUtils::possibleTransitionsFromState(OVLifecycleStateSuspended),
            (V{S(4), S(5), S(6)}));
  // Only staying is left, since the one other state allowed from here is Terminated.
  EXPECT_EQ(OVLifecycleUtils::possibleTransitionsFromState(OVLifecycleStateTerminating), (V{S(7)}));
  // Candidates stop before Terminated: it is never listed.
  EXPECT_EQ(OVLifecycleUtils::possibleTransitionsFromState(OVLifecycleStateTerminated), (V{}));
  EXPECT_EQ(OVLifecycleUtils::possibleTransitionsFromState(OVLifecycleStateUnknown),
            (V{S(0), S(1), S(2), S(3), S(4), S(5), S(6), S(7)}));
  EXPECT_EQ(OVLifecycleUtils::possibleTransitionsFromState(OVLifecycleStateLaunching),
            (V{S(1), S(2), S(3), S(4)}));
}

TEST_F(OVLifecycleVocabularyTest, TransitionPaths) {
  using V = std::vector<OVLifecycleState>;
  // Every neighbouring pair is checked: 1 to 2, 2 to 5, 5 to 6 and 6 to 8 are all in the table.
  EXPECT_TRUE(OVLifecycleUtils::isValidTransitionPath(V{S(1), S(2), S(5), S(6), S(8)}));
  EXPECT_FALSE(OVLifecycleUtils::isValidTransitionPath(V{S(1), S(5)}));
  // Only the last step, 5 to 1, is forbidden, so the check has to run to the end of the path.
  EXPECT_FALSE(OVLifecycleUtils::isValidTransitionPath(V{S(1), S(2), S(5), S(1)}));
  // Fewer than two states contain no step that could be refused, which makes an empty path and a
  // lone Terminated valid.
  EXPECT_TRUE(OVLifecycleUtils::isValidTransitionPath(V{}));
  EXPECT_TRUE(OVLifecycleUtils::isValidTransitionPath(V{S(8)}));
}

TEST_F(OVLifecycleVocabularyTest, SuggestedEventsByTarget) {
  // Launching (1) suggests no event here, whereas the manager's default for the same target is
  // DidFinishLaunching, so the two mappings are not interchangeable.
  const std::map<int64_t, int64_t> expected = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 5},
                                               {5, 4}, {6, 0}, {7, 6}, {8, 0}, {9, 0}};
  for (const auto& [to, event] : expected) {
    // The start must differ from the target, as equal states return Unknown before the target
    // matters. Target 0 therefore starts from Active.
    const OVLifecycleState from = to == 0 ? OVLifecycleStateActive : OVLifecycleStateUnknown;
    EXPECT_EQ(OVLifecycleUtils::suggestedEventForTransitionFrom(from, S(to)), E(event)) << to;
  }
  // Equal states suggest nothing, whatever the target would bring.
  EXPECT_EQ(OVLifecycleUtils::suggestedEventForTransitionFrom(OVLifecycleStateActive,
                                                              OVLifecycleStateActive),
            OVLifecycleEventUnknown);
}

TEST_F(OVLifecycleVocabularyTest, DurationFormattingAtEachRulesEdges) {
  // The unit is chosen from the unrounded value: 59.999 is below 60 and still prints as 60.00s.
  // Minutes and hours drop the remainder, so 125.9 gives 2m 5s and 3725 gives 1h 2m. Hours do not
  // turn into days, as 90061 shows, and a negative value falls under the rule for less than one
  // second.
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0ms"},          {0.25, "250ms"},    {0.9994, "999ms"}, {1, "1.00s"},
      {1.5, "1.50s"},      {59.999, "60.00s"}, {60, "1m 0s"},     {125.9, "2m 5s"},
      {3599.9, "59m 59s"}, {3600, "1h 0m"},    {3725, "1h 2m"},   {90061, "25h 1m"},
      {-2, "-2000ms"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(OVLifecycleUtils::formatTimeInterval(seconds), text) << seconds;
  }
}

TEST_F(OVLifecycleVocabularyTest, TimeoutsAndAbnormalDurations) {
  for (int64_t state = -1; state <= 9; ++state) {
    // Background (5) alone has 600 seconds; values outside the table get the same 30 as the other
    // states.
    EXPECT_EQ(OVLifecycleUtils::defaultTimeoutForState(S(state)), state == 5 ? 600 : 30) << state;
  }
  const std::map<int64_t, double> eventTimeouts = {{0, 5},  {1, 30}, {2, 5},  {5, 5},
                                                   {6, 10}, {7, 5},  {11, 5}, {12, 5}};
  for (const auto& [event, seconds] : eventTimeouts) {
    EXPECT_EQ(OVLifecycleUtils::defaultTimeoutForEvent(E(event)), seconds) << event;
  }
  // The limit is the state's default timeout, and a duration equal to it is still normal. Only a
  // longer one, such as 600.5, counts as abnormal.
  EXPECT_FALSE(OVLifecycleUtils::isAbnormalDuration(600, OVLifecycleStateBackground));
  EXPECT_TRUE(OVLifecycleUtils::isAbnormalDuration(600.5, OVLifecycleStateBackground));
  EXPECT_FALSE(OVLifecycleUtils::isAbnormalDuration(30, OVLifecycleStateActive));
  EXPECT_TRUE(OVLifecycleUtils::isAbnormalDuration(30.5, OVLifecycleStateActive));
}

TEST_F(OVLifecycleVocabularyTest, TimestampIsLocalTimeInTheDevicesZone) {
  // 2026-01-01T00:00:00Z in Asia/Shanghai.
  EXPECT_EQ(OVLifecycleUtils::currentTimestampString(), "2026-01-01 08:00:00.000");
  env.advance(std::chrono::milliseconds(1250));
  EXPECT_EQ(OVLifecycleUtils::currentTimestampString(), "2026-01-01 08:00:01.250");
}

TEST_F(OVLifecycleVocabularyTest, DetailedDescriptions) {
  EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForState(OVLifecycleStateActive, false),
            "Active - 应用活跃状态（前台且接收事件）");
  // Suspended has a name but no explanation of its own, and so shares the text used for unknown
  // states. The same holds for Terminated further down.
  EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForState(OVLifecycleStateSuspended, false),
            "Suspended - 未知状态");
  EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForState(S(9), false), "Unknown(9) - 未知状态");
  // The flag puts the current local time in brackets in front of the description.
  EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForState(OVLifecycleStateBackground, true),
            "[2026-01-01 08:00:00.000] Background - 应用后台状态");
  EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForEvent(OVLifecycleEventWillTerminate, false),
            "WillTerminate - 应用即将终止");
  EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForEvent(OVLifecycleEventOpenURL, true),
            "[2026-01-01 08:00:00.000] OpenURL - 其他生命周期事件");
  const std::map<int64_t, std::string> stateTexts = {
      {1, "应用正在启动"}, {3, "应用非活跃状态（前台但不接收事件）"},
      {4, "应用前台状态"}, {7, "应用正在终止"},
      {0, "未知状态"},     {8, "未知状态"}};
  for (const auto& [state, explanation] : stateTexts) {
    // Takes the name from the description function, whose results are checked separately, so the
    // table only needs the explanations.
    EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForState(S(state), false),
              OVLifecycleStateDescription(S(state)) + " - " + explanation);
  }
  const std::map<int64_t, std::string> eventTexts = {
      {1, "应用启动完成"},     {2, "应用变为活跃状态"}, {3, "应用即将失去活跃状态"},
      {4, "应用进入后台"},     {5, "应用即将进入前台"}, {0, "其他生命周期事件"},
      {7, "其他生命周期事件"}, {12, "其他生命周期事件"}};
  for (const auto& [event, explanation] : eventTexts) {
    EXPECT_EQ(OVLifecycleUtils::detailedDescriptionForEvent(E(event), false),
              OVLifecycleEventDescription(E(event)) + " - " + explanation);
  }
}

TEST_F(OVLifecycleVocabularyTest, TransitionLogAndDurations) {
  // The duration follows formatTimeInterval(), so 1.5 appears as 1.50s.
  EXPECT_EQ(
      OVLifecycleUtils::transitionLogFromState(OVLifecycleStateInactive, OVLifecycleStateBackground,
                                               OVLifecycleEventDidEnterBackground, 1.5),
      "[2026-01-01 08:00:00.000] 状态转换: Inactive -> Background (事件: "
      "DidEnterBackground, 耗时: 1.50s)");
  const double start = 1767225600.0;
  EXPECT_DOUBLE_EQ(OVLifecycleUtils::stateDurationFrom(start, start + 2.5), 2.5);
  env.advance(std::chrono::seconds(7));
  // Without an end time the clock's current time is used. It began at the same moment as start and
  // has moved on by 7 seconds.
  EXPECT_DOUBLE_EQ(OVLifecycleUtils::stateDurationFrom(start), 7);
  EXPECT_EQ(OVLifecycleUtils::lifecycleManagerVersion(), "2.0.0");
}

TEST_F(OVLifecycleVocabularyTest, ApplicationStateMapping) {
  struct Case {
    ApplicationState application;
    OVLifecycleState lifecycle;
    bool foreground, active, background;
  };
  const std::vector<Case> cases = {
      {ApplicationState::Active, OVLifecycleStateActive, true, true, false},
      {ApplicationState::Inactive, OVLifecycleStateInactive, true, false, false},
      {ApplicationState::Background, OVLifecycleStateBackground, false, false, true},
  };
  for (const auto& c : cases) {
    // Sets the state that the four calls below read, so it has to come before them in each pass.
    Application::Sandbox::setApplicationState(c.application);
    EXPECT_EQ(OVLifecycleUtils::currentLifecycleStateFromApplication(), c.lifecycle);
    EXPECT_EQ(OVLifecycleUtils::isApplicationInForeground(), c.foreground);
    EXPECT_EQ(OVLifecycleUtils::isApplicationActive(), c.active);
    EXPECT_EQ(OVLifecycleUtils::isApplicationInBackground(), c.background);
  }
}

}  // namespace
}  // namespace orvane
