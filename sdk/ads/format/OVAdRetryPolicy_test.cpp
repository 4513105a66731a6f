/*
 * Drives the retry policy in virtual time through env.advance(), using the settings of the real ad
 * formats. The first test plays whole failure sequences per format and compares delays and final
 * verdicts. The others take single rules: the maximum, the two brakes, timed and untimed pauses,
 * what a success resets, and how timers are replaced, cancelled or silenced. Loads are lambdas
 * that bump a local counter, so a retry shows up as a changed number.
 */
#include "sdk/ads/format/OVAdRetryPolicy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Allows the double delays of the policy to be combined with chrono literals, as in one
// millisecond before the retry is due.
std::chrono::nanoseconds seconds(double value) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(value));
}

// How a format counts one failed load.
enum class Counting { Standard, FailureOnly, Nothing, DualBannerLoad, SingleBannerLoad };

// Imitates the counter calls a format makes for one failed load, since the policy does not see
// loads itself. The choice affects the brakes: a failed dual banner load adds 3 attempts and 2
// failures, a rate of 2/3, while a single one adds 1 and 1, a rate of 1.
void countFailedLoad(OVAdRetryPolicy& policy, Counting counting) {
  switch (counting) {
    case Counting::Standard:
      policy.recordFailure();
      break;
    case Counting::FailureOnly:
      policy.countFailure();
      break;
    case Counting::Nothing:
      break;
    case Counting::DualBannerLoad:  // the load call and both units, both failing
      policy.countAttempt();
      policy.countAttempt();
      policy.countAttempt();
      policy.countFailure();
      policy.countFailure();
      break;
    case Counting::SingleBannerLoad:
      policy.countAttempt();
      policy.countFailure();
      break;
  }
}

// One row of the schedule table. The number of delays is also the expected number of retries, and
// an empty list means the first failure already stops the rule.
struct ScheduleCase {
  std::string format;
  OVAdRetrySettings settings;
  Counting counting;
  std::vector<double> delays;  // seconds between a failure and its retry
  OVAdRetryVerdict end;        // the answer after the last retry failed
};

class OVAdRetryPolicyTest : public test::OrvaneTest {};

// Every load fails: the retries follow their delays in virtual time, then the rule stops them.
TEST_F(OVAdRetryPolicyTest, EachFormatsRetryScheduleWhileLoadsKeepFailing) {
  // The verdicts depend on the order of checks. MAX rewarded makes 5 retries, and its 6th failure
  // reaches the count brake, which is tested before the retry maximum. The two MAX banner rows
  // share their settings and differ in counting alone: the 2/3 rate of the dual load passes until
  // 3 retries are used up, while the single load's rate of 1 brakes at once.
  const std::vector<ScheduleCase> cases = {
      {"IronSource rewarded",
       OVAdRetrySettings::ironSourceRewarded(),
       Counting::Standard,
       {5, 10, 20, 40, 80},
       OVAdRetryVerdict::MaxRetriesReached},
      {"IronSource interstitial",
       OVAdRetrySettings::ironSourceInterstitial(),
       Counting::FailureOnly,
       {5, 10, 20, 40, 80},
       OVAdRetryVerdict::MaxRetriesReached},
      {"IronSource banner",
       OVAdRetrySettings::ironSourceBanner(),
       Counting::Nothing,
       {5, 10, 20, 40, 80},
       OVAdRetryVerdict::MaxRetriesReached},
      {"MAX rewarded",
       OVAdRetrySettings::maxRewarded(),
       Counting::Standard,
       {2, 4, 8, 16, 32},
       OVAdRetryVerdict::BrakedByFailureCount},
      {"MAX interstitial",
       OVAdRetrySettings::maxInterstitial(),
       Counting::FailureOnly,
       {5, 5, 5, 5},
       OVAdRetryVerdict::BrakedByFailureCount},
      {"MAX banner, dual",
       OVAdRetrySettings::maxBanner(),
       Counting::DualBannerLoad,
       {1, 2, 4},
       OVAdRetryVerdict::MaxRetriesReached},
      {"MAX banner, single",
       OVAdRetrySettings::maxBanner(),
       Counting::SingleBannerLoad,
       {},
       OVAdRetryVerdict::BrakedByFailureRate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    OVAdRetryPolicy policy(c.settings);
    int loads = 0;
    std::vector<double> delays;
    OVAdRetryDecision decision;
    for (;;) {
      countFailedLoad(policy, c.counting);
      decision = policy.shouldRetry();
      if (!decision.allowed()) break;
      // Read before scheduling, because the retry that follows raises the count and so lengthens
      // the next delay.
      const double delay = policy.calculateRetryDelay();
      delays.push_back(delay);
      ASSERT_TRUE(policy.scheduleRetryWithDelay(delay, [&loads] { ++loads; }));
      const int before = loads;
      // Stops one millisecond short of the due time and then crosses it, so a retry that comes
      // early and one that comes late both fail.
      env.advance(seconds(delay) - 1ms);
      ASSERT_EQ(loads, before) << "early retry";
      env.advance(1ms);
      ASSERT_EQ(loads, before + 1) << "retry due";
      // Ends the test if a rule never refuses; the loop has no other bound.
      ASSERT_LT(delays.size(), 10u);
    }
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(decision.verdict, c.end);
    // The count is still there because nothing in this sequence records a success or resets the
    // state.
    EXPECT_EQ(policy.retryCount(), static_cast<int64_t>(c.delays.size()));
    EXPECT_EQ(loads, static_cast<int>(c.delays.size()));
  }
}

// An empty function is a valid load: performRetry() still counts it. The refusal begins when the
// count equals the maximum, so with 5 allowed the count of 4 passes and 5 does not.
TEST_F(OVAdRetryPolicyTest, TheRetryCountIsAllowedUpToItsMaximum) {
  OVAdRetryPolicy policy(OVAdRetrySettings::ironSourceRewarded());
  for (int i = 0; i < 4; ++i) policy.performRetry({});
  EXPECT_TRUE(policy.shouldRetry().allowed()) << "4 of 5";
  policy.performRetry({});
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::MaxRetriesReached);
  EXPECT_FALSE(policy.isRetryPaused()) << "the maximum is no pause";
}

