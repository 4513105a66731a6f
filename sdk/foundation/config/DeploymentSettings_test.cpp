#include "sdk/foundation/config/DeploymentSettings.h"

#include <gtest/gtest.h>

#include "platform/base/ProcessInfo.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class DeploymentSettingsTest : public test::OrvaneTest {};

}  // namespace

// What a failed comparison shows: the description, which hides the keys.
void PrintTo(const DeploymentSettings& settings, std::ostream* os) {
  *os << settings.description();
}

namespace {

TEST_F(DeploymentSettingsTest, BuiltInDefaults) {
  platform::ProcessInfo::setEnvironment({});
  DeploymentSettings settings = DeploymentSettings::current();
  EXPECT_EQ(settings, DeploymentSettings::builtIn());
  // The default addresses stay under the reserved domain, the keys are 16 letters and digits.
  for (const std::string* address :
       {&settings.apiBaseURL, &settings.dataHostURL, &settings.eventBaseURL, &settings.ipGeoURL,
        &settings.publicGeoURL}) {
    EXPECT_TRUE(address->starts_with("https://")) << *address;
    EXPECT_TRUE(address->ends_with(".invalid")) << *address;
  }
  for (const std::string* key : {&settings.eventSignKey, &settings.paymentAESKey,
                                 &settings.paymentAESIV, &settings.fallbackSignKey}) {
    EXPECT_EQ(key->size(), 16u);
    for (char c : *key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
  }
}

TEST_F(DeploymentSettingsTest, EnvironmentOverridesEachSetting) {
  struct Case {
    const char* name;
    std::string DeploymentSettings::*field;
  } cases[] = {
      {"ORVANE_API_BASE_URL", &DeploymentSettings::apiBaseURL},
      {"ORVANE_DATA_HOST_URL", &DeploymentSettings::dataHostURL},
      {"ORVANE_EVENT_BASE_URL", &DeploymentSettings::eventBaseURL},
      {"ORVANE_IP_GEO_URL", &DeploymentSettings::ipGeoURL},
      {"ORVANE_PUBLIC_GEO_URL", &DeploymentSettings::publicGeoURL},
      {"ORVANE_EVENT_SIGN_KEY", &DeploymentSettings::eventSignKey},
      {"ORVANE_PAYMENT_AES_KEY", &DeploymentSettings::paymentAESKey},
      {"ORVANE_PAYMENT_AES_IV", &DeploymentSettings::paymentAESIV},
      {"ORVANE_FALLBACK_SIGN_KEY", &DeploymentSettings::fallbackSignKey},
      {"ORVANE_APP_STORE_HOST", &DeploymentSettings::appStoreHost},
      {"ORVANE_APP_STORE_WEB_HOST", &DeploymentSettings::appStoreWebHost},
  };
  ASSERT_EQ(DeploymentSettings::settingNames().size(), std::size(cases));
  const DeploymentSettings builtIn = DeploymentSettings::builtIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ProcessInfo::setEnvironment({{c.name, "http://127.0.0.1:8080"}});
    DeploymentSettings settings = DeploymentSettings::current();
    EXPECT_TRUE(settings.*c.field == "http://127.0.0.1:8080") << "the variable was not applied";
    // Only that one setting moved.
    settings.*c.field = builtIn.*c.field;
    EXPECT_EQ(settings, builtIn);
  }
}

TEST_F(DeploymentSettingsTest, EmptyVariablesKeepTheDefault) {
  platform::ProcessInfo::setEnvironment(
      {{"ORVANE_API_BASE_URL", ""}, {"ORVANE_EVENT_SIGN_KEY", ""}});
  EXPECT_EQ(DeploymentSettings::current(), DeploymentSettings::builtIn());
}

TEST_F(DeploymentSettingsTest, DescriptionHidesTheKeys) {
  platform::ProcessInfo::setEnvironment({{"ORVANE_EVENT_SIGN_KEY", "SecretSignKey123"},
                                         {"ORVANE_PAYMENT_AES_KEY", "SecretAesKey1234"},
                                         {"ORVANE_API_BASE_URL", "http://127.0.0.1:9"}});
  DeploymentSettings settings = DeploymentSettings::current();
  std::string text = settings.description();
  EXPECT_NE(text.find("ORVANE_API_BASE_URL=http://127.0.0.1:9"), std::string::npos) << text;
  EXPECT_NE(text.find("ORVANE_EVENT_SIGN_KEY=<set>"), std::string::npos) << text;
  EXPECT_EQ(text.find("SecretSignKey123"), std::string::npos);
  EXPECT_EQ(text.find("SecretAesKey1234"), std::string::npos);
  EXPECT_EQ(text.find(settings.paymentAESIV), std::string::npos);
  EXPECT_EQ(text.find(settings.fallbackSignKey), std::string::npos);
  EXPECT_NE(text.find("ORVANE_FALLBACK_SIGN_KEY=<set>"), std::string::npos) << text;
  settings.paymentAESIV.clear();
  EXPECT_NE(settings.description().find("ORVANE_PAYMENT_AES_IV=<empty>"), std::string::npos);
}

}  // namespace
}  // namespace orvane
