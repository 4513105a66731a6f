/*
 * Decides whether and when a failed ad load is tried again. After a failure the manager updates
 * the counters, asks shouldRetry(), takes calculateRetryDelay() and passes it to
 * scheduleRetryWithDelay(); when the timer fires, retryOnce() counts the retry and calls the load.
 * The delay depends on the retry count, so it is read before that retry runs. Counters, pause flag
 * and timer sit in a shared State, which lets a timer callback find out that its policy is gone.
 */
#include "sdk/ads/format/OVAdRetryPolicy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/Timer.h"

namespace orvane {

namespace dispatch = platform::dispatch;

// The retry count covers the current run of failures and returns to 0 on success, while the two
// totals can outlive successes. lastRetryTime has a second use: when the rate brake engages, it
// marks the start of the pause.
struct OVAdRetryPolicy::State {
  OVAdRetrySettings settings;
  int64_t retryCount = 0;
  int64_t totalFailureCount = 0;
  int64_t totalLoadAttempts = 0;
  bool isRetryPaused = false;
  double lastRetryTime = 0.0;
  std::optional<dispatch::Timer> retryTimer;
};

// Static and working on State alone, so the timer callback can use it without a policy pointer.
// The counters change before the load is called, so a load that fails at once and asks again
// already sees this retry counted. An empty load is counted but not called.
void OVAdRetryPolicy::retryOnce(State& state, const std::function<void()>& load) {
  ++state.retryCount;
  state.lastRetryTime = platform::Clock::nowSeconds();
  if (state.settings.retryCountsAttempt) ++state.totalLoadAttempts;
  if (load) load();
}

OVAdRetryPolicy::OVAdRetryPolicy(const OVAdRetrySettings& settings)
    : state_(std::make_shared<State>()) {
  state_->settings = settings;
}

OVAdRetryPolicy::~OVAdRetryPolicy() { cancelRetryTimer(); }

const OVAdRetrySettings& OVAdRetryPolicy::settings() const { return state_->settings; }

void OVAdRetryPolicy::initializeRetrySettings() {
  resetRetryState();
  resetTotals();
}

void OVAdRetryPolicy::resetRetryState() {
  cancelRetryTimer();
  state_->retryCount = 0;
  state_->lastRetryTime = 0.0;
  state_->isRetryPaused = false;
}

void OVAdRetryPolicy::resetTotals() {
  state_->totalFailureCount = 0;
  state_->totalLoadAttempts = 0;
}

void OVAdRetryPolicy::liftPause() { state_->isRetryPaused = false; }

void OVAdRetryPolicy::recordFailure() {
  ++state_->totalFailureCount;
  if (state_->settings.failureCountsAttempt) ++state_->totalLoadAttempts;
}

void OVAdRetryPolicy::recordSuccess() {
  // The attempt is added before the totals may be reset; the other way round, a format with both
  // settings would start again at 1 instead of 0.
  if (state_->settings.successCountsAttempt) ++state_->totalLoadAttempts;
  resetRetryState();
  if (state_->settings.successResetsTotals) resetTotals();
}

void OVAdRetryPolicy::countAttempt() { ++state_->totalLoadAttempts; }

void OVAdRetryPolicy::countFailure() { ++state_->totalFailureCount; }

double OVAdRetryPolicy::calculateFailureRate() const {
  // Avoids a division by zero. Failures and attempts are counted separately, so the result can
  // exceed 1: 6 failures with 5 counted attempts give 1.2.
  if (state_->totalLoadAttempts <= 0) return 0.0;
  return static_cast<double>(state_->totalFailureCount) /
         static_cast<double>(state_->totalLoadAttempts);
}

OVAdRetryDecision OVAdRetryPolicy::shouldRetry() {
  State& s = *state_;
  const OVAdRetrySettings& rule = s.settings;
  OVAdRetryDecision decision;
  // Returns a copy of the decision, so the pause fields have to be filled in before this is
  // called.
  auto answer = [&](OVAdRetryVerdict verdict) {
    decision.verdict = verdict;
    decision.failureRate = calculateFailureRate();
    return decision;
  };

  if (s.isRetryPaused && rule.pauseSeconds) {
    const double elapsed = platform::Clock::nowSeconds() - s.lastRetryTime;
    if (elapsed < *rule.pauseSeconds) {
      decision.pauseRemainingSeconds = *rule.pauseSeconds - elapsed;
      return answer(OVAdRetryVerdict::Paused);
    }
    // The checks below still run after the pause ends, so one call can report pauseExpired and
    // also engage the brake again.
    s.isRetryPaused = false;
    s.retryCount = 0;
    decision.pauseExpired = true;
  }
  if (rule.brakeFailureCount && s.totalFailureCount >= *rule.brakeFailureCount) {
    // Tells a brake engaged by this call from one that was already on, so that a manager can log
    // the engagement once and Paused afterwards.
    const bool wasPaused = s.isRetryPaused;
    s.isRetryPaused = true;
    return answer(wasPaused ? OVAdRetryVerdict::Paused : OVAdRetryVerdict::BrakedByFailureCount);
  }
  if (s.retryCount >= rule.maxRetryCount) return answer(OVAdRetryVerdict::MaxRetriesReached);
  if (s.isRetryPaused) return answer(OVAdRetryVerdict::Paused);
  // The comparison is strict: with a threshold of 0.8, 8 failures in 10 attempts still pass and 9
  // in 11 do not.
  if (rule.brakeFailureRate && s.totalLoadAttempts >= rule.brakeMinAttempts &&
      calculateFailureRate() > *rule.brakeFailureRate) {
    s.isRetryPaused = true;
    // A timed pause runs from the moment the brake engaged.
    s.lastRetryTime = platform::Clock::nowSeconds();
    return answer(OVAdRetryVerdict::BrakedByFailureRate);
  }
  return answer(OVAdRetryVerdict::Allowed);
}

double OVAdRetryPolicy::calculateRetryDelay() const {
  const OVAdRetrySettings& rule = state_->settings;
  // Without a maximum delay the interval stays flat. With one it doubles per retry already made: a
  // base of 5 gives 5, 10, 20, 40, 80 for counts 0 to 4, until the cap applies.
  if (!rule.maxRetryDelay) return rule.baseRetryInterval;
  const double grown =
      rule.baseRetryInterval * std::pow(2.0, static_cast<double>(state_->retryCount));
  return std::min(grown, *rule.maxRetryDelay);
}

bool OVAdRetryPolicy::scheduleRetryWithDelay(double seconds, std::function<void()> load) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Refusing comes before the cancel, so a timer that is already pending stays in place.
  if (state_->isRetryPaused && state_->settings.refusesSchedulingWhilePaused) return false;
  cancelRetryTimer();
  // A negative delay is raised to 0.
  const auto delay = std::chrono::duration_cast<dispatch::Duration>(
      std::chrono::duration<double>(std::max(seconds, 0.0)));
  // The timer holds the policy's state weakly: a manager gone with its policy retries nothing.
  std::weak_ptr<State> weakState = state_;
  state_->retryTimer =
      dispatch::Timer::oneShot(dispatch::mainQueue(), delay, [weakState, load = std::move(load)] {
        // The lock keeps State alive until the load returns, even if the load destroys the policy.
        auto state = weakState.lock();
        if (!state) return;
        // Checked when the timer fires because the brake may have engaged after scheduling.
        if (state->isRetryPaused && !state->settings.firesWhilePaused) return;
        retryOnce(*state, load);
      });
  return true;
}

