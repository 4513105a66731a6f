/*
 * Judges a fan-out from its counts and turns times, statistics, JSON and URLs into the forms the
 * lifecycle classes keep, show or log. The functions hold no state of their own. nowSeconds() runs
 * the wall clock through seconds(), so stored dates and durations share one conversion.
 */
#include "sdk/facade/lifecycle/LifecycleSupport.h"

#include "platform/base/format.h"
#include "platform/system/SystemLog.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::lifecycle {

Outcome classify(const Tally& tally) {
  if (tally.total == 0) return Outcome::NoReceivers;
  if (tally.successes == 0) return Outcome::NoneHandled;
  if (tally.failures == 0) return Outcome::AllHandled;
  return Outcome::SomeHandled;
}

std::string statisticsDescription(std::string_view className, uint64_t total, uint64_t successes,
                                  uint64_t failures, double averageSeconds) {
  return format("<%@: total=%lu, success=%lu, failed=%lu, avgTime=%.3fms>", className, total,
                successes, failures, averageSeconds * 1000);
}

double seconds(platform::Clock::Duration wallTime) {
  const int64_t nanoseconds = wallTime.count();
  constexpr int64_t kPerSecond = 1000000000;
  // Whole seconds apart from the rest, so large values keep their nanoseconds.
  const int64_t whole = nanoseconds / kPerSecond;
  // 1,500,000,123 ns splits into whole 1 and rest 500,000,123. Division truncates toward zero, so
  // a negative span gives both parts the same sign.
  const int64_t rest = nanoseconds % kPerSecond;
  return static_cast<double>(whole) + static_cast<double>(rest) / kPerSecond;
}

double nowSeconds() { return seconds(platform::Clock::wallTime()); }

std::optional<std::string> prettyJSON(const Json& value, std::string& error) {
  try {
    return value.dump(2);
  } catch (const Json::exception& e) {
    // On success `error` keeps its old text, so test the result.
    error = e.what();
    return std::nullopt;
  }
}

void writeSystemLog(std::string_view className, std::string_view text) {
  platform::SystemLog::write("com.orvane", className, platform::LogType::Default, true, text);
}

std::string loggableURL(const platform::URL& url) { return KVLogUtils::urlForLogging(url); }

}  // namespace orvane::lifecycle
