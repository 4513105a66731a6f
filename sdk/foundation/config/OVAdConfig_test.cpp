/*
 * Checks the values that fresh ad settings records start with, where the app name comes from, and
 * what a restart does to the shared record. It also covers the presets of OVSDKConfiguration and
 * the small experiment and strategy records. A record reads the app name while it is being
 * constructed, so a test that needs a certain name installs its bundle first.
 */
#include "sdk/foundation/config/OVAdConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/foundation/config/OVSDKConfiguration.h"
#include "testing/TestEnvironment.h"
#include "testing/support/BundleTestSupport.h"

namespace orvane {
namespace {

using Strings = std::vector<std::string>;

class OVAdConfigTest : public test::OrvaneTest {};

TEST_F(OVAdConfigTest, AFreshRecordHasTheDefaults) {
  const OVAdConfig config;
  EXPECT_EQ(config.appId, "");
  // This test installs no bundle with a display name, so the fallback is expected.
  EXPECT_EQ(config.appName, "OrvaneApp");
  EXPECT_EQ(config.sdkVersion, "1.0.0");
  EXPECT_EQ(config.maxSDKKey, "");
  EXPECT_EQ(config.enabledPlatforms, (Strings{"IS", "MAX"}));
  EXPECT_EQ(config.platformConfigs, Json::object());
  EXPECT_EQ(config.adUnitIds, Json::object());
  EXPECT_EQ(config.placementMappings, Json::object());
  EXPECT_FALSE(config.testMode);
  EXPECT_FALSE(config.debugMode);
  EXPECT_TRUE(config.testDeviceIds.empty());
  EXPECT_TRUE(config.gdprEnabled);
  EXPECT_TRUE(config.ccpaEnabled);
  EXPECT_FALSE(config.coppaEnabled);
  EXPECT_EQ(config.isShowEUPrivacy, "0");
  EXPECT_FALSE(config.isDebugMode);
  EXPECT_EQ(config.userProvince, std::nullopt);
}

TEST_F(OVAdConfigTest, TheAppIdMakerKeepsTheDefaultsAndTheDisplayName) {
  test::installMainBundle(env.dataDirectory() / "bundle", {{"CFBundleDisplayName", "Tile Quest"}});
  const OVAdConfig config("app-42");
  EXPECT_EQ(config.appId, "app-42");
  EXPECT_EQ(config.appName, "Tile Quest");
  EXPECT_EQ(config.sdkVersion, "1.0.0");
  EXPECT_TRUE(config.gdprEnabled);
}

TEST_F(OVAdConfigTest, AnEmptyDisplayNameGivesTheFallback) {
  // The key exists here but holds empty text, which has to be treated like a missing name.
  test::installMainBundle(env.dataDirectory() / "bundle", {{"CFBundleDisplayName", ""}});
  EXPECT_EQ(OVAdConfig().appName, "OrvaneApp");
}

TEST_F(OVAdConfigTest, TheSharedRecordIsOneAndKeepsChanges) {
  OVAdConfig::sharedConfig().isDebugMode = true;
  EXPECT_TRUE(OVAdConfig::sharedConfig().isDebugMode);
  EXPECT_EQ(&OVAdConfig::sharedConfig(), &OVAdConfig::sharedConfig());
  // The shared record lives in memory only, so the flag set above is gone after the restart.
  env.restart();
  EXPECT_FALSE(OVAdConfig::sharedConfig().isDebugMode);
}

TEST_F(OVAdConfigTest, SDKConfigurationPresets) {
  const auto standard = OVSDKConfiguration::defaultConfiguration();
  EXPECT_FALSE(standard.enableDebugMode);
  EXPECT_TRUE(standard.enableLogging);
  EXPECT_EQ(standard.logLevel, 2u);
  EXPECT_EQ(standard.requestTimeout, 30);
  EXPECT_EQ(standard.maxRetryCount, 3);
  EXPECT_TRUE(standard.enablePersonalizedAds);
  EXPECT_FALSE(standard.enableTestMode);
  EXPECT_TRUE(standard.enableATTCheck);
  EXPECT_TRUE(standard.enableGDPRCheck);
  EXPECT_TRUE(standard.enableCCPACheck);
  EXPECT_EQ(standard.cacheTimeout, 3600);
  EXPECT_EQ(standard.maxCacheSize, 100);
  EXPECT_EQ(standard.configRefreshInterval, 86400);

  const auto debug = OVSDKConfiguration::debugConfiguration();
  EXPECT_TRUE(debug.enableDebugMode);
  EXPECT_TRUE(debug.enableLogging);
  // The debug preset lowers the level from 2 to 0; logging is on in both presets.
  EXPECT_EQ(debug.logLevel, 0u);
  EXPECT_TRUE(debug.enableTestMode);
  // The rest is the default's.
  EXPECT_EQ(debug.requestTimeout, 30);
  EXPECT_EQ(debug.maxRetryCount, 3);
  EXPECT_EQ(debug.cacheTimeout, 3600);
  EXPECT_EQ(debug.configRefreshInterval, 86400);
}

TEST_F(OVAdConfigTest, SDKConfigurationWithAnAppIdKeepsNoPlatforms) {
  const auto configuration = OVSDKConfiguration::initWithAppId("app-7", {"IS", "MAX"});
  EXPECT_EQ(configuration.appID, "app-7");
  EXPECT_FALSE(configuration.enableDebugMode);
  // The platforms passed in do not reach mediationPriority. The timeout of 0 shows that this maker
  // does not start from defaultConfiguration, which has 30, so a caller has to set such values
  // itself.
  EXPECT_TRUE(configuration.mediationPriority.empty());
  EXPECT_EQ(configuration.requestTimeout, 0);
}

TEST_F(OVAdConfigTest, ExperimentAndStrategyRecordsStartEmpty) {
  const OVABTestConfig experiment;
  EXPECT_EQ(experiment.experimentId, "");
  EXPECT_EQ(experiment.parameters, Json::object());
  // The braces fill the members in declaration order. The inner pair becomes a JSON object whose
  // "order" is an array, since a list of two plain texts is not read as a key and value.
  const OVStrategyConfig strategy{"waterfall", {{"order", {"IS", "MAX"}}}, 1LL << 40};
  // The value needs more than 32 bits, so a narrower priority field would fail here.
  EXPECT_EQ(strategy.priority, 1LL << 40);
  EXPECT_EQ(strategy.rules["order"][1], "MAX");
}

}  // namespace
}  // namespace orvane
