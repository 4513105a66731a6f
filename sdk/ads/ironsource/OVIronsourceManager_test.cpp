/*
 * Drives the IronSource start-up through the LevelPlay sandbox, a scripted network facade and a
 * clock the tests move by hand. The usual path is initIronSource, then runUntilIdle to deliver the
 * queued completion, then advance to reach a scheduled retry. A success wires the format managers
 * by name, and a failure leads to a retry, a wait for the network or a hand-over to MAX. The
 * outcome is read from three places: the startup state, the journal of by-name calls and the
 * SDK_Init events. Completions and timers arrive separately, so the order of runUntilIdle and
 * advance matters throughout.
 */
#include "sdk/ads/ironsource/OVIronsourceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/vendors/levelplay/LevelPlaySandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/FakeSlice.h"
#include "testing/support/IronSourceTestSupport.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::vendors::SandboxDelivery;
using platform::vendors::levelplay::LevelPlaySandbox;
using platform::vendors::thinkingdata::ThinkingDataSandbox;
using Lines = std::vector<std::string>;

// Compared as a whole list, so a missing, extra or reordered call fails the test. Each manager's
// getter comes directly before its start operation.
const Lines kWiring = {"OVBannerManager +shareBannerManager",
                       "OVBannerManager -setBannerDelegate",
                       "OVInterstitialManager +shareInterstitialManager",
                       "OVInterstitialManager -interstitialDelegate",
                       "OVRewardedVideoManager +shareRewardedVideoManager",
                       "OVRewardedVideoManager -irDelegate",
                       "OVNativeAdManager +sharedInstance",
                       "OVNativeAdManager -initWithNativead"};
// The complete journal of a hand-over when -initMAX is available. Comparing with it also shows
// that no format manager was called.
const Lines kSwitchToMAX = {"OrvaneMAXManager +sharedMAXManager", "OrvaneMAXManager -initMAX"};

// The journal answers for no class until a test calls one of the answer helpers, so a test that
// skips them sees those classes as not found.
class OVIronsourceManagerTest : public test::ServicesTest {
 protected:
  // Analytics and the configuration are in place before any test starts IronSource, because
  // initEvents reads its results from the ThinkingData sandbox.
  void SetUp() override {
    integrateThinkingData();
    loadConfig(test::ironSourceDocument());
    OVThinkingManager::sharedManager().thinkingConfig();
  }

  OVIronsourceManager& manager() { return OVIronsourceManager::shareIronSourceManager(); }
  // Returned by value, so it is a snapshot: call it again after each advance or runUntilIdle
  // instead of keeping the result.
  OVIronsourceManager::StartupState state() { return manager().startupState(); }

  // Answers exactly the eight selectors listed in kWiring, so a successful start finds everything
  // it looks for.
  void answerFormatManagers() {
    journal.answer("OVBannerManager", {"+shareBannerManager", "-setBannerDelegate"});
    journal.answer("OVInterstitialManager", {"+shareInterstitialManager", "-interstitialDelegate"});
    journal.answer("OVRewardedVideoManager", {"+shareRewardedVideoManager", "-irDelegate"});
    journal.answer("OVNativeAdManager", {"+sharedInstance", "-initWithNativead"});
  }
  // By default both start operations are on offer, which lets a test see that -initMAX is chosen
  // over -initMAXWithCompletion:.
  void answerMAX(const std::vector<std::string>& selectors = {"+sharedMAXManager", "-initMAX",
                                                              "-initMAXWithCompletion:"}) {
    journal.answer("OrvaneMAXManager", selectors);
  }

  // Counts requests made, whatever their result. Requests from before an env.restart() stay in the
  // count.
  size_t starts() { return LevelPlaySandbox::initRequests().size(); }

  // Every start fails: the first and the two retries, 1 s and 2 s later.
  void failThreeTimes() {
    // The failure stays in force for later starts too, so one call covers all three.
    LevelPlaySandbox::failInits(1, "x");
    manager().initIronSource();
    // The completion must be handled before the clock moves, since it is what schedules the retry.
    // Advancing first would spend the second before the timer exists. The starts fall at 0 s, 1 s
    // and 3 s.
    env.runUntilIdle();
    env.advance(1s);
    env.runUntilIdle();
    env.advance(2s);
    env.runUntilIdle();
  }

