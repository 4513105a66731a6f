/*
 * Checks the attribution gate from its parsing rules up to the ad service it starts. The rule
 * tests call the static helpers directly, while the fixture tests drive the facade on the test
 * environment's clock against a sandboxed Adjust. Each gate test sets or fires an attribution,
 * moves the clock, then compares the state, the common properties and the journal of calls made on
 * the ad managers. The clock moves only through env, so time-outs can be tested to the
 * millisecond.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Device.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/ump/UMPSandbox.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/ConsentTestSupport.h"
#include "testing/support/FacadeTestSupport.h"
#include "testing/support/OVAdjustTestSupport.h"
#include "testing/support/StartupTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::vendors::adjust::AdjustSandbox;
using platform::vendors::ump::UMPSandbox;
using Lines = std::vector<std::string>;

// Compared as a whole with the journal, so order matters and one extra or missing call fails the
// test. The IronSource list below works the same way, with the roles of the two managers swapped.
const Lines kMAXWiring = {"setTermsAndPrivacyPolicyFlowSettings", "initMAX", "setMaxManager:MAX",
                          "setIronSourceManager:nil", "startSceneManagement"};
const Lines kIronSourceWiring = {"initIronSource", "setIronSourceManager:IS", "setMaxManager:nil",
                                 "startSceneManagement"};

TEST(OrvaneSDKPublicGateRules, TimeOutFromTheStartupSwitch) {
  struct Case {
    const char* name;
    std::optional<Json> raw;
    double expected;
  } cases[] = {
      {"number", Json(7), 7},
      {"fraction text", Json("8.5"), 8.5},
      {"padded text", Json(" 9\n"), 9},
      {"text with a unit", Json("8s"), 5},
      {"empty text", Json(""), 5},
      {"dictionary text", Json{{"timeout", "4"}}, 4},
      {"dictionary number out of range", Json{{"value", 2}}, 5},
      {"first present key wins", Json{{"value", 9}, {"startup", 6}}, 6},
      {"dictionary of another kind", Json{{"default", true}}, 5},
      {"dictionary without a key", Json{{"other", 4}}, 5},
      {"above the range", Json(11), 5},
      {"just above", Json(10.01), 5},
      {"just below", Json(2.99), 5},
      {"lower edge", Json(3), 3},
      {"upper edge", Json(10), 10},
      {"boolean", Json(true), 5},
      {"array", Json::array({4}), 5},
      {"absent", std::nullopt, 5},
  };
  // The cases cover each accepted JSON kind, both edges of the range and values just past them.
  // The rejected ones expect 5, so no valid case uses 5, which would hide a fallback.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(OrvaneSDKPublic::attributionGateTimeoutFromValue(c.raw), c.expected);
  }
}

TEST(OrvaneSDKPublicGateRules, AppLovinNetworksInAnyCase) {
  EXPECT_TRUE(OrvaneSDKPublic::isAppLovinNetwork("AppLovin"));
  EXPECT_TRUE(OrvaneSDKPublic::isAppLovinNetwork("applovin_int"));
  EXPECT_TRUE(OrvaneSDKPublic::isAppLovinNetwork("Unattributed APPLOVIN"));
  EXPECT_FALSE(OrvaneSDKPublic::isAppLovinNetwork("Organic"));
  // The match is on "applovin" without a gap, so a space inside the name is enough to miss it.
  EXPECT_FALSE(OrvaneSDKPublic::isAppLovinNetwork("App Lovin"));
  EXPECT_FALSE(OrvaneSDKPublic::isAppLovinNetwork(""));
  EXPECT_FALSE(OrvaneSDKPublic::isAppLovinNetwork(std::nullopt));
}

class OrvaneSDKPublicGateTest : public test::StartupFacadeTest {
 protected:
  void SetUp() override {
    StartupFacadeTest::SetUp();
    // Adjust is configured and its pending work drained before a test enters the gate, so the
    // clock steps in a test count from the gate alone.
    OVAdjustManager::sharedManager().configureWithAppToken(test::kAdjustAppToken);
    env.runUntilIdle();
  }

  // Starts the gate; without an attribution ready it waits.
  void enterGate(bool expectWaiting = true) {
    facade().initializeAdPlatformWithSDKType("IS&MAX");
    env.runUntilIdle();
    if (expectWaiting) {
      // A failed ASSERT returns from this helper only; the test that called it runs on.
      ASSERT_EQ(facade().attributionInitState(), OVAttributionInitStateWaiting);
    }
  }
};

TEST_F(OrvaneSDKPublicGateTest, TheStoredSwitchSetsTheTimeOutAndItsTimer) {
  // The switch is stored as the text "7", so the string path of the parser is covered along with
  // the storage.
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_ismax_attr_gate", "7"}})});
  enterGate();
  EXPECT_DOUBLE_EQ(facade().attributionGateTimeoutSeconds(), 7);
  EXPECT_EQ(facade().attributionTimerLeeway(), std::chrono::milliseconds(100));
  // 6900 ms is still short of the 7 s and the next 100 ms reach it exactly, so the leeway does not
  // delay the firing on this clock.
  env.advance(6900ms);
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateWaiting);
  env.advance(100ms);
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateFallbackInitialized);
  EXPECT_EQ(facade().attributionTimerLeeway(), std::nullopt) << "the timer is gone";
}

TEST_F(OrvaneSDKPublicGateTest, AnAppLovinInstallStartsMAXWithoutConsentOrTracking) {
  // Set before the gate is entered, so the gate is decided without waiting and enterGate must not
  // expect the waiting state.
  AdjustSandbox::setAttribution(test::adjustAttribution("AppLovin_Int"));
  enterGate(false);  // the pull answers at once
  env.advance(1s);
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateMaxInitialized);
  EXPECT_EQ(journal(), kMAXWiring);
  EXPECT_EQ(facade().activeSDKType(), "MAX");
  EXPECT_EQ(commonProperty("w_ad_sdk"), "MAX");
  EXPECT_EQ(commonProperty("attribution_late"), false);
  // Twenty seconds go well past the default gate of 5 s, so a timer left armed would have fired by
  // now.
  env.advance(20s);
  EXPECT_EQ(attRequests(), 0u);
  EXPECT_TRUE(UMPSandbox::recorder().names().empty());
  EXPECT_FALSE(facade().isComplianceCompleted());
  EXPECT_EQ(journal(), kMAXWiring) << "the time-out starts nothing more";
}

TEST_F(OrvaneSDKPublicGateTest, AnyOtherNetworkStartsIronSourceAsIS) {
  for (const char* network : {"Organic", "Facebook Installs", ""}) {
    SCOPED_TRACE(network);
    // A gate decides once, so each network needs a fresh facade, and Adjust has to be configured
    // again after it.
    restartProcess();
    AdjustSandbox::setAttribution(std::nullopt);  // the last run's attribution is the service's
    OVAdjustManager::sharedManager().configureWithAppToken(test::kAdjustAppToken);
    env.runUntilIdle();
    enterGate();
    AdjustSandbox::fireAttributionChanged(test::adjustAttribution(network));
    env.advance(30s);
    EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateFallbackInitialized);
    EXPECT_EQ(journal(), kIronSourceWiring);
    EXPECT_EQ(facade().activeSDKType(), "IS");
    EXPECT_EQ(commonProperty("w_ad_sdk"), "IS");
    EXPECT_EQ(commonProperty("attribution_late"), false);
    // For the empty name this expects a stored "" and not an absent value.
    EXPECT_EQ(facade().latestNonAppLovinNetwork(), network);
  }
}

TEST_F(OrvaneSDKPublicGateTest, NoAttributionStartsIronSourceAtTheTimeOut) {
  enterGate();
  EXPECT_DOUBLE_EQ(facade().attributionGateTimeoutSeconds(), 5);
  // One millisecond short of the default 5 s nothing has started; the next step lands on the
  // time-out itself.
  env.advance(4999ms);
  EXPECT_TRUE(journal().empty());
  env.advance(1ms);
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateFallbackInitialized);
  // The state flips at the time-out, but the IronSource start takes longer, so the journal is
  // compared only after more time has passed.
  env.advance(20s);
  EXPECT_EQ(journal(), kIronSourceWiring);
  EXPECT_EQ(facade().activeSDKType(), "IS");
  EXPECT_TRUE(commonProperty("w_ad_sdk").is_null()) << "an empty tracking type";
  EXPECT_EQ(commonProperty("attribution_late"), true);
  EXPECT_TRUE(env.log().contains("timer_timeout"));
}

TEST_F(OrvaneSDKPublicGateTest, ALateAttributionOnlyWritesBack) {
  enterGate();
  // Long enough for the 5 s gate to run out and for IronSource to be wired, so whatever is fired
  // next is late.
  env.advance(25s);
  ASSERT_EQ(journal(), kIronSourceWiring);
  AdjustSandbox::fireAttributionChanged(test::adjustAttribution("AppLovin"));
  env.advance(5s);
  EXPECT_EQ(journal(), kIronSourceWiring) << "no switch to MAX";
  EXPECT_EQ(facade().activeSDKType(), "IS");
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateFallbackInitialized);
  EXPECT_EQ(facade().latestNonAppLovinNetwork(), std::nullopt) << "AppLovin is not kept";
  AdjustSandbox::fireAttributionChanged(test::adjustAttribution("Google Ads"));
  env.advance(1s);
  EXPECT_EQ(facade().latestNonAppLovinNetwork(), "Google Ads");
  // Still true from the time-out start.
  EXPECT_EQ(commonProperty("attribution_late"), true);
  EXPECT_TRUE(env.log().contains("迟到归因回写"));
}

TEST_F(OrvaneSDKPublicGateTest, TheFirstReportDecidesAndTheSecondIsLate) {
  enterGate();
  // The waiter and the delegate hear of the same change.
  AdjustSandbox::fireAttributionChanged(test::adjustAttribution("Organic"));
  env.advance(25s);
  EXPECT_EQ(journal(), kIronSourceWiring);
  EXPECT_EQ(fakes->journal->count("initIronSource"), 1);
  // The source in the late line is the delegate, so the other route was first on the queue and
  // decided the gate.
  EXPECT_TRUE(env.log().contains("迟到归因回写(source: delegate_change, network: Organic"))
      << "the second report is late";
}

TEST_F(OrvaneSDKPublicGateTest, ARepeatedStartIsIgnoredAndAnotherTypeResets) {
  enterGate();
  // The second start is refused with a warning, and the gate already waiting goes on.
  facade().initializeAdPlatformWithSDKType("IS&MAX");
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("IS&MAX重复触发"));
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateWaiting);

  // A start with a plain type puts the gate back to idle and stops its timer.
  facade().initializeAdPlatformWithSDKType("MAX");
  env.runUntilIdle();
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateIdle);
  EXPECT_EQ(facade().attributionTimerLeeway(), std::nullopt);
  // An attribution while idle is ignored; the stopped timer starts nothing.
  AdjustSandbox::fireAttributionChanged(test::adjustAttribution("AppLovin"));
  // Ten seconds outlast the default 5 s gate, so a leftover timer would have had time to fire.
  env.advance(10s);
  EXPECT_EQ(fakes->journal->count("initMAX"), 0);
  EXPECT_EQ(fakes->journal->count("initIronSource"), 0);
  EXPECT_EQ(facade().attributionInitState(), OVAttributionInitStateIdle);
}

}  // namespace
}  // namespace orvane
