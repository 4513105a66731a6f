#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/system/URL.h"

// What the lifecycle machinery's classes share: how a fan-out is judged, how records come back
// newest first, how exports are written and where the classes log.
namespace orvane::lifecycle {

// How a fan-out went, before each deliverer numbers it in its own result type.
enum class Outcome { AllHandled, SomeHandled, NoneHandled, NoReceivers };

// What the receivers of one fan-out did. A receiver that does not take part (a listener without
// the state-change method) counts neither way.
struct Tally {
  uint64_t successes = 0;
  uint64_t failures = 0;
  uint64_t total = 0;
};

// The one classifier of the three deliverers: no receivers; else no success; else no failure;
// else some of each. "No success" comes before "no failure", so a fan-out in which every
// receiver stood aside handled nothing.
Outcome classify(const Tally& tally);

// A result type's numbering of the outcomes, given in the order AllHandled, SomeHandled,
// NoneHandled, NoReceivers.
template <class Result>
Result numberFor(Outcome outcome, const std::array<Result, 4>& numbering) {
  return numbering[static_cast<size_t>(outcome)];
}

// Deliveries that count as successful in the statistics: at least one receiver handled them.
inline bool countsAsSuccess(Outcome outcome) {
  return outcome == Outcome::AllHandled || outcome == Outcome::SomeHandled;
}

// Records (each with a `timestamp`) newest first: the last `limit` of `items` (all of them when
// the limit is 0 or not below their number), reversed, then ordered by timestamp so that a clock
// that went back cannot reorder them, ties keeping the later record first.
template <class Records, class Record = typename Records::value_type>
std::vector<Record> newestFirst(const Records& items, uint64_t limit) {
  size_t first = 0;
  if (limit > 0 && limit < items.size()) first = items.size() - static_cast<size_t>(limit);
  std::vector<Record> newest(items.rbegin(), items.rend() - static_cast<std::ptrdiff_t>(first));
  std::stable_sort(newest.begin(), newest.end(),
                   [](const Record& a, const Record& b) { return a.timestamp > b.timestamp; });
  return newest;
}

// The tail of `items` kept by an export limit: the newest `limit`, still oldest first; all of
// them when the limit is 0 or not below their number.
template <class Records, class Record = typename Records::value_type>
std::vector<Record> exportTail(const Records& items, uint64_t limit) {
  if (limit == 0 || limit >= items.size()) return std::vector<Record>(items.begin(), items.end());
  return std::vector<Record>(items.end() - static_cast<std::ptrdiff_t>(limit), items.end());
}

// The average time of the deliverers' statistics: the time of every counted delivery over the
// successful ones (0 without one), as the reports have always shown it.
inline double averageTime(double totalTime, uint64_t successes) {
  return successes == 0 ? 0 : totalTime / static_cast<double>(successes);
}

// "<OVCallbackStatistics: total=3, success=2, failed=1, avgTime=1.500ms>"
std::string statisticsDescription(std::string_view className, uint64_t total, uint64_t successes,
                                  uint64_t failures, double averageSeconds);

// A wall time or a span of it in seconds, as the lifecycle records keep dates and durations:
// whole seconds and the fraction converted apart, so that milliseconds stay exact. Durations are
// taken from the clock's own values, never by subtracting two dates in seconds.
double seconds(platform::Clock::Duration wallTime);
// Now, seconds since 1970.
double nowSeconds();

// Pretty-printed JSON (two-space indent) for the exports; none when a text in it is not UTF-8,
// with the reason in `error`.
std::optional<std::string> prettyJSON(const Json& value, std::string& error);

// One line straight to the system log, in the category of the class that writes it.
void writeSystemLog(std::string_view className, std::string_view text);

// An opened URL as it may be logged: scheme and host only. Return URLs (Facebook's among them)
// carry tokens in their query and fragment.
std::string loggableURL(const platform::URL& url);

}  // namespace orvane::lifecycle