  std::vector<Json> initEvents() {
    std::vector<Json> properties;
    for (const auto& event : ThinkingDataSandbox::eventsNamed("SDK_Init")) {
      properties.push_back(event.properties);
    }
    return properties;
  }

  // Online until a test calls setOnline(false), which is why failures in most tests lead to
  // retries and not to a network wait.
  test::FakeSlice<test::ScriptedNetworkFacade> facade;
  test::ByNameJournal journal;
};

TEST_F(OVIronsourceManagerTest, AStartWithTheConfiguredKeyWiresTheFormatManagersInOrder) {
  answerFormatManagers();
  manager().initIronSource();
  ASSERT_EQ(starts(), 1u);
  EXPECT_EQ(LevelPlaySandbox::initRequests()[0].appKey, "is-key");
  EXPECT_TRUE(journal.lines().empty()) << "the completion comes from LevelPlay's thread, later";
  env.runUntilIdle();

  EXPECT_EQ(journal.lines(), kWiring);
  const auto events = initEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["w_name"], "IronSource");
  EXPECT_EQ(events[0]["w_platform"], "IS");
  EXPECT_EQ(events[0]["w_is_success"], true);
  EXPECT_EQ(events[0]["w_error_code"], 0);
  EXPECT_EQ(events[0]["w_error_msg"], "");
  EXPECT_EQ(events[0]["w_sdk_version"], "3.1.4");
  EXPECT_EQ(events[0]["w_network_info"], facade->getNetworkInfo());
  EXPECT_TRUE(env.log().contains("【IronSource】IronSource initialization successful"));
  EXPECT_EQ(LevelPlaySandbox::impressionDataDelegateCount(), 1u);

  // A success does not block another start. The recorder counts calls while the delegate count is
  // what LevelPlay holds, so registering the same object twice gives 2 and 1.
  manager().initIronSource();
  env.runUntilIdle();
  EXPECT_EQ(LevelPlaySandbox::recorder().count("addImpressionDataDelegate"), 2u)
      << "every start registers again";
  EXPECT_EQ(LevelPlaySandbox::impressionDataDelegateCount(), 1u) << "held once";
}

// Each manager is handled on its own. The rewarded manager has no getter by name, yet its
// operation is still called, and the two absent classes do not stop the ones after them.
TEST_F(OVIronsourceManagerTest, MissingFormatManagersAndOperationsAreLoggedAndSkipped) {
  journal.answer("OVRewardedVideoManager", {"-irDelegate"});  // no getter by name
  journal.answer("OVNativeAdManager", {"+sharedInstance"});   // no start operation
  manager().initIronSource();
  env.runUntilIdle();
  EXPECT_EQ(journal.lines(),
            (Lines{"OVRewardedVideoManager -irDelegate", "OVNativeAdManager +sharedInstance"}));
  EXPECT_TRUE(env.log().contains("OVBannerManager not found"));
  EXPECT_TRUE(env.log().contains("OVInterstitialManager not found"));
  EXPECT_TRUE(env.log().contains("OVNativeAdManager does not answer -initWithNativead"));
}

TEST_F(OVIronsourceManagerTest, NoStartEventWithoutAdLoadTracking) {
  KVSDKStartupConfig config = KVSDKStartupConfig::defaultConfig();
  config.sdk_config_ad_load_track = false;
  // Applied after SetUp has loaded its document, so this configuration is the one in force when
  // the start completes.
  KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  manager().initIronSource();
  env.runUntilIdle();
  EXPECT_TRUE(initEvents().empty());
}

