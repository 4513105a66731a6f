/*
 * Checks the SDK's settings, start and events, and then the life of interstitial and rewarded ads,
 * all against scripted sandbox behaviour. The ad tests share a pattern: set a script for the unit,
 * call the ad, let `env` run the queue or the clock, then compare the delegate's list of calls.
 * runUntilIdle() delivers what is due now, while advance() is needed for scripted delays. Scripts
 * are set before the call they should shape, and a test that sets a new one for the same unit
 * replaces the former.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "platform/vendors/max/ALSdk.h"
#include "platform/vendors/max/MAInterstitialAd.h"
#include "platform/vendors/max/MARewardedAd.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::max {
namespace {

using namespace std::chrono_literals;

// Notes every callback as "<callback> <unit>", and whether it came on the main thread.
class RecordingDelegate : public MARewardedAdDelegate, public MAAdRevenueDelegate {
 public:
  void didLoadAd(const MAAd& ad) override { note("load " + ad.adUnitIdentifier, ad); }
  void didFailToLoadAdForAdUnitIdentifier(const std::string& unit, const MAError& error) override {
    lastError = error;
    // A failed load brings no ad, so `lastAd` becomes a blank one here.
    note("loadFail " + unit, {});
  }
  void didDisplayAd(const MAAd& ad) override { note("display " + ad.adUnitIdentifier, ad); }
  void didHideAd(const MAAd& ad) override { note("hide " + ad.adUnitIdentifier, ad); }
  void didClickAd(const MAAd& ad) override { note("click " + ad.adUnitIdentifier, ad); }
  void didFailToDisplayAd(const MAAd& ad, const MAError& error) override {
    lastError = error;
    note("displayFail " + ad.adUnitIdentifier, ad);
  }
  void didRewardUserForAd(const MAAd& ad, const MAReward& reward) override {
    note("reward " + ad.adUnitIdentifier + " " + reward.label, ad);
  }
  void didPayRevenueForAd(const MAAd& ad) override { note("revenue " + ad.adUnitIdentifier, ad); }

  void note(const std::string& what, const MAAd& ad) {
    calls.push_back(what);
    lastAd = ad;
    allOnMain = allOnMain && dispatch::isMainThread();
  }

  std::vector<std::string> calls;
  MAAd lastAd;
  MAError lastError;
  bool allOnMain = true;
};

// Ads hold their delegates weakly, so this member is what keeps the recorder alive during a test.
class MaxAdsTest : public test::OrvaneTest {
 protected:
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(MaxAdsTest, SettingsKeepAndRecordWhatIsSetAndThrowWhenTold) {
  ALSdk::shared().settings().setExtraParameterForKey("disable_b2b_ad_unit_ids", "A,B");
  ALSdk::shared().settings().setTermsAndPrivacyPolicyFlowEnabled(true);
  ALSdk::shared().settings().setPrivacyPolicyURL("https://example.com/privacy");
  EXPECT_EQ(MaxSandbox::extraParameters(), Json({{"disable_b2b_ad_unit_ids", "A,B"}}));
  EXPECT_TRUE(MaxSandbox::termsAndPrivacyPolicyFlowSettings().enabled);
  EXPECT_EQ(MaxSandbox::termsAndPrivacyPolicyFlowSettings().privacyPolicyURL,
            "https://example.com/privacy");
  // Enabling the flow and setting its URL are recorded under one name, which makes 2.
  EXPECT_EQ(MaxSandbox::recorder().count("setTermsAndPrivacyPolicyFlowSettings"), 2u);

  MaxSandbox::failSettings("settings locked");
  try {
    ALSdk::shared().settings().setExtraParameterForKey("other", "x");
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "settings locked");
  }
  // The setter that threw stored nothing: "other" is absent and the earlier parameter is intact.
  EXPECT_EQ(MaxSandbox::extraParameters(), Json({{"disable_b2b_ad_unit_ids", "A,B"}}));

  env.restart();  // the settings are the process run's
  EXPECT_EQ(MaxSandbox::extraParameters(), Json::object());
}

TEST_F(MaxAdsTest, TheStartAnswersOnTheMainQueueLateOrNever) {
  MaxSandbox::setConsentFlowUserGeography(ALConsentFlowUserGeography::GDPR);
  MaxSandbox::setInitializationDelay(2s);
  std::vector<ALSdkConfiguration> answers;
  bool onMain = false;
  const auto configuration = ALSdkInitializationConfiguration::configurationWithSdkKey(
      "key-1", [](auto& builder) { builder.setMediationProvider(ALMediationProviderMAX); });
  ALSdk::shared().initializeWithConfiguration(configuration, [&](const ALSdkConfiguration& c) {
    answers.push_back(c);
    onMain = dispatch::isMainThread();
  });
  // One millisecond short of the 2s delay, then the last one: 1999ms + 1ms shows that the answer
  // comes exactly when due, and that isInitialized() turns true with it and not at the call.
  env.advance(1999ms);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(ALSdk::shared().isInitialized());
  env.advance(1ms);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(answers[0].consentFlowUserGeography, ALConsentFlowUserGeography::GDPR);
  EXPECT_TRUE(ALSdk::shared().isInitialized());
  ASSERT_EQ(MaxSandbox::initializations().size(), 1u);
  EXPECT_EQ(MaxSandbox::recorder().last("initialize")->arguments,
            Json({{"sdkKey", "key-1"}, {"mediationProvider", "max"}}));

  // An absent delay means the start is never answered, so after an hour `answers` still holds just
  // the one from the first start.
  MaxSandbox::setInitializationDelay(std::nullopt);
  ALSdk::shared().initializeWithConfiguration(
      configuration, [&](const ALSdkConfiguration& c) { answers.push_back(c); });
  env.advance(1h);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(MaxAdsTest, EventsAreRecordedFromAnyThread) {
  std::thread other([] { ALSdk::shared().eventService().trackEvent("ad_view", {{"a", 1}}); });
  // Joining before the second event fixes the order: "ad_view" is recorded first and "level_up"
  // second.
  other.join();
  ALSdk::shared().eventService().trackEvent("level_up");
  const std::vector<Json> events = MaxSandbox::trackedEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], Json({{"name", "ad_view"}, {"parameters", {{"a", 1}}}}));
  // An event tracked without parameters is recorded with null, not with an empty object.
  EXPECT_EQ(events[1], Json({{"name", "level_up"}, {"parameters", nullptr}}));
}

TEST_F(MaxAdsTest, RewardedAdsAreOnePerUnitInterstitialsNewEachTime) {
  auto first = MARewardedAd::sharedWithAdUnitIdentifier("R1");
  EXPECT_EQ(MARewardedAd::sharedWithAdUnitIdentifier("R1"), first);
  EXPECT_NE(MARewardedAd::sharedWithAdUnitIdentifier("R2"), first);
  // Both temporaries live until the comparison is done, so the two objects cannot share an
  // address.
  EXPECT_NE(MAInterstitialAd::make("I1"), MAInterstitialAd::make("I1"));
  // R1, R2 and the two interstitials make 4; asking for R1 again found the existing object and
  // recorded no creation.
  EXPECT_EQ(MaxSandbox::recorder().count("createAd"), 4u);
  first->setExtraParameterForKey("disable_auto_retries", "true");
  EXPECT_EQ(first->extraParameter("disable_auto_retries"), "true");
  EXPECT_EQ(MaxSandbox::recorder().last("setAdExtraParameter")->arguments["key"],
            "disable_auto_retries");
}

TEST_F(MaxAdsTest, LoadsEndAsScriptedPerUnit) {
  MaxLoadScript late;
  late.revenue = 0.5;
  late.networkName = "Mintegral";
  late.placement = "home";
  late.delay = 3s;
  MaxSandbox::setLoadScript("I1", late);
  MaxSandbox::setLoadScript("I2", MaxLoadScript::failing(204, "No fill"));
  auto one = MAInterstitialAd::make("I1");
  auto two = MAInterstitialAd::make("I2");
  one->setDelegate(delegate);
  two->setDelegate(delegate);
  one->loadAd();
  one->loadAd();  // under way: ignored
  two->loadAd();
  // Runs what is due without moving on to the 3s load, so I2's failure is the first answer
  // although I1 was asked earlier.
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"loadFail I2"});
  EXPECT_EQ(delegate->lastError, (MAError{204, "No fill"}));
  EXPECT_FALSE(two->isReady());
  env.advance(3s);
  EXPECT_EQ(delegate->calls.back(), "load I1");
  EXPECT_EQ(delegate->lastAd.revenue, 0.5);
  EXPECT_EQ(delegate->lastAd.networkName, "Mintegral");
  EXPECT_EQ(delegate->lastAd.placement, "home");
  EXPECT_EQ(delegate->lastAd.format.label, "INTER");
  EXPECT_TRUE(one->isReady());
  // One failure and one load: the second loadAd() on I1 added no answer of its own.
  EXPECT_EQ(delegate->calls.size(), 2u);
  EXPECT_TRUE(delegate->allOnMain);

  MaxLoadScript never;
  never.delay = std::nullopt;
  MaxSandbox::setLoadScript("I1", never);
  // The new load drops the ad loaded above at once, which is why I1 is not ready while this one is
  // held.
  one->loadAd();
  env.advance(1h);
  EXPECT_FALSE(one->isReady());
  EXPECT_TRUE(MaxSandbox::finishPendingLoad("I1"));
  EXPECT_TRUE(one->isReady());
  // No ad was ever made for this unit, so there is none to reach.
  EXPECT_FALSE(MaxSandbox::finishPendingLoad("nothing"));
}

TEST_F(MaxAdsTest, AShowRunsItsScriptAndRevenueReachesOnlyARevenueDelegate) {
  auto ad = MARewardedAd::sharedWithAdUnitIdentifier("R1");
  ad->setDelegate(delegate);
  // Changes two fields and leaves the rest at their defaults, which include a reward labelled
  // "coins" and paid revenue. No revenue delegate is set in this half, so the list below has no
  // revenue entry.
  MaxShowScript script;
  script.clicks = true;
  script.hideAfter = 5s;
  MaxSandbox::setShowScript("R1", script);
  ad->loadAd();
  env.runUntilIdle();
  ad->showAd();
  // showAd() spends the loaded ad immediately, before the queue has displayed it.
  EXPECT_FALSE(ad->isReady());
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"load R1", "display R1", "click R1", "reward R1 coins"}));
  EXPECT_TRUE(MaxSandbox::isShowing("R1"));
  env.advance(5s);
  EXPECT_EQ(delegate->calls.back(), "hide R1");
  EXPECT_FALSE(MaxSandbox::isShowing("R1"));

  delegate->calls.clear();
  ad->setRevenueDelegate(std::static_pointer_cast<MAAdRevenueDelegate>(delegate));
  // Back to the default script, whose hide falls due within the same runUntilIdle(). The revenue
  // now shows up, between display and reward, because a revenue delegate is set.
  MaxSandbox::setShowScript("R1", {});
  ad->loadAd();
  env.runUntilIdle();
  ad->showAd();
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"load R1", "display R1", "revenue R1",
                                                       "reward R1 coins", "hide R1"}));
}

TEST_F(MaxAdsTest, DisplayFailuresAndShowsOfAnAdThatIsNotReady) {
  auto ad = MAInterstitialAd::make("I1");
  ad->setDelegate(delegate);
  // Nothing was loaded, so the show fails; the failure still comes through the queue and not
  // inside showAd().
  ad->showAd();
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"displayFail I1"});
  EXPECT_EQ(delegate->lastError.code, MaxFullscreenAd::kNotReadyErrorCode);

  MaxShowScript failing;
  failing.displayError = MAError{-23, "Another ad is showing"};
  MaxSandbox::setShowScript("I1", failing);
  ad->loadAd();
  env.runUntilIdle();
  ad->showAd();
  env.runUntilIdle();
  EXPECT_EQ(delegate->calls.back(), "displayFail I1");
  EXPECT_EQ(delegate->lastError, (MAError{-23, "Another ad is showing"}));
  // A display that fails uses the ad up as well: it is neither showing nor ready, and a new load
  // is needed before the next show.
  EXPECT_FALSE(ad->isShowing());
  EXPECT_FALSE(ad->isReady());

  MaxShowScript staying;
  // Without `hideAfter` the ad stays up, here for an hour, until fireHide() takes it down.
  staying.hideAfter = std::nullopt;
  MaxSandbox::setShowScript("I1", staying);
  ad->loadAd();
  env.runUntilIdle();
  ad->showAd();
  env.advance(1h);
  EXPECT_TRUE(MaxSandbox::isShowing("I1"));
  EXPECT_TRUE(MaxSandbox::fireClick("I1"));
  EXPECT_TRUE(MaxSandbox::fireHide("I1"));
  EXPECT_EQ(delegate->calls.back(), "hide I1");
  EXPECT_EQ(delegate->calls[delegate->calls.size() - 2], "click I1");
}

TEST_F(MaxAdsTest, ADelegateGoneHearsNothing) {
  auto ad = MAInterstitialAd::make("I1");
  ad->setDelegate(delegate);
  ad->loadAd();
  // Drops the last strong reference while the load's answer is still queued. The ad must finish
  // its load all the same.
  delegate.reset();
  env.runUntilIdle();  // no crash, nobody to tell
  EXPECT_TRUE(ad->isReady());
}

}  // namespace
}  // namespace orvane::platform::vendors::max
