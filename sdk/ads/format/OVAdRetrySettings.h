#pragma once

#include <cstdint>
#include <optional>

namespace orvane {

// The numbers of one format manager's load-retry rule (OVAdRetryPolicy). Every manager takes the
// preset of its format below; the fields say what differs between them.
struct OVAdRetrySettings {
  int64_t maxRetryCount = 5;
  // Seconds. With a cap the delay is base × 2^retryCount up to the cap; without one it is fixed.
  double baseRetryInterval = 5.0;
  std::optional<double> maxRetryDelay;

  // The brake: retries pause when the failure rate (failures / attempts, 0 without attempts) is
  // above brakeFailureRate with at least brakeMinAttempts attempts, or when at least
  // brakeFailureCount failures are counted. Either may be absent.
  std::optional<double> brakeFailureRate;
  int64_t brakeMinAttempts = 0;
  std::optional<int64_t> brakeFailureCount;

  // None: a pause lasts until the next success. Otherwise it ends by itself this many seconds
  // after it began, and the retry count starts again at 0.
  std::optional<double> pauseSeconds;

  // What the counting operations count.
  bool failureCountsAttempt = true;  // recordFailure() also adds an attempt
  bool successCountsAttempt = true;  // recordSuccess() adds an attempt
  bool retryCountsAttempt = false;   // every performed retry adds an attempt
  bool successResetsTotals = false;  // recordSuccess() also zeroes failures and attempts

  // A retry timer that fires while paused still retries (otherwise it does nothing); a schedule
  // request while paused is refused (otherwise the timer starts anyway).
  bool firesWhilePaused = false;
  bool refusesSchedulingWhilePaused = false;

  // The formats' presets.
  static OVAdRetrySettings ironSourceRewarded();      // 5 retries, 5..80 s, brake > 0.8 after 10
  static OVAdRetrySettings ironSourceInterstitial();  // as rewarded, brake for 1800 s
  static OVAdRetrySettings ironSourceBanner();        // 5 retries, 5..80 s, pause 1800 s
  static OVAdRetrySettings maxRewarded();      // 5 retries, 2..60 s, brake at 6 failures or > 0.8
  static OVAdRetrySettings maxInterstitial();  // 5 retries, fixed 5 s, brake at 5 failures
  static OVAdRetrySettings maxBanner();        // 3 retries, 1..30 s, brake > 0.8
};

}  // namespace orvane
