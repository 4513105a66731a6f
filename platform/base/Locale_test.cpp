#include "platform/base/Locale.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/base/Clock.h"

namespace orvane::platform {
namespace {

constexpr int64_t kJanuary2026 = 1767225600000;  // 2026-01-01T00:00:00Z
constexpr int64_t kJuly2026 = 1784073600000;     // 2026-07-15T00:00:00Z

class LocaleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Locale::reset();
    ProcessInfo::reset();
    Clock::setSource(nullptr);
  }
  // Where no /etc/localtime is found.
  const std::string missingLink = "/nonexistent/localtime";
};

struct EnvironmentCase {
  const char* label;
  ProcessInfo::Environment environment;
  std::string locale;
  std::string zone;
  std::vector<std::string> languages;
};

TEST_F(LocaleTest, HostValuesComeFromTheEnvironment) {
  const EnvironmentCase cases[] = {
      {"nothing set", {}, "en_US", "UTC", {"en-US"}},
      {"zone and language",
       {{"TZ", "Asia/Shanghai"}, {"LANG", "zh_CN.UTF-8"}},
       "zh_CN",
       "Asia/Shanghai",
       {"zh-CN"}},
      {"zone with a colon", {{"TZ", ":Europe/Paris"}}, "en_US", "Europe/Paris", {"en-US"}},
      {"zone as a path",
       {{"TZ", "/usr/share/zoneinfo/America/New_York"}},
       "en_US",
       "America/New_York",
       {"en-US"}},
      {"unknown zone", {{"TZ", "Not/AZone"}}, "en_US", "UTC", {"en-US"}},
      {"LC_ALL wins over LANG",
       {{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
       "fr_FR",
       "UTC",
       {"fr-FR"}},
      {"modifier and script", {{"LANG", "sr_latn_RS@latin"}}, "sr_Latn_RS", "UTC", {"sr-Latn-RS"}},
      {"the C locale", {{"LANG", "C.UTF-8"}}, "en_US", "UTC", {"en-US"}},
      {"not a locale", {{"LANG", "garbage!!"}}, "en_US", "UTC", {"en-US"}},
      {"preferred languages",
       {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de_DE:en::bad!"}},
       "de_DE",
       "UTC",
       {"de-DE", "en"}},
  };
  for (const auto& c : cases) {
    Locale locale = Locale::fromEnvironment(c.environment, missingLink);
    EXPECT_EQ(locale.localeIdentifier(), c.locale) << c.label;
    EXPECT_EQ(locale.timeZoneIdentifier(), c.zone) << c.label;
    EXPECT_EQ(locale.preferredLanguages(), c.languages) << c.label;
  }
}

TEST_F(LocaleTest, ZoneFallsBackToTheLocaltimeLink) {
  auto folder =
      std::filesystem::temp_directory_path() / ("orvane-locale-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto link = folder / "localtime";
  std::filesystem::remove(link);
  std::filesystem::create_symlink("/usr/share/zoneinfo/Asia/Tokyo", link);

  EXPECT_EQ(Locale::fromEnvironment({}, link.string()).timeZoneIdentifier(), "Asia/Tokyo");
  EXPECT_EQ(Locale::fromEnvironment({{"TZ", "Europe/Berlin"}}, link.string()).timeZoneIdentifier(),
            "Europe/Berlin");
  std::filesystem::remove_all(folder);
}

TEST_F(LocaleTest, PartsOfTheIdentifier) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"en_US", "en", "US"},
      {"zh_Hans_CN", "zh", "CN"},
      {"es_419", "es", "419"},
      {"ja", "ja", ""},
  };
  for (const auto& [identifier, language, region] : cases) {
    Locale locale(identifier, "UTC");
    EXPECT_EQ(locale.languageCode(), language) << identifier;
    EXPECT_EQ(locale.regionCode(), region) << identifier;
  }
  Locale empty("", "");
  EXPECT_EQ(empty.localeIdentifier(), "en_US");
  EXPECT_EQ(empty.timeZoneIdentifier(), "UTC");
}

TEST_F(LocaleTest, OffsetFromGMTAtAGivenTime) {
  const std::tuple<const char*, int64_t, int32_t> cases[] = {
      {"UTC", kJanuary2026, 0},
      {"Asia/Shanghai", kJanuary2026, 8 * 3600},
      {"Asia/Kolkata", kJanuary2026, 5 * 3600 + 1800},
      {"America/New_York", kJanuary2026, -5 * 3600},
      {"America/New_York", kJuly2026, -4 * 3600},
      {"Europe/London", kJuly2026, 3600},
      {"Not/AZone", kJuly2026, 0},
  };
  for (const auto& [zone, when, offset] : cases) {
    EXPECT_EQ(Locale("en_US", zone).secondsFromGMT(when), offset) << zone << " at " << when;
  }
}

class FixedClock : public Clock::Source {
 public:
  explicit FixedClock(int64_t millis) : millis_(millis) {}
  Clock::Duration wallTime() const override { return std::chrono::milliseconds(millis_); }
  Clock::Duration monotonic() const override { return {}; }

 private:
  int64_t millis_;
};

TEST_F(LocaleTest, OffsetNowFollowsTheClock) {
  Locale london("en_GB", "Europe/London");
  Clock::setSource(std::make_shared<FixedClock>(kJuly2026));
  EXPECT_EQ(london.secondsFromGMT(), 3600);
  Clock::setSource(std::make_shared<FixedClock>(kJanuary2026));
  EXPECT_EQ(london.secondsFromGMT(), 0);
}

TEST_F(LocaleTest, CurrentIsSettableAndResetsToTheHost) {
  Locale tokyo("ja_JP", "Asia/Tokyo", {"ja-JP", "en-US"});
  Locale::setCurrent(tokyo);
  EXPECT_EQ(Locale::current(), tokyo);

  ProcessInfo::setEnvironment({{"TZ", "Asia/Kolkata"}, {"LANG", "hi_IN.UTF-8"}});
  Locale::reset();
  EXPECT_EQ(Locale::current().timeZoneIdentifier(), "Asia/Kolkata");
  EXPECT_EQ(Locale::current().localeIdentifier(), "hi_IN");
}

TEST_F(LocaleTest, KnownTimeZones) {
  EXPECT_TRUE(Locale::isKnownTimeZone("Europe/Paris"));
  EXPECT_TRUE(Locale::isKnownTimeZone("UTC"));
  EXPECT_FALSE(Locale::isKnownTimeZone("Mars/Olympus"));
  EXPECT_FALSE(Locale::isKnownTimeZone(""));
}

}  // namespace
}  // namespace orvane::platform
