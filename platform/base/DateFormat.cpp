#include "platform/base/DateFormat.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace orvane::platform {

namespace {

using Prototype = std::shared_ptr<const icu::SimpleDateFormat>;

icu::Locale icuLocaleFor(const std::string& identifier) {
  // ICU takes an empty name for its default locale.
  return icu::Locale(identifier.empty() ? "en_US" : identifier.c_str());
}

// Compiled patterns by (pattern, locale). Each is immutable once cached; callers format with a
// clone that gets its own calendar and zone.
class PatternCache {
 public:
  Prototype get(const std::string& pattern, const std::string& locale) {
    // Held while compiling too, so threads that ask for the same new pattern wait for one
    // compilation instead of each doing their own.
    std::lock_guard lock(mutex_);
    auto key = std::make_pair(pattern, locale);
    if (auto it = compiled_.find(key); it != compiled_.end()) return it->second;
    Prototype prototype = compile(pattern, locale);
    // Nothing is evicted: once 256 pairs are held, a new pair is compiled on every request and
    // returned uncached. Failed compilations are not stored either, so they are tried again next
    // time.
    if (prototype && compiled_.size() < kMaxPatterns) compiled_.emplace(std::move(key), prototype);
    return prototype;
  }

 private:
  static constexpr size_t kMaxPatterns = 256;

  static Prototype compile(const std::string& pattern, const std::string& locale) {
    // A zone in the locale keeps ICU from consulting its own default while it builds the
    // formatter; the real zone is set on every use.
    icu::Locale icuLocale = icuLocaleFor(locale);
    UErrorCode status = U_ZERO_ERROR;
    icuLocale.setKeywordValue("timezone", "Etc/UTC", status);
    // ICU calls do nothing when handed a failed status, so a keyword that could not be set would
    // otherwise make the constructor below fail as well.
    status = U_ZERO_ERROR;
    auto format = std::make_shared<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                          icuLocale, status);
    if (U_FAILURE(status)) return nullptr;
    return format;
  }

  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Prototype> compiled_;
};

PatternCache& cache() {
  // Created on first use and never destroyed, so conversions that run during static destruction
  // still find it.
  static auto* c = new PatternCache();
  return *c;
}

std::unique_ptr<icu::SimpleDateFormat> formatterFor(const std::string& pattern,
                                                    const std::string& zone,
                                                    const std::string& locale) {
  Prototype prototype = cache().get(pattern, locale);
  if (!prototype) return nullptr;
  std::unique_ptr<icu::SimpleDateFormat> format(prototype->clone());
  if (!format) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  // createInstance takes ownership of the zone, and the calendar is owned here until adoptCalendar
  // takes it over.
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), icuLocaleFor(locale),
      status));
  if (U_FAILURE(status) || !calendar) return nullptr;
  // A strict calendar refuses fields out of range; a lenient one would roll month 13 over into
  // January of the next year.
  calendar->setLenient(false);
  format->adoptCalendar(calendar.release());
  // Also applies to the calendar the formatter holds at that moment, so it has to follow the
  // adoption.
  format->setLenient(false);
  return format;
}

}  // namespace

DateFormat::DateFormat(std::string pattern, const Locale& locale)
    : DateFormat(std::move(pattern), locale.timeZoneIdentifier(), locale.localeIdentifier()) {}

// Nothing is compiled or checked here; a pattern ICU rejects shows only at the first conversion.
DateFormat::DateFormat(std::string pattern, std::string timeZoneIdentifier,
                       std::string localeIdentifier)
    : pattern_(std::move(pattern)),
      timeZone_(std::move(timeZoneIdentifier)),
      locale_(std::move(localeIdentifier)) {}

std::string DateFormat::stringFromDate(int64_t wallMillis) const {
  auto format = formatterFor(pattern_, timeZone_, locale_);
  if (!format) return {};
  icu::UnicodeString text;
  format->format(static_cast<UDate>(wallMillis), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<int64_t> DateFormat::dateFromString(std::string_view text) const {
  auto format = formatterFor(pattern_, timeZone_, locale_);
  if (!format) return std::nullopt;
  icu::UnicodeString input =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  icu::ParsePosition position(0);
  UDate date = format->parse(input, position);
  // Success is read from the position, since the returned date cannot tell a failure from a real
  // one. An index of 0 means nothing was consumed, as with an empty pattern, and an index short of
  // the end means text was left over: "yyyy-MM-dd" on "2026-01-01 x" stops at 10 of 12.
  if (position.getErrorIndex() >= 0 || position.getIndex() == 0 ||
      position.getIndex() != input.length())
    return std::nullopt;
  return static_cast<int64_t>(date);
}

std::string DateFormat::format(int64_t wallMillis, std::string_view pattern) {
  return DateFormat(std::string(pattern)).stringFromDate(wallMillis);
}

std::optional<int64_t> DateFormat::parse(std::string_view text, std::string_view pattern) {
  return DateFormat(std::string(pattern)).dateFromString(text);
}

}  // namespace orvane::platform