void OVAdRetryPolicy::cancelRetryTimer() {
  if (!state_->retryTimer) return;
  state_->retryTimer->cancel();
  state_->retryTimer.reset();
}

bool OVAdRetryPolicy::hasPendingRetry() const {
  // A timer that has fired stays stored until the next cancel, so its presence alone does not mean
  // a retry is pending.
  return state_->retryTimer && state_->retryTimer->isActive();
}

// Runs at once: it neither looks at the pause nor cancels a pending timer.
void OVAdRetryPolicy::performRetry(const std::function<void()>& load) { retryOnce(*state_, load); }

int64_t OVAdRetryPolicy::retryCount() const { return state_->retryCount; }
int64_t OVAdRetryPolicy::maxRetryCount() const { return state_->settings.maxRetryCount; }
double OVAdRetryPolicy::baseRetryInterval() const { return state_->settings.baseRetryInterval; }
int64_t OVAdRetryPolicy::totalFailureCount() const { return state_->totalFailureCount; }
int64_t OVAdRetryPolicy::totalLoadAttempts() const { return state_->totalLoadAttempts; }
bool OVAdRetryPolicy::isRetryPaused() const { return state_->isRetryPaused; }
double OVAdRetryPolicy::lastRetryTime() const { return state_->lastRetryTime; }

}  // namespace orvane
