#include "platform/system/LocaleDisplayNames.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Locale.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

class LocaleDisplayNamesTest : public test::OrvaneTest {};

TEST_F(LocaleDisplayNamesTest, NamesRegionsInTheLocalesLanguage) {
  struct Case {
    const char* code;
    const char* locale;
    std::optional<std::string> name;
  };
  const std::vector<Case> cases = {
      {"US", "en_US", "United States"}, {"gb", "en_US", "United Kingdom"},
      {"JP", "en_GB", "Japan"},         {"CN", "zh_Hans_CN", "中国"},
      {"US", "zh_Hans_CN", "美国"},     {"DE", "de_DE", "Deutschland"},
      {"US", "fr_FR", "États-Unis"},    {"419", "en_US", "Latin America"},
      {"", "en_US", std::nullopt},      {"U", "en_US", std::nullopt},
      {"USA", "en_US", std::nullopt},   {"U1", "en_US", std::nullopt},
      {"1234", "en_US", std::nullopt},  {"QQ", "en_US", std::nullopt},
      {"99", "en_US", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocaleDisplayNames::countryName(c.code, c.locale), c.name)
        << c.code << " in " << c.locale;
  }
}

TEST_F(LocaleDisplayNamesTest, CurrentLocaleNamesTheRegion) {
  EXPECT_EQ(LocaleDisplayNames::countryName(Locale::current().regionCode()), "United States");
  Locale::setCurrent(Locale("zh_Hans_CN", "Asia/Shanghai"));
  EXPECT_EQ(LocaleDisplayNames::countryName(Locale::current().regionCode()), "中国");
  EXPECT_EQ(LocaleDisplayNames::countryName("US"), "美国");
}

}  // namespace
}  // namespace orvane::platform
