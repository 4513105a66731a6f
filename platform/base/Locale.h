#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ProcessInfo.h"

namespace orvane::platform {

// The device's locale and time zone. One value is current for the whole process: the host's by
// default, a fixed one in tests. Every formatter and calendar takes its zone and locale from
// here, never from ICU's defaults.
class Locale {
 public:
  // `localeIdentifier` like "en_US" or "zh_Hans_CN"; `timeZoneIdentifier` an IANA name. Without
  // preferred languages, the locale's own language is the only one ("en-US").
  Locale(std::string localeIdentifier, std::string timeZoneIdentifier,
         std::vector<std::string> preferredLanguages = {});

  static Locale current();
  static void setCurrent(Locale locale);
  // Back to the host's values, read again from ProcessInfo's environment.
  static void reset();

  // The host's values: the zone from TZ, else the /etc/localtime link, else
  // "UTC"; the locale from LC_ALL, else LANG, else "en_US"; preferred languages from LANGUAGE.
  static Locale fromEnvironment(const ProcessInfo::Environment& environment,
                                const std::string& localtimePath = "/etc/localtime");

  const std::string& localeIdentifier() const { return localeIdentifier_; }
  std::string languageCode() const;  // "en"
  std::string regionCode() const;    // "US"; empty when the locale names none
  const std::string& timeZoneIdentifier() const { return timeZoneIdentifier_; }
  // BCP 47 tags, most preferred first ("en-US", "zh-Hans-CN").
  const std::vector<std::string>& preferredLanguages() const { return preferredLanguages_; }

  // The zone's offset from GMT at a wall time (milliseconds since 1970), daylight saving included.
  int32_t secondsFromGMT(int64_t wallMillis) const;
  // At the clock's current time.
  int32_t secondsFromGMT() const;

  // Whether ICU knows the zone by this name.
  static bool isKnownTimeZone(std::string_view identifier);

  bool operator==(const Locale& other) const = default;

 private:
  std::string localeIdentifier_;
  std::string timeZoneIdentifier_;
  std::vector<std::string> preferredLanguages_;
};

}  // namespace orvane::platform
