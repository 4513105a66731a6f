#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Locale.h"

namespace orvane::platform {

// Dates as text by an ICU pattern ("yyyy-MM-dd HH:mm:ss.SSS", "yyyy-MM-dd'T'HH:mm:ssZZZZZ"), in
// a given time zone and locale: the current Locale's unless set. Dates are wall milliseconds
// since 1970. A value type; cheap to copy.
class DateFormat {
 public:
  explicit DateFormat(std::string pattern, const Locale& locale = Locale::current());
  DateFormat(std::string pattern, std::string timeZoneIdentifier, std::string localeIdentifier);

  const std::string& dateFormat() const { return pattern_; }
  void setDateFormat(std::string pattern) { pattern_ = std::move(pattern); }
  const std::string& timeZone() const { return timeZone_; }
  void setTimeZone(std::string identifier) { timeZone_ = std::move(identifier); }
  const std::string& locale() const { return locale_; }
  void setLocale(std::string identifier) { locale_ = std::move(identifier); }

  // ICU takes any pattern: letters it does not know print nothing.
  std::string stringFromDate(int64_t wallMillis) const;
  // None unless the whole text matches the pattern strictly.
  std::optional<int64_t> dateFromString(std::string_view text) const;

  // One-off conversions in the current Locale's zone and locale.
  static std::string format(int64_t wallMillis, std::string_view pattern);
  static std::optional<int64_t> parse(std::string_view text, std::string_view pattern);

 private:
  std::string pattern_;
  std::string timeZone_;
  std::string locale_;
};

}  // namespace orvane::platform
