#pragma once

#include <cstdint>
#include <optional>

#include "sdk/ads/strategy/KVAdScene.h"

namespace orvane {

// The strategy layer's stored launch counts and show records, in the standard user-defaults
// store: "OVAdStrategy…" keys, the per-scene ones with the decimal scene number appended, times
// as dates. Days are calendar days in the device's time zone. The caller serialises access.
class KVAdStrategyShowRecords {
 public:
  static constexpr const char* kInstallTimeKey = "OVAdStrategyInstallTime";
  static constexpr const char* kLastLaunchTimeKey = "OVAdStrategyLastLaunchTime";
  static constexpr const char* kLaunchCountKey = "OVAdStrategyLaunchCount";
  static constexpr const char* kLastShowTimePrefix = "OVAdStrategyLastShowTime_";
  static constexpr const char* kDailyDatePrefix = "OVAdStrategyDailyDate_";
  static constexpr const char* kDailyCountPrefix = "OVAdStrategyDailyCount_";
  static constexpr const char* kLastShowLaunchPrefix = "OVAdStrategyLastShowLaunch_";

  struct Launch {
    double installTime = 0;  // seconds since 1970
    int64_t launchCount = 0;
  };

  KVAdStrategyShowRecords() = delete;

  // Counts this launch, unless the last counted one was less than 5 seconds ago; the install
  // time is stored on the first launch seen.
  static Launch countLaunch();

  static int64_t launchCount();
  static std::optional<int64_t> lastLaunchTime();  // wall milliseconds
  static std::optional<int64_t> lastShowTime(KVAdScene scene);
  static int64_t lastShowLaunch(KVAdScene scene);

  // Whether `limit` shows were recorded today. A daily counter of an earlier day restarts at 0
  // here, even when no show follows.
  static bool isDailyLimitReached(KVAdScene scene, int64_t limit);
  // One show now: the last show time, today's count and the launch it happened in.
  static void recordShow(KVAdScene scene);

  // Whether two wall times fall on one calendar day of the device's time zone.
  static bool isSameDay(int64_t firstMillis, int64_t secondMillis);
};

}  // namespace orvane