// Traces the whole failure path: starts at 0 s, 1 s and 3 s, then the hand-over at the third
// failure, then a manual fourth start.
TEST_F(OVIronsourceManagerTest, TwoRetriesOneAndTwoSecondsApartThenOneHandOverToMAX) {
  answerFormatManagers();
  answerMAX();
  LevelPlaySandbox::failInits(508, "init failed");
  manager().initIronSource();
  env.runUntilIdle();
  const auto events = initEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["w_is_success"], false);
  EXPECT_EQ(events[0]["w_error_code"], 508);
  EXPECT_EQ(events[0]["w_error_msg"], "init failed");
  // The count goes up when a retry is scheduled, not when it runs: it is already 1 while only one
  // start has been made.
  EXPECT_EQ(state().retryCount, 1);
  EXPECT_TRUE(state().retryScheduled);
  EXPECT_TRUE(
      env.log().contains("【IronSource】IronSource init retry scheduled: 1/2, delay: 1.0s"));

  // Stopping one millisecond short and then adding it pins the delay from both sides: 999 ms gives
  // no start, 1000 ms gives one.
  env.advance(999ms);
  EXPECT_EQ(starts(), 1u);
  env.advance(1ms);
  EXPECT_EQ(starts(), 2u) << "first retry after 1 s";
  env.runUntilIdle();
  EXPECT_EQ(state().retryCount, 2);
  env.advance(1999ms);
  EXPECT_EQ(starts(), 2u);
  env.advance(1ms);
  EXPECT_EQ(starts(), 3u) << "second retry after 2 s";
  // The third failure finds both retries used, so its handling goes to MAX instead of scheduling a
  // timer.
  env.runUntilIdle();
  EXPECT_TRUE(state().switchedToMAX);
  EXPECT_EQ(journal.lines(), kSwitchToMAX);
  EXPECT_TRUE(env.log().contains("switching to MAX"));

  manager().initIronSource();  // a fourth failure changes nothing
  env.runUntilIdle();
  // Well past either retry delay, so a timer left behind by the fourth failure would show up as a
  // fifth start.
  env.advance(10s);
  EXPECT_EQ(starts(), 4u);
  EXPECT_EQ(journal.lines(), kSwitchToMAX) << "handed over once, no format manager wired";
  // One event for each completed start, the manual one included, also after the hand-over.
  EXPECT_EQ(initEvents().size(), 4u);
}

TEST_F(OVIronsourceManagerTest, WithoutAMaxKeyIronSourceStaysAndNothingIsScheduled) {
  loadConfig(test::ironSourceDocument(""));
  // The MAX class does answer here, so the empty journal below shows that the configuration holds
  // the hand-over back, not a missing class.
  answerMAX();
  failThreeTimes();
  EXPECT_EQ(starts(), 3u);
  EXPECT_TRUE(env.log().contains("IronSource init failed and MAX not configured"));
  env.advance(1min);
  EXPECT_EQ(starts(), 3u);
  EXPECT_FALSE(state().switchedToMAX);
  EXPECT_FALSE(state().retryScheduled);
  EXPECT_TRUE(journal.lines().empty());

  // The earlier failures logged the same sentence, so without clearing the log the last check
  // would pass on the old entry.
  env.log().clear();
  manager().initIronSource();  // the facade starts it again: the same step again
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("IronSource init failed and MAX not configured"));
}