// The inputs of one rate check; attempts are failures plus successes, because these settings count
// both.
struct BrakeCase {
  std::string name;
  int failures;
  int successes;
  bool brakes;
};

// Each pair of rows sits on either side of one limit. Nine failures in nine attempts have a rate
// of 1 but too few attempts; 8 of 10 is exactly 0.8 and passes, while 9 of 11 is about 0.82 and
// brakes.
TEST_F(OVAdRetryPolicyTest, TheRateBrakeNeedsARateAboveTheThresholdAndTheMinimumOfAttempts) {
  // IronSource rewarded: above 0.8 with at least 10 attempts (successes count as attempts).
  const std::vector<BrakeCase> cases = {
      {"9 attempts, all failed", 9, 0, false},
      {"10 attempts, all failed", 10, 0, true},
      {"rate exactly 0.8", 8, 2, false},
      {"rate 9/11", 9, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVAdRetryPolicy policy(OVAdRetrySettings::ironSourceRewarded());
    // Recording a success keeps the totals with these settings, so the successes stay in the rate
    // as attempts without failures.
    for (int i = 0; i < c.successes; ++i) policy.recordSuccess();
    for (int i = 0; i < c.failures; ++i) policy.recordFailure();
    const auto decision = policy.shouldRetry();
    EXPECT_EQ(decision.verdict,
              c.brakes ? OVAdRetryVerdict::BrakedByFailureRate : OVAdRetryVerdict::Allowed);
    EXPECT_EQ(policy.isRetryPaused(), c.brakes);
    EXPECT_DOUBLE_EQ(decision.failureRate,
                     static_cast<double>(c.failures) / (c.failures + c.successes));
  }
}

// The brake engages when the count equals its limit: 4 failures pass and the 5th pauses. Asking
// again changes the verdict to Paused, because the flag was already set by the earlier call.
TEST_F(OVAdRetryPolicyTest, TheCountBrakeEngagesAtItsCount) {
  OVAdRetryPolicy policy(OVAdRetrySettings::maxInterstitial());
  for (int i = 0; i < 4; ++i) policy.countFailure();
  EXPECT_TRUE(policy.shouldRetry().allowed());
  policy.countFailure();
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::BrakedByFailureCount);
  EXPECT_TRUE(policy.isRetryPaused());
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::Paused);
}

