/*
 * Exercises the slice as the facade reaches it: looked up in ClassRegistry by its string name and
 * called through the by-name interface. MaxSandbox plays the SDK, recording what was applied,
 * refusing settings on demand and supplying the geography. Start-up and logging results are
 * checked only after env.runUntilIdle() has drained the pending work.
 */
#include "sdk/ads/max/OrvaneMAXStartSlice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "sdk/facade/byname/OVInterstitialManagerByName.h"
#include "sdk/facade/byname/OVInterstitialSceneManagerByName.h"
#include "testing/TestEnvironment.h"
#include "testing/support/MaxTestSupport.h"

namespace orvane {
namespace {

using platform::ClassRegistry;
using platform::vendors::max::ALConsentFlowUserGeography;
using platform::vendors::max::MaxSandbox;

class OrvaneMAXStartSliceTest : public test::OrvaneTest {
 protected:
  // The base fixture goes first because env is used right after it, and the ad classes must be
  // registered before the registry can find one by name. The fatal ASSERT_TRUE makes gtest skip
  // the test body, so no test dereferences a null slice.
  void SetUp() override {
    test::OrvaneTest::SetUp();
    test::loadAdConfig(env.dataDirectory() / "bundle", {{"Max_AppKey", "max-key"}});
    test::registerAdClasses();
    slice = ClassRegistry::instance<OrvaneMAXManagerByName>("OrvaneMAXManager");
    ASSERT_TRUE(slice);
  }
  std::shared_ptr<OrvaneMAXManagerByName> slice;
};

TEST_F(OrvaneMAXStartSliceTest, TheConsentFlowSettingsReachTheSdkAndAbsentUrlsKeepTheirValue) {
  slice->setTermsAndPrivacyPolicyFlowSettings(
      {true, "https://example.com/privacy", "https://example.com/terms", true});
  auto applied = MaxSandbox::termsAndPrivacyPolicyFlowSettings();
  EXPECT_TRUE(applied.enabled);
  EXPECT_EQ(applied.privacyPolicyURL, "https://example.com/privacy");
  EXPECT_EQ(applied.termsOfServiceURL, "https://example.com/terms");
  EXPECT_TRUE(applied.showTermsAndPrivacyPolicyAlertInGDPR);

  // Both flags flip to false in this second call, which proves that it reached the SDK; the URLs
  // still holding their first values therefore comes from the absent fields and not from a call
  // that was ignored.
  slice->setTermsAndPrivacyPolicyFlowSettings({false, std::nullopt, std::nullopt, false});
  applied = MaxSandbox::termsAndPrivacyPolicyFlowSettings();
  EXPECT_FALSE(applied.enabled);
  EXPECT_EQ(applied.privacyPolicyURL, "https://example.com/privacy");
  EXPECT_EQ(applied.termsOfServiceURL, "https://example.com/terms");
  EXPECT_FALSE(applied.showTermsAndPrivacyPolicyAlertInGDPR);
}

TEST_F(OrvaneMAXStartSliceTest, ARefusedSettingIsLoggedAndTheStartStillRuns) {
  // The text given here comes back through the exception's what(), which is why the expected log
  // line ends with it.
  MaxSandbox::failSettings("settings are locked");
  slice->setTermsAndPrivacyPolicyFlowSettings({true, "https://example.com/privacy", {}, false});
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("🚀 [MAX Manager] 设置隐私流程异常: settings are locked"));
  slice->initMAX();
  env.runUntilIdle();
  // Exactly one initialize shows that the refused setting neither blocked the start nor caused a
  // second one.
  EXPECT_EQ(MaxSandbox::recorder().count("initialize"), 1u);
}

// Pins the numeric values the facade hears (0 unknown, 1 GDPR, 2 other), so reordering its enum
// fails here.
TEST_F(OrvaneMAXStartSliceTest, TheCompletionHearsTheSdkGeographyInTheFacadeNumbering) {
  const std::vector<std::tuple<ALConsentFlowUserGeography, int64_t>> cases = {
      {ALConsentFlowUserGeography::Unknown, 0},
      {ALConsentFlowUserGeography::GDPR, 1},
      {ALConsentFlowUserGeography::Other, 2}};
  for (const auto& [geography, expected] : cases) {
    MaxSandbox::setConsentFlowUserGeography(geography);
    // Declared inside the loop so that an answer from an earlier round cannot satisfy a later one:
    // if the completion does not run, heard stays empty and differs from expected. The lambda
    // holds a reference to it, so the queue has to be drained before the round ends.
    std::optional<int64_t> heard;
    slice->initMAXWithCompletion([&heard](OVMAXConsentFlowUserGeography g) { heard = g; });
    env.runUntilIdle();
    EXPECT_EQ(heard, expected);
  }
}

TEST_F(OrvaneMAXStartSliceTest, TheSceneManagerAndBothInterstitialsAreFoundByTheFacadesNames) {
  EXPECT_TRUE(
      ClassRegistry::instance<OVInterstitialSceneManagerByName>("OVInterstitialSceneManager"));
  for (const char* name : {"OVInterstitialManager", "OrvaneMAXInterstitialManager"}) {
    EXPECT_TRUE(ClassRegistry::instance<OVInterstitialManagerByName>(name)) << name;
    // Names and selectors are plain strings that the compiler cannot check against the classes, so
    // a renamed class or method shows up as a failure here.
    EXPECT_TRUE(ClassRegistry::shared().responds(name, "-showInterAd:")) << name;
  }
  for (const char* selector :
       {"-setIronSourceManager:", "-setMaxManager:", "-startSceneManagement"}) {
    EXPECT_TRUE(ClassRegistry::shared().responds("OVInterstitialSceneManager", selector))
        << selector;
  }
}

}  // namespace
}  // namespace orvane
