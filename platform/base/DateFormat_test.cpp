/*
 * Formats one fixed instant under many patterns, zones and locales, then parses text back to it,
 * so a conversion error shows as a shifted hour, date or millisecond. Tests that set the current
 * Locale depend on the fixture to reset it, or later tests would inherit their zone. The last test
 * runs conversions in parallel against the shared pattern cache.
 */
#include "platform/base/DateFormat.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvane::platform {
namespace {

constexpr int64_t kNewYear = 1767225600123;  // 2026-01-01T00:00:00.123Z, a Thursday
constexpr char kLogPattern[] = "yyyy-MM-dd HH:mm:ss.SSS";
constexpr char kIsoPattern[] = "yyyy-MM-dd'T'HH:mm:ssZZZZZ";

class DateFormatTest : public ::testing::Test {
 protected:
  void TearDown() override { Locale::reset(); }
};

// One table row, filled by position, so the field order has to match the braces in the tables.
struct FormatCase {
  const char* pattern;
  const char* zone;
  const char* locale;
  const char* expected;
};

TEST_F(DateFormatTest, FormatsInTheGivenZoneAndLocale) {
  // Midnight UTC is 08:00 in Shanghai (+8) and 19:00 of the previous day in New York (-5), so the
  // date must move along with the hour. ZZZZZ prints a zero offset as Z.
  const FormatCase cases[] = {
      {kLogPattern, "UTC", "en_US", "2026-01-01 00:00:00.123"},
      {kLogPattern, "Asia/Shanghai", "en_US", "2026-01-01 08:00:00.123"},
      {kIsoPattern, "UTC", "en_US", "2026-01-01T00:00:00Z"},
      {kIsoPattern, "Asia/Shanghai", "en_US", "2026-01-01T08:00:00+08:00"},
      {kIsoPattern, "America/New_York", "en_US", "2025-12-31T19:00:00-05:00"},
      {"yyyyMMdd", "Asia/Kolkata", "en_US", "20260101"},
      {"EEEE", "UTC", "en_US", "Thursday"},
      {"EEEE", "UTC", "fr_FR", "jeudi"},
      {"MMM d, yyyy", "UTC", "en_US", "Jan 1, 2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFormat(c.pattern, c.zone, c.locale).stringFromDate(kNewYear), c.expected)
        << c.pattern << " in " << c.zone << ", " << c.locale;
  }
}

TEST_F(DateFormatTest, DefaultsToTheCurrentLocale) {
  Locale::setCurrent(Locale("en_US", "Asia/Tokyo"));
  EXPECT_EQ(DateFormat::format(kNewYear, "HH:mm"), "09:00");
  DateFormat format("HH:mm");
  // The zone and locale were copied from the current Locale at construction, so setTimeZone below
  // changes this object alone.
  EXPECT_EQ(format.timeZone(), "Asia/Tokyo");
  EXPECT_EQ(format.locale(), "en_US");
  format.setTimeZone("UTC");
  EXPECT_EQ(format.stringFromDate(kNewYear), "00:00");
}

TEST_F(DateFormatTest, ParsesWhatItFormats) {
  DateFormat format(kLogPattern, "Asia/Shanghai", "en_US");
  EXPECT_EQ(format.dateFromString("2026-01-01 08:00:00.123"), kNewYear);
  // The offset in the text wins over the formatter's UTC: 08:00 at +08:00 is 00:00Z. The pattern
  // has no fraction, so the 123 ms are missing from the result.
  EXPECT_EQ(DateFormat(kIsoPattern, "UTC", "en_US").dateFromString("2026-01-01T08:00:00+08:00"),
            kNewYear - 123);
  Locale::setCurrent(Locale("en_US", "UTC"));
  EXPECT_EQ(DateFormat::parse("2026-01-01 00:00:00.123", kLogPattern), kNewYear);
}

TEST_F(DateFormatTest, RejectsTextThatDoesNotMatch) {
  DateFormat format(kLogPattern, "UTC", "en_US");
  // In turn: nothing at all, no digits, a text that ends before the pattern does, month 13 with
  // day 45, and a full match followed by more text.
  for (const char* text : {"", "garbage", "2026-01-01", "2026-13-45 00:00:00.000",
                           "2026-01-01 00:00:00.123 and more"}) {
    EXPECT_FALSE(format.dateFromString(text).has_value()) << text;
  }
}

TEST_F(DateFormatTest, UnusualSettingsStillGiveAnAnswer) {
  const FormatCase cases[] = {
      {"", "UTC", "en_US", ""},
      {"HH:mm", "Mars/Olympus", "en_US", "00:00"},  // an unknown zone is GMT, as ICU has it
      {"HH:mm", "UTC", "", "00:00"},
      {"HH:mm", "UTC", "xx_YY", "00:00"},
      {"yyyy'unterminated", "UTC", "en_US", "2026unterminated"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFormat(c.pattern, c.zone, c.locale).stringFromDate(kNewYear), c.expected)
        << c.pattern << " in " << c.zone << ", " << c.locale;
  }
  // An empty pattern consumes no input, and dateFromString counts a position still at 0 as a
  // failure.
  EXPECT_FALSE(DateFormat("", "UTC", "en_US").dateFromString("2026").has_value());
}

TEST_F(DateFormatTest, FormatsFromManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Both zones share one pattern and locale, hence one cached prototype; a zone set on it
      // instead of on a clone would show up in the other threads' text.
      const char* zone = t % 2 ? "Asia/Shanghai" : "UTC";
      const char* expected = t % 2 ? "2026-01-01 08:00:00.123" : "2026-01-01 00:00:00.123";
      for (int i = 0; i < 100; ++i) {
        if (DateFormat(kLogPattern, zone, "en_US").stringFromDate(kNewYear) != expected) ++wrong;
      }
    });
  }
  // Joined before `wrong` is read, and before the locals the threads hold by reference go away.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace orvane::platform