TEST_F(OVAdRetryPolicyTest, APauseUntilSuccessIsLiftedBySuccessNotByTime) {
  OVAdRetryPolicy policy(OVAdRetrySettings::ironSourceRewarded());
  for (int i = 0; i < 10; ++i) policy.recordFailure();
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::BrakedByFailureRate);
  // A whole day changes nothing, since these settings have no pause time and the expiry check is
  // skipped.
  env.advance(24h);
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::Paused);

  // One more attempt moves the rate from 10/10 to 10/11, about 0.91. The success lifts the pause,
  // but the kept totals are enough to engage it again.
  policy.recordSuccess();
  EXPECT_FALSE(policy.isRetryPaused());
  EXPECT_EQ(policy.totalFailureCount(), 10) << "the totals live as long as the process";
  EXPECT_EQ(policy.totalLoadAttempts(), 11) << "a success is an attempt";
  // 10/11 is still above 0.8: the next question brakes again.
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::BrakedByFailureRate);
}

// Covers the full life of a timed pause of 1800 seconds: engaged, one second from its end, and
// expired.
TEST_F(OVAdRetryPolicyTest, ATimedPauseEndsAfterItsTimeAndTheRetryCountStartsAgain) {
  OVAdRetrySettings settings = OVAdRetrySettings::ironSourceInterstitial();
  OVAdRetryPolicy policy(settings);
  for (int i = 0; i < 10; ++i) {
    policy.countFailure();
    policy.performRetry({});  // each retry is an attempt
  }
  EXPECT_EQ(policy.totalLoadAttempts(), 10);
  // Sets the retry count back from 10 to 0. Otherwise the maximum would answer first and the rate
  // brake would not be reached. The totals stay at 10 failures and 10 attempts.
  policy.resetRetryState();
  // Brings the totals to 10 failures in 11 attempts, a rate of about 0.91, and the retry count to
  // 1, so that its later return to 0 can be seen.
  policy.performRetry({});
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::BrakedByFailureRate);
  const double brakeTime = platform::Clock::nowSeconds();
  EXPECT_DOUBLE_EQ(policy.lastRetryTime(), brakeTime);

  // 1800 minus 1799 leaves the one second reported as remaining.
  env.advance(1799s);
  auto decision = policy.shouldRetry();
  EXPECT_EQ(decision.verdict, OVAdRetryVerdict::Paused);
  EXPECT_DOUBLE_EQ(decision.pauseRemainingSeconds, 1.0);

  // Lower the rate to 10/13 so that the end of the pause lets retries run again.
  policy.countAttempt();
  policy.countAttempt();
  // Elapsed time now equals the pause length, and the pause holds only while it is smaller, so it
  // ends exactly here. The rate of 10/13, about 0.77, then lets the same call allow a retry.
  env.advance(1s);
  decision = policy.shouldRetry();
  EXPECT_TRUE(decision.pauseExpired);
  EXPECT_TRUE(decision.allowed());
  EXPECT_EQ(policy.retryCount(), 0);
  EXPECT_FALSE(policy.isRetryPaused());
}

// Time passing does not lower the rate, which stays at 10/10. The call that ends the pause
// therefore also starts a new one, and its decision carries both facts.
TEST_F(OVAdRetryPolicyTest, ATimedPauseEngagesAgainWhileTheRateStaysHigh) {
  OVAdRetryPolicy policy(OVAdRetrySettings::ironSourceInterstitial());
  for (int i = 0; i < 10; ++i) {
    policy.countFailure();
    policy.countAttempt();
  }
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::BrakedByFailureRate);
  env.advance(1800s);
  const auto decision = policy.shouldRetry();
  EXPECT_TRUE(decision.pauseExpired);
  EXPECT_EQ(decision.verdict, OVAdRetryVerdict::BrakedByFailureRate);
  // The brake moved the start time forward, so the new pause gets its full length and does not
  // expire on the next call.
  EXPECT_DOUBLE_EQ(policy.lastRetryTime(), platform::Clock::nowSeconds()) << "a new pause";
}

