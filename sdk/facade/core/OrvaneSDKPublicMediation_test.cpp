/*
 * Starts the ad platform through the facade under a simulated clock and compares the journal of
 * manager calls with the expected order. IronSource waits for the consent sequence to end, well or
 * badly, before it is started. MAX is started first; its completion then decides whether a consent
 * form is needed before the tracking prompt. The tests play the outside parties through the
 * sandboxes and fakes, so what happens depends on how far the clock is advanced between the steps.
 * The last test swaps the fakes for the registered ad classes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Application.h"
#include "platform/system/Bundle.h"
#include "platform/system/Device.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ViewController.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "platform/vendors/ump/UMPSandbox.h"
#include "sdk/ads/scenes/OVInterstitialSceneManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"
#include "testing/support/ConsentTestSupport.h"
#include "testing/support/FacadeTestSupport.h"
#include "testing/support/MaxTestSupport.h"
#include "testing/support/StartupTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::TrackingAuthorization;
using platform::vendors::ump::UMPConsentStatus;
using platform::vendors::ump::UMPSandbox;
using Lines = std::vector<std::string>;

// Compared with the journal as a whole, so both the order and the absence of further entries
// count. The scene manager has to know its ad manager before startSceneManagement, and the service
// not in use is set to nil.
const Lines kIronSourceWiring = {"initIronSource", "setIronSourceManager:IS", "setMaxManager:nil",
                                 "startSceneManagement"};

class OrvaneSDKPublicMediationTest : public test::StartupFacadeTest {
 protected:
  // Stores a type the way a startup configuration does, for the cases where the caller gives none.
  // The other fields keep their defaults.
  static void storeType(const std::string& type) {
    KVSDKStartupConfig config;
    config.sdk_config_sdk_type = Json(type);
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  }
};

// A given type is trimmed and upper-cased, so " max " becomes "MAX", and it goes before the stored
// one: "admob" over a stored "IS" gives "ADMOB". Normalising does not judge whether the type can
// be started. With neither value the result is "IS&MAX".
TEST_F(OrvaneSDKPublicMediationTest, TypesAreNormalised) {
  struct Case {
    std::optional<std::string> given;
    std::optional<std::string> stored;
    std::string expected;
  } cases[] = {
      {" max ", std::nullopt, "MAX"},
      {"is\n", std::nullopt, "IS"},
      {std::nullopt, "IS", "IS"},
      {"", "MAX", "MAX"},
      {std::nullopt, std::nullopt, "IS&MAX"},
      {"admob", "IS", "ADMOB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.value_or("(none)"));
    // The stored type outlives a case. Without the removal, the case with nothing given and
    // nothing stored would still find the "MAX" of the case before it.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("KVSDKConfig_SDKType");
    if (c.stored) storeType(*c.stored);
    EXPECT_EQ(OrvaneSDKPublic::normalizedSDKType(c.given), c.expected);
  }
}

TEST_F(OrvaneSDKPublicMediationTest, IronSourceStartsAfterConsentThenTheSceneManager) {
  // The consent service answers late: nothing starts before it has.
  UMPSandbox::setUpdateDelay(10s);
  // The active type and the common property are set by this call itself, not by the later start:
  // they are checked while the consent answer is still outstanding.
  facade().initializeAdPlatformWithSDKType("IS");
  env.advance(5s);
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(facade().activeSDKType(), "IS");
  EXPECT_EQ(commonProperty("w_ad_sdk"), Json("IS"));
  // Together with the first 5 s this makes 15 s, past the answer at 10 s. The next 5 s leave room
  // for the steps that follow the answer.
  env.advance(10s);
  env.advance(5s);
  EXPECT_EQ(journal(), kIronSourceWiring);
  EXPECT_TRUE(fakes->journal->allOnMain());
  EXPECT_TRUE(facade().isComplianceCompleted());
  // Starting the ad platform leaves attribution alone, even after consent has completed.
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateIdle);
}

// The second start initialises IronSource and wires the managers again but must not repeat
// startSceneManagement, which belongs to the first start only.
TEST_F(OrvaneSDKPublicMediationTest, ARepeatedIronSourceStartOnlyRewiresTheSceneManager) {
  facade().initializeAdPlatformWithSDKType("IS");
  env.advance(20s);
  ASSERT_EQ(journal(), kIronSourceWiring);
  fakes->journal->clear();
  // The first start may already have prompted, so the count is taken here and compared as a
  // difference.
  const uint64_t prompts = TrackingAuthorization::Sandbox::requestCount();
  facade().initializeAdPlatformWithSDKType("IS");
  env.runUntilIdle();
  // Consent answers at once; IronSource is started again.
  EXPECT_EQ(journal(), (Lines{"initIronSource", "setIronSourceManager:IS", "setMaxManager:nil"}));
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), prompts);
}

// A consent sequence that ends in an error must lead to the same four journal entries as one that
// succeeds; otherwise a broken form would leave the player's session without ads.
TEST_F(OrvaneSDKPublicMediationTest, ConsentFailureDoesNotHoldIronSourceBack) {
  // No window to present the consent form from: the sequence fails.
  UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::Required);
  UMPSandbox::setFormError(Error("UMPErrorDomain", 7, "form broke"));
  facade().initializeAdPlatformWithSDKType("IS");
  env.advance(30s);
  EXPECT_EQ(journal(), kIronSourceWiring);
}

// The type is refused before anything else happens: no active type is recorded, no scene manager
// is set up and the consent service receives no call.
TEST_F(OrvaneSDKPublicMediationTest, AnUnknownTypeStartsNothing) {
  facade().initializeAdPlatformWithSDKType("ADMOB");
  env.advance(30s);
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(facade().activeSDKType(), std::nullopt);
  EXPECT_FALSE(facade().hasSetupInterstitialSceneManager());
  EXPECT_TRUE(UMPSandbox::recorder().names().empty());
}

// MAX reports the end of its start through a completion, which the tests fire by hand with
// fakes->max->finish and a geography. Until then the facade is left waiting.
class OrvaneSDKPublicMAXTest : public OrvaneSDKPublicMediationTest {
 protected:
  // Starts "MAX" and lets the start reach MAX.
  void startMAX() {
    facade().initializeAdPlatformWithSDKType("MAX");
    env.runUntilIdle();
    // Asks for one start in the whole journal, so a test that starts more than once needs a fresh
    // or cleared journal. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(fakes->journal->count("initMAXWithCompletion"), 1);
  }
  static size_t umpCalls(const char* name) { return UMPSandbox::recorder().count(name); }
};

TEST_F(OrvaneSDKPublicMAXTest, InTheGDPRRegionWithoutConsentTheFormComesFirst) {
  UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::Required);
  // With no delay set the form stays open until closeForm is called, which lets the test look at
  // the state while it shows.
  UMPSandbox::setFormCloseDelay(std::nullopt);  // the player takes their time
  startMAX();
  EXPECT_EQ(facade().activeSDKType(), "MAX");
  EXPECT_EQ(commonProperty("w_ad_sdk"), Json("MAX"));
  // GDPR with no stored consent string is the one combination in these tests that leads to the
  // form.
  fakes->max->finish(OVMAXConsentFlowUserGeographyGDPR);
  env.runUntilIdle();
  EXPECT_EQ(umpCalls("reset"), 1u);
  auto request = UMPSandbox::recorder().last("requestConsentInfoUpdate");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->arguments["debugSettings"]["geography"], 1) << request->arguments.dump();
  EXPECT_EQ(request->arguments["tagForUnderAgeOfConsent"], false);
  ASSERT_TRUE(UMPSandbox::isFormShowing());
  env.advance(5s);
  EXPECT_EQ(attRequests(), 0u) << "no tracking prompt while the form shows";

  ASSERT_TRUE(UMPSandbox::closeForm());
  // The dismissal has to finish before the close is reported. The one-second wait for the tracking
  // prompt is counted from this moment, not from closeForm.
  env.advance(platform::ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(env.log().contains("UMP表单关闭: Obtained"));
  // 999 ms and then 1 ms pin the delay to one second: a prompt that came early would fail the
  // first check, a late one the second.
  env.advance(999ms);
  EXPECT_EQ(attRequests(), 0u);
  env.advance(1ms);
  EXPECT_EQ(attRequests(), 1u);
  EXPECT_EQ(journal(),
            (Lines{"setTermsAndPrivacyPolicyFlowSettings", "initMAXWithCompletion",
                   "setMaxManager:MAX", "setIronSourceManager:nil", "startSceneManagement"}));
  EXPECT_FALSE(facade().isComplianceCompleted()) << "this road runs no consent sequence";
}

TEST_F(OrvaneSDKPublicMAXTest, AStoredConsentStringOrAnotherRegionNeedsNoForm) {
  struct Case {
    OVMAXConsentFlowUserGeography geography;
    std::optional<std::string> tcString;
  } cases[] = {
      {OVMAXConsentFlowUserGeographyOther, std::nullopt},
      {OVMAXConsentFlowUserGeographyUnknown, std::nullopt},
      {OVMAXConsentFlowUserGeographyGDPR, "CPXxRfAPXxRfAAfKABENB-CgAAAAAAAAAAYgAAAAAAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geography);
    // Each case needs a first start of its own; startMAX also expects a single
    // initMAXWithCompletion in the journal.
    restartProcess();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey("IABTCF_TCString");
    if (c.tcString) defaults.setString(*c.tcString, "IABTCF_TCString");
    // Prompts are counted relative to this value, so the check does not depend on what earlier
    // cases left in the counter.
    const uint64_t before = attRequests();
    startMAX();
    fakes->max->finish(c.geography);
    env.runUntilIdle();
    EXPECT_EQ(umpCalls("requestConsentInfoUpdate"), 0u);
    env.advance(1s);
    EXPECT_EQ(attRequests(), before + 1);
  }
}

// The one-second delay runs from the activation, not from MAX's answer: after 10 s in the inactive
// state the prompt still takes a full second once the application is active.
TEST_F(OrvaneSDKPublicMAXTest, TheTrackingPromptWaitsForTheApplicationToBecomeActive) {
  platform::ui::ApplicationSandbox::resignActive();
  startMAX();
  fakes->max->finish(OVMAXConsentFlowUserGeographyOther);
  env.advance(10s);
  EXPECT_EQ(attRequests(), 0u);
  platform::ui::ApplicationSandbox::becomeActive();
  env.advance(999ms);
  EXPECT_EQ(attRequests(), 0u);
  env.advance(1ms);
  EXPECT_EQ(attRequests(), 1u);
  // A later activation asks nothing more.
  platform::ui::ApplicationSandbox::resignActive();
  platform::ui::ApplicationSandbox::becomeActive();
  env.advance(5s);
  EXPECT_EQ(attRequests(), 1u);
}

TEST_F(OrvaneSDKPublicMAXTest, TheFifteenSecondRaceHasOneWinner) {
  // MAX never answers in time: the tracking step goes on at 15 s, and the late answer does
  // nothing, not even the consent form.
  startMAX();
  // At 14 s the time-out has not struck. The next second brings it at 15 s, and the one after that
  // is the usual delay before the prompt, which therefore comes at 16 s.
  env.advance(14s);
  EXPECT_EQ(attRequests(), 0u);
  env.advance(1s);
  env.advance(1s);
  EXPECT_EQ(attRequests(), 1u);
  // A GDPR answer would normally request the consent information; arriving after the time-out it
  // must change nothing.
  fakes->max->finish(OVMAXConsentFlowUserGeographyGDPR);
  env.advance(20s);
  EXPECT_EQ(attRequests(), 1u);
  EXPECT_EQ(umpCalls("requestConsentInfoUpdate"), 0u);
  EXPECT_TRUE(env.log().contains("MAX初始化回调超时(15s)"));
}

TEST_F(OrvaneSDKPublicMAXTest, AnAnswerBeforeTheTimeOutWinsTheRace) {
  startMAX();
  env.advance(2s);
  // Answered at 2 s, so the prompt is due at 3 s. The later 20 s run to 23 s, well past the
  // time-out at 15 s, to show that it has been disarmed.
  fakes->max->finish(OVMAXConsentFlowUserGeographyOther);
  env.advance(1s);
  EXPECT_EQ(attRequests(), 1u);
  env.advance(20s);
  EXPECT_EQ(attRequests(), 1u) << "the time-out does not run the step again";
  EXPECT_FALSE(env.log().contains("MAX初始化回调超时(15s)"));
}

TEST_F(OrvaneSDKPublicMAXTest, TheTermsAndPrivacyFlowComesFromTheInformationList) {
  EXPECT_EQ(OrvaneSDKPublic::termsAndPrivacyPolicyFlowSettings(),
            OVMAXTermsAndPrivacyPolicyFlowSettings{})
      << "no ConsentFlowInfo: all off";
  const auto folder = env.dataDirectory() / "bundle";
  std::ofstream(folder / "Info.plist", std::ios::trunc) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>ConsentFlowInfo</key>
  <dict>
    <key>ConsentFlowEnabled</key><true/>
    <key>ConsentFlowPrivacyPolicy</key><string>https://example.test/privacy</string>
    <key>ConsentFlowTermsOfService</key><string></string>
    <key>ConsentFlowShowTermsAndPrivacyPolicyAlertInGDPR</key><true/>
  </dict>
</dict>
</plist>
)";
  // The list is written before the bundle is pointed at the folder, so the settings read from here
  // on come from the new file.
  platform::Bundle::setMainBundlePath(folder);
  OVMAXTermsAndPrivacyPolicyFlowSettings expected;
  expected.enabled = true;
  expected.privacyPolicyURL = "https://example.test/privacy";
  expected.showTermsAndPrivacyPolicyAlertInGDPR = true;
  EXPECT_EQ(OrvaneSDKPublic::termsAndPrivacyPolicyFlowSettings(), expected);
  startMAX();
  // The settings reach MAX on the start itself; no completion is needed for this check, so finish
  // is not called.
  ASSERT_EQ(fakes->max->settings().size(), 1u);
  EXPECT_EQ(fakes->max->settings()[0], expected) << "handed to MAX before its start";
}

// The scene manager already runs for IronSource when MAX starts. The switch must only exchange the
// managers, so the journal ends with setIronSourceManager:nil and has no second
// startSceneManagement.
TEST_F(OrvaneSDKPublicMAXTest, TheSceneManagerStartsOnceAndIsRewiredAfterwards) {
  facade().initializeAdPlatformWithSDKType("IS");
  env.advance(20s);
  ASSERT_EQ(journal(), kIronSourceWiring);
  fakes->journal->clear();
  startMAX();
  fakes->max->finish(OVMAXConsentFlowUserGeographyOther);
  env.advance(2s);
  EXPECT_EQ(journal(), (Lines{"setTermsAndPrivacyPolicyFlowSettings", "initMAXWithCompletion",
                              "setMaxManager:MAX", "setIronSourceManager:nil"}));
  EXPECT_EQ(facade().lastSceneManagerSDKType(), "MAX");
  EXPECT_TRUE(env.log().contains("插屏场景管理器类型变更: IS -> MAX"));
}

// The same road with the ad area's own classes in place of the fakes: the names and selectors the
// facade calls are the ones the ad area registers.
TEST_F(OrvaneSDKPublicMediationTest, TheAdAreasOwnClassesAnswerTheMAXRoad) {
  // The fakes have to go before the ad area's classes are registered, so that the facade finds
  // those classes.
  fakes.reset();
  test::registerAdClasses();
  test::loadAdConfig(env.dataDirectory() / "bundle", {{"Max_AppKey", "max-key"}});
  facade().initializeAdPlatformWithSDKType("MAX");
  env.runUntilIdle();
  using platform::vendors::max::MaxSandbox;
  EXPECT_EQ(MaxSandbox::recorder().count("initialize"), 1u);
  EXPECT_GE(MaxSandbox::recorder().count("setTermsAndPrivacyPolicyFlowSettings"), 1u);
  env.advance(2s);
  EXPECT_EQ(facade().activeSDKType(), "MAX");
  EXPECT_TRUE(facade().hasSetupInterstitialSceneManager());
  // The running timer shows that the scene manager was really started, not merely wired.
  EXPECT_TRUE(OVInterstitialSceneManager::sharedManager().isLevelWaitTimerRunning());
  EXPECT_FALSE(env.log().contains("未找到OrvaneMAXManager"));
}

}  // namespace
}  // namespace orvane
