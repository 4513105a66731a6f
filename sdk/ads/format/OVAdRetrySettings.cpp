#include "sdk/ads/format/OVAdRetrySettings.h"

namespace orvane {

OVAdRetrySettings OVAdRetrySettings::ironSourceRewarded() {
  OVAdRetrySettings settings;
  settings.maxRetryCount = 5;
  settings.baseRetryInterval = 5.0;
  settings.maxRetryDelay = 80.0;
  settings.brakeFailureRate = 0.8;
  settings.brakeMinAttempts = 10;
  return settings;
}

OVAdRetrySettings OVAdRetrySettings::ironSourceInterstitial() {
  OVAdRetrySettings settings = ironSourceRewarded();
  settings.pauseSeconds = 1800.0;
  // Failures are load and display failures; attempts are the retries performed.
  settings.failureCountsAttempt = false;
  settings.successCountsAttempt = false;
  settings.retryCountsAttempt = true;
  settings.firesWhilePaused = true;
  return settings;
}

OVAdRetrySettings OVAdRetrySettings::ironSourceBanner() {
  OVAdRetrySettings settings = ironSourceRewarded();
  settings.pauseSeconds = 1800.0;
  // The banner counts neither attempts nor failures, so its brake never engages.
  settings.failureCountsAttempt = false;
  settings.successCountsAttempt = false;
  settings.firesWhilePaused = true;
  return settings;
}

OVAdRetrySettings OVAdRetrySettings::maxRewarded() {
  OVAdRetrySettings settings;
  settings.maxRetryCount = 5;
  settings.baseRetryInterval = 2.0;
  settings.maxRetryDelay = 60.0;
  settings.brakeFailureCount = 6;
  settings.brakeFailureRate = 0.8;
  settings.brakeMinAttempts = 6;
  settings.successCountsAttempt = false;
  settings.successResetsTotals = true;
  settings.firesWhilePaused = true;
  settings.refusesSchedulingWhilePaused = true;
  return settings;
}

OVAdRetrySettings OVAdRetrySettings::maxInterstitial() {
  OVAdRetrySettings settings;
  settings.maxRetryCount = 5;
  settings.baseRetryInterval = 5.0;  // fixed
  settings.brakeFailureCount = 5;
  settings.failureCountsAttempt = false;
  settings.successCountsAttempt = false;
  settings.successResetsTotals = true;  // a single-mode success; dual successes leave it alone
  settings.firesWhilePaused = true;
  return settings;
}

OVAdRetrySettings OVAdRetrySettings::maxBanner() {
  OVAdRetrySettings settings;
  settings.maxRetryCount = 3;
  settings.baseRetryInterval = 1.0;
  settings.maxRetryDelay = 30.0;
  settings.brakeFailureRate = 0.8;
  settings.brakeMinAttempts = 1;
  // Every load call counts as an attempt (countAttempt()); a failure only as a failure.
  settings.failureCountsAttempt = false;
  settings.successCountsAttempt = false;
  settings.firesWhilePaused = true;
  return settings;
}

}  // namespace orvane