// Retry count, last retry time and pending timer are cleared for all three formats; the totals are
// what differ.
TEST_F(OVAdRetryPolicyTest, WhatASuccessResets) {
  struct Case {
    std::string name;
    OVAdRetrySettings settings;
    int64_t failuresAfter;
    int64_t attemptsAfter;
  };
  // Each case starts from 3 failures and 3 attempts. IronSource rewarded adds the success as a 4th
  // attempt, MAX rewarded clears both totals, and MAX banner leaves them alone.
  const std::vector<Case> cases = {
      {"IronSource rewarded: an attempt, totals kept", OVAdRetrySettings::ironSourceRewarded(), 3,
       4},
      {"MAX rewarded: totals too", OVAdRetrySettings::maxRewarded(), 0, 0},
      {"MAX banner: nothing counted", OVAdRetrySettings::maxBanner(), 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVAdRetryPolicy policy(c.settings);
    for (int i = 0; i < 3; ++i) {
      policy.countFailure();
      policy.countAttempt();
    }
    // Gives the success something to clear: a retry count of 1, a retry time and, on the next
    // line, a pending timer.
    policy.performRetry({});
    ASSERT_TRUE(policy.scheduleRetryWithDelay(5, [] {}));
    policy.recordSuccess();
    EXPECT_EQ(policy.retryCount(), 0);
    EXPECT_DOUBLE_EQ(policy.lastRetryTime(), 0.0);
    EXPECT_FALSE(policy.hasPendingRetry());
    EXPECT_EQ(policy.totalFailureCount(), c.failuresAfter);
    EXPECT_EQ(policy.totalLoadAttempts(), c.attemptsAfter);
  }
}

// The two loads add different amounts, 1 and 10, so the final 10 shows that the second ran once
// and the first did not run at all.
TEST_F(OVAdRetryPolicyTest, SchedulingAgainReplacesThePendingRetry) {
  OVAdRetryPolicy policy;
  int loads = 0;
  ASSERT_TRUE(policy.scheduleRetryWithDelay(5, [&loads] { ++loads; }));
  ASSERT_TRUE(policy.scheduleRetryWithDelay(10, [&loads] { loads += 10; }));
  env.advance(9s);
  EXPECT_EQ(loads, 0);
  env.advance(1s);
  EXPECT_EQ(loads, 10);
  EXPECT_EQ(policy.retryCount(), 1);
  EXPECT_DOUBLE_EQ(policy.lastRetryTime(), platform::Clock::nowSeconds());
  // The timer that fired is still stored in the policy, so this depends on it no longer being
  // active.
  EXPECT_FALSE(policy.hasPendingRetry());
}

TEST_F(OVAdRetryPolicyTest, ACancelledRetryNeverRuns) {
  OVAdRetryPolicy policy;
  int loads = 0;
  policy.scheduleRetryWithDelay(1, [&loads] { ++loads; });
  EXPECT_TRUE(policy.hasPendingRetry());
  policy.cancelRetryTimer();
  env.advance(10s);
  EXPECT_EQ(loads, 0);
  // A retry is counted when it runs, not when it is scheduled, so a cancelled one leaves no trace.
  EXPECT_EQ(policy.retryCount(), 0);
}

TEST_F(OVAdRetryPolicyTest, APolicyGoneWithItsManagerRetriesNothing) {
  int loads = 0;
  auto policy = std::make_unique<OVAdRetryPolicy>();
  policy->scheduleRetryWithDelay(1, [&loads] { ++loads; });
  // Destroying the policy cancels its timer. The counter is declared before the policy and
  // outlives it, so a late call would be seen.
  policy.reset();
  env.advance(10s);
  EXPECT_EQ(loads, 0);
}

// Three formats, three answers to a pause: the timer fires but does nothing, it fires and retries,
// or scheduling is refused and returns false.
TEST_F(OVAdRetryPolicyTest, WhatATimerDoesWhilePaused) {
  struct Case {
    std::string name;
    OVAdRetrySettings settings;
    bool scheduled;
    int loads;
  };
  const std::vector<Case> cases = {
      {"IronSource rewarded: the timer does nothing", OVAdRetrySettings::ironSourceRewarded(), true,
       0},
      {"IronSource interstitial: the timer retries", OVAdRetrySettings::ironSourceInterstitial(),
       true, 1},
      {"MAX rewarded: nothing is scheduled", OVAdRetrySettings::maxRewarded(), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVAdRetryPolicy policy(c.settings);
    // Ten failures in ten attempts are enough to brake all three formats, the IronSource ones by
    // rate and MAX rewarded by failure count.
    for (int i = 0; i < 10; ++i) {
      policy.countFailure();
      policy.countAttempt();
    }
    ASSERT_FALSE(policy.shouldRetry().allowed());
    ASSERT_TRUE(policy.isRetryPaused());
    int loads = 0;
    EXPECT_EQ(policy.scheduleRetryWithDelay(1, [&loads] { ++loads; }), c.scheduled);
    // Far shorter than the interstitial's pause of 1800 seconds, so its retry runs while the pause
    // is still on.
    env.advance(2s);
    EXPECT_EQ(loads, c.loads);
  }
}

// Both loads run and both retries are counted; the formats differ in whether the retry also enters
// the attempts used for the failure rate.
TEST_F(OVAdRetryPolicyTest, ARetryCountsAnAttemptWhereTheFormatSaysSo) {
  OVAdRetryPolicy interstitial(OVAdRetrySettings::ironSourceInterstitial());
  OVAdRetryPolicy rewarded(OVAdRetrySettings::ironSourceRewarded());
  int loads = 0;
  interstitial.performRetry([&loads] { ++loads; });
  rewarded.performRetry([&loads] { ++loads; });
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(interstitial.totalLoadAttempts(), 1);
  EXPECT_EQ(rewarded.totalLoadAttempts(), 0);
  EXPECT_EQ(interstitial.retryCount(), 1);
}

TEST_F(OVAdRetryPolicyTest, TheFailureRateIsZeroWithoutAttemptsAndFailuresCountAsTheFormatSays) {
  OVAdRetryPolicy standard(OVAdRetrySettings::ironSourceRewarded());
  EXPECT_DOUBLE_EQ(standard.calculateFailureRate(), 0.0);
  standard.recordFailure();
  EXPECT_EQ(standard.totalLoadAttempts(), 1);
  EXPECT_DOUBLE_EQ(standard.calculateFailureRate(), 1.0);

  // With these settings attempts come from retries, so a first failure leaves 1 failure and 0
  // attempts. The rate is then reported as 0 and not as a division by zero.
  OVAdRetryPolicy interstitial(OVAdRetrySettings::ironSourceInterstitial());
  interstitial.recordFailure();
  EXPECT_EQ(interstitial.totalFailureCount(), 1);
  EXPECT_EQ(interstitial.totalLoadAttempts(), 0);
  EXPECT_DOUBLE_EQ(interstitial.calculateFailureRate(), 0.0);
}

TEST_F(OVAdRetryPolicyTest, InitializeRetrySettingsClearsEverything) {
  OVAdRetryPolicy policy(OVAdRetrySettings::maxInterstitial());
  // Five failures reach the count brake, so the next two lines leave a pause and a retry count of
  // 1 to be cleared.
  for (int i = 0; i < 5; ++i) policy.recordFailure();
  policy.shouldRetry();
  policy.performRetry({});
  policy.initializeRetrySettings();
  EXPECT_EQ(policy.retryCount(), 0);
  EXPECT_EQ(policy.totalFailureCount(), 0);
  EXPECT_EQ(policy.totalLoadAttempts(), 0);
  EXPECT_FALSE(policy.isRetryPaused());
  // Maximum and interval come from the settings and survive the reset.
  EXPECT_EQ(policy.maxRetryCount(), 5);
  EXPECT_DOUBLE_EQ(policy.baseRetryInterval(), 5.0);
  EXPECT_DOUBLE_EQ(policy.calculateRetryDelay(), 5.0);
}

// Lifting the pause clears a flag, not its cause: the 5 failures still meet the brake, so the next
// question engages it again and reports it as new.
TEST_F(OVAdRetryPolicyTest, LiftingThePauseKeepsTheCounts) {
  OVAdRetryPolicy policy(OVAdRetrySettings::maxInterstitial());
  for (int i = 0; i < 5; ++i) policy.recordFailure();
  policy.shouldRetry();
  policy.liftPause();
  EXPECT_FALSE(policy.isRetryPaused());
  EXPECT_EQ(policy.shouldRetry().verdict, OVAdRetryVerdict::BrakedByFailureCount)
      << "the count stays at the brake";
  // Both steps are needed. With the totals cleared but the flag still set, the answer would be
  // Paused.
  policy.resetTotals();
  policy.liftPause();
  EXPECT_TRUE(policy.shouldRetry().allowed());
}

}  // namespace
}  // namespace orvane
