#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "sdk/ads/format/OVAdRetrySettings.h"

namespace orvane {

// Why shouldRetry() answered as it did, so that each manager logs its own lines.
enum class OVAdRetryVerdict {
  Allowed,
  MaxRetriesReached,     // retryCount has reached maxRetryCount
  Paused,                // the brake is on (pauseRemainingSeconds says how long, for timed pauses)
  BrakedByFailureCount,  // this call turned the brake on: too many failures
  BrakedByFailureRate,   // this call turned the brake on: failure rate too high
};

struct OVAdRetryDecision {
  OVAdRetryVerdict verdict = OVAdRetryVerdict::Allowed;
  bool pauseExpired = false;  // a timed pause ran out during this call (retry count back at 0)
  double failureRate = 0.0;   // at the time of the call
  double pauseRemainingSeconds = 0.0;
  bool allowed() const { return verdict == OVAdRetryVerdict::Allowed; }
};

// The load-retry rule every format manager shares: counters of failures and attempts, the
// back-off delay, the brake and the one-shot retry timer on the main queue. A manager owns one,
// built from its format's settings, calls the counting operations where its format counts, asks
// shouldRetry() and schedules with the manager's load as the retry. Main thread only.
//
// The checks of shouldRetry(), in order: a timed pause that has run out ends (retry count 0); a
// failure count at the brake pauses; the retry count at its maximum refuses; a pause refuses; a
// failure rate above the brake (with the minimum of attempts) pauses; otherwise a retry may run.
class OVAdRetryPolicy {
 public:
  explicit OVAdRetryPolicy(const OVAdRetrySettings& settings = {});
  ~OVAdRetryPolicy();
  OVAdRetryPolicy(const OVAdRetryPolicy&) = delete;
  OVAdRetryPolicy& operator=(const OVAdRetryPolicy&) = delete;

  const OVAdRetrySettings& settings() const;

  // initializeRetrySettings: counters and totals 0, no pause, no timer.
  void initializeRetrySettings();
  // resetRetryState: retry count 0, last retry time 0, pause lifted, pending timer cancelled.
  // The totals stay.
  void resetRetryState();
  void resetTotals();  // failures and attempts back to 0
  void liftPause();    // only the pause flag

  // updateFailureStatistics: one failure (and, where the format says so, one attempt).
  void recordFailure();
  // A successful load: one attempt where the format counts it, then resetRetryState() (and the
  // totals where the format says so).
  void recordSuccess();
  void countAttempt();  // for formats that count load calls
  void countFailure();  // one failure only

  OVAdRetryDecision shouldRetry();
  double calculateRetryDelay() const;  // seconds
  double calculateFailureRate() const;

  // scheduleRetryWithDelay: cancels a pending timer and starts a one-shot timer on the main
  // queue. When it fires (see the settings for a pause) performRetry() runs with `load`, which
  // must hold its manager weakly. False, and nothing scheduled, when the format refuses
  // scheduling while paused.
  bool scheduleRetryWithDelay(double seconds, std::function<void()> load);
  void cancelRetryTimer();
  bool hasPendingRetry() const;
  // performRetry: retry count + 1, last retry time now (and one attempt where counted), then load.
  void performRetry(const std::function<void()>& load);

  int64_t retryCount() const;
  int64_t maxRetryCount() const;
  double baseRetryInterval() const;
  int64_t totalFailureCount() const;
  int64_t totalLoadAttempts() const;
  bool isRetryPaused() const;
  double lastRetryTime() const;  // seconds since 1970; 0 when none

 private:
  struct State;
  static void retryOnce(State& state, const std::function<void()>& load);
  std::shared_ptr<State> state_;
};

}  // namespace orvane