TEST_F(OVIronsourceManagerTest, TheHandOverUsesWhatTheMaxManagerAnswers) {
  // An empty `log` means that no log line is checked. `registered` separates a class that is
  // absent from one that exists but lacks a start operation.
  struct Case {
    std::string name;
    bool registered;
    std::vector<std::string> selectors;
    Lines calls;
    std::string log;
  };
  const std::vector<Case> cases = {
      {"initMAX",
       true,
       {"+sharedMAXManager", "-initMAX", "-initMAXWithCompletion:"},
       {"OrvaneMAXManager +sharedMAXManager", "OrvaneMAXManager -initMAX"},
       ""},
      {"only initMAXWithCompletion:",
       true,
       {"+sharedMAXManager", "-initMAXWithCompletion:"},
       {"OrvaneMAXManager +sharedMAXManager", "OrvaneMAXManager -initMAXWithCompletion:"},
       ""},
      {"no start operation",
       true,
       {"+sharedMAXManager"},
       {"OrvaneMAXManager +sharedMAXManager"},
       "【IronSource】MAX init selector not found, cannot switch"},
      {"no class", false, {}, {}, "【IronSource】MAX manager class not found, cannot switch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a first run: the restart drops the retry count and the switched flag, and
    // clearing the registry removes the class answered by the case before. Analytics,
    // configuration and facade are then set up again.
    env.restart();
    platform::ClassRegistry::shared().clear();
    integrateThinkingData();
    loadConfig(test::ironSourceDocument());
    facade.install();
    // Local to one pass, so the calls of earlier cases cannot mix with this one's.
    test::ByNameJournal calls;
    if (c.registered) calls.answer("OrvaneMAXManager", c.selectors);
    failThreeTimes();
    // True in all four cases, even when no MAX manager is found: the flag records that the
    // hand-over was attempted, not that MAX started.
    EXPECT_TRUE(state().switchedToMAX);
    EXPECT_EQ(calls.lines(), c.calls);
    if (!c.log.empty()) {
      EXPECT_TRUE(env.log().contains(c.log));
    }
  }
}

// Offline, a failure leads to one network monitor and no timer. Status 0 and -1 leave the wait in
// place, and status 2 ends it.
TEST_F(OVIronsourceManagerTest, WithoutANetworkItWaitsAndARecoveryStartsItAgain) {
  facade->setOnline(false);
  LevelPlaySandbox::failInits(1, "offline");
  manager().initIronSource();
  env.runUntilIdle();
  EXPECT_TRUE(state().waitingForNetwork);
  EXPECT_FALSE(state().retryScheduled) << "no retry without a network";
  EXPECT_EQ(facade->monitorCount(), 1u);
  EXPECT_TRUE(env.log().contains("waiting for network recovery"));
  env.advance(10s);
  EXPECT_EQ(starts(), 1u);

  facade->changeStatus(0);
  env.runUntilIdle();
  EXPECT_TRUE(state().waitingForNetwork) << "status 0 keeps waiting";
  facade->changeStatus(-1);
  env.runUntilIdle();
  EXPECT_EQ(starts(), 1u);

  manager().initIronSource();  // another failure while waiting registers nothing more
  env.runUntilIdle();
  EXPECT_EQ(facade->monitorCount(), 1u);

  // The network must be back before the status change is sent. The recovered start fails as well,
  // and its handling looks at the network again: still offline, it would wait once more instead of
  // scheduling a retry.
  facade->setOnline(true);
  facade->changeStatus(2);
  env.runUntilIdle();
  EXPECT_FALSE(state().waitingForNetwork);
  // The three are the first start, the manual one made while waiting and the one caused by the
  // recovery.
  EXPECT_EQ(starts(), 3u) << "started again at once";
  EXPECT_TRUE(env.log().contains("【IronSource】Network recovered, re-initializing IronSource"));
  EXPECT_EQ(state().retryCount, 1) << "back at 0, then the failed start scheduled a retry";

  facade->changeStatus(1);  // no longer waiting: ignored
  env.runUntilIdle();
  EXPECT_EQ(starts(), 3u);
}

TEST_F(OVIronsourceManagerTest, ARetryThatFindsTheNetworkGoneWaitsWithTheCountReset) {
  LevelPlaySandbox::failInits(1, "x");
  manager().initIronSource();
  env.runUntilIdle();
  ASSERT_EQ(state().retryCount, 1);
  // The network goes away between scheduling the retry and its firing, so the check made when the
  // timer fires is the one under test.
  facade->setOnline(false);
  env.advance(1s);
  EXPECT_EQ(starts(), 1u);
  // Going over to waiting gives the used retry back, so the start after the recovery has both
  // retries again.
  EXPECT_EQ(state().retryCount, 0);
  EXPECT_TRUE(state().waitingForNetwork);
  EXPECT_FALSE(state().retryScheduled);

  facade->setOnline(true);
  facade->changeStatus(1);
  env.runUntilIdle();
  EXPECT_EQ(starts(), 2u);
}

// Builds a state in which a network wait and a pending retry exist together. The first start and
// its retry fail, which leaves the second retry due at 3 s. The manual start then fails offline
// and begins the wait without cancelling that timer.
TEST_F(OVIronsourceManagerTest, AfterTheHandOverTheNetworkWaitEndsWithoutAStart) {
  answerMAX();
  LevelPlaySandbox::failInits(1, "x");
  manager().initIronSource();
  env.runUntilIdle();
  env.advance(1s);
  env.runUntilIdle();
  facade->setOnline(false);
  manager().initIronSource();  // fails offline: waits
  env.runUntilIdle();
  ASSERT_TRUE(state().waitingForNetwork);
  // No status change is sent here, so the wait goes on while the pending retry already finds a
  // network.
  facade->setOnline(true);
  env.advance(2s);  // the pending retry: online, fails a third time, hands over
  env.runUntilIdle();
  ASSERT_TRUE(state().switchedToMAX);
  const size_t before = starts();
  facade->changeStatus(2);
  env.runUntilIdle();
  EXPECT_FALSE(state().waitingForNetwork);
  EXPECT_EQ(starts(), before);
}

// Without the facade there is no network information, which counts as no network: the failure
// waits instead of retrying. The event leaves the network key out altogether.
TEST_F(OVIronsourceManagerTest, WithoutTheFacadeThereIsNoNetworkInformation) {
  facade.uninstall();
  LevelPlaySandbox::failInits(1, "x");
  manager().initIronSource();
  env.runUntilIdle();
  EXPECT_TRUE(state().waitingForNetwork);
  EXPECT_TRUE(env.log().contains("cannot monitor the network"));
  ASSERT_EQ(initEvents().size(), 1u);
  EXPECT_FALSE(initEvents()[0].contains("w_network_info"));
}

// A true value is needed under network_available, and text such as "YES" or " 7" counts as true.
// The status can only veto, and only as the text "NotReachable": a numeric 0 there changes
// nothing. Anything that is not an object means no network.
TEST_F(OVIronsourceManagerTest, NetworkAvailability) {
  const std::vector<std::pair<Json, bool>> cases = {
      {{{"network_available", 1}, {"network_status", "ReachableViaWiFi"}}, true},
      {{{"network_available", true}}, true},
      {{{"network_available", "YES"}}, true},
      {{{"network_available", " 7"}}, true},
      {{{"network_available", "no"}}, false},
      {{{"network_available", 0}}, false},
      {{{"network_available", Json::array()}}, false},
      {{{"network_status", "ReachableViaWiFi"}}, false},
      {{{"network_available", 1}, {"network_status", "NotReachable"}}, false},
      {{{"network_available", 1}, {"network_status", 0}}, true},
      {Json::array({1}), false},
      {Json(), false},
  };
  for (const auto& [info, available] : cases) {
    EXPECT_EQ(OVIronsourceManager::isNetworkAvailable(info), available) << info.dump();
  }
}

TEST_F(OVIronsourceManagerTest, ACompletionFromARealThreadIsHandledOnTheMainQueue) {
  LevelPlaySandbox::setInitDelivery(SandboxDelivery::realThread());
  LevelPlaySandbox::failInits(1, "x");
  manager().initIronSource();
  // Joining ensures the completion has already been delivered, so a count of 0 means it was queued
  // for the main thread and not merely late.
  LevelPlaySandbox::joinThreads();
  EXPECT_EQ(state().retryCount, 0) << "nothing happened on LevelPlay's thread";
  env.runUntilIdle();
  EXPECT_EQ(state().retryCount, 1);
  EXPECT_TRUE(state().retryScheduled);
}

TEST_F(OVIronsourceManagerTest, TheStartUpStateIsNotKeptAcrossARestart) {
  LevelPlaySandbox::failInits(1, "x");
  manager().initIronSource();
  env.runUntilIdle();
  ASSERT_EQ(state().retryCount, 1);
  env.restart();
  EXPECT_EQ(state().retryCount, 0);
  EXPECT_FALSE(state().retryScheduled);
  // Longer than the 1 s delay of the retry scheduled before the restart, so a surviving timer
  // would raise the count to 2.
  env.advance(5s);
  EXPECT_EQ(starts(), 1u) << "the old run's retry is gone with it";
}

TEST_F(OVIronsourceManagerTest, RegisteredByName) {
  ads::registerClasses(platform::ClassRegistry::shared());
  auto byName = platform::ClassRegistry::instance<OVIronsourceManagerByName>("OVIronsourceManager");
  ASSERT_TRUE(byName);
  EXPECT_TRUE(platform::ClassRegistry::shared().responds("OVIronsourceManager", "-initIronSource"));
  byName->initIronSource();
  // No runUntilIdle is needed: the request goes out within the call, and only its completion is
  // queued.
  EXPECT_EQ(starts(), 1u);
  EXPECT_EQ(
      platform::ClassRegistry::shared().call("OVIronsourceManager", "+shareIronSourceManager"),
      Json(true));
  EXPECT_TRUE(platform::ClassRegistry::shared().responds("OVIronsourceManager",
                                                         "-qw_resetRevenueMilestonesForDebug"));
}

}  // namespace
}  // namespace orvane
