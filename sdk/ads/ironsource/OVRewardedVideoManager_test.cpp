/*
 * Drives the shared rewarded video manager against a simulated LevelPlay whose loads, rewards and
 * closes follow a script, on a clock that the tests move by hand. A test sets the configuration
 * and scripts first and then starts the manager, because starting it begins the first load.
 * Results are read from three places: the lines the delegate received, the analytics events, and
 * the calls the sandbox recorded. Later tests leave out the close report, so that only the
 * watchdog can end the ad. Tests that run several cases relaunch between them to begin from fresh
 * state.
 */
#include "sdk/ads/ironsource/OVRewardedVideoManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/NotificationCenter.h"
#include "platform/system/Application.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/IronSourceAdTestSupport.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::vendors::levelplay::LPMError;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Lines = std::vector<std::string>;

// Shared set-up for the manager's tests. single() and dual() differ in the number of unit ids in
// the entry, and this is what selects the manager's mode.
class OVRewardedVideoManagerTest : public test::IronSourceAdTest {
 protected:
  // Looked up at every call, so no test keeps a reference to the manager across relaunch().
  static OVRewardedVideoManager& manager() {
    return OVRewardedVideoManager::shareRewardedVideoManager();
  }
  // One unit id, so the manager runs in single mode. The script is installed before start(), since
  // the first load already needs it.
  void single(Script script = {}) {
    configure({{"RewardIds", Json::array({test::adUnitEntry("rv-1")})}});
    Sandbox::setDefaultScript(std::move(script));
    start();
  }
  // Two ids in one entry turn dual mode on. Scripts are kept per unit id, so one unit can fill
  // while the other fails.
  void dual(Script primary = {}, Script secondary = {}) {
    configure({{"RewardIds", Json::array({test::adUnitEntry("rv-1", "rv-2")})}});
    Sandbox::setScript("rv-1", std::move(primary));
    Sandbox::setScript("rv-2", std::move(secondary));
    start();
  }
  // The delegate goes in before loading starts, so that the report of the first load reaches it.
  void start() {
    manager().setDelegate(delegate);
    manager().irDelegate();
  }
  // Loaded: the default load delay passed.
  void loaded() { env.advance(milliseconds(100)); }
  // An empty revenue stands for an ad that reports none, which the eCPM comparison must also
  // handle.
  static Script script(std::optional<double> revenue) {
    Script s;
    s.revenue = revenue;
    return s;
  }
  // Counts loads of both units together, from the first one on. Tests that look for a reload
  // therefore compare with a count taken just before.
  static size_t loads() { return Sandbox::recorder().count("loadAd"); }
};

// Follows one request through load, display, reward, close and the next load, checking at each
// stage what the delegate, the events and the manager's state say.
TEST_F(OVRewardedVideoManagerTest, AShowDisplaysRewardsAndClosesWithTheRewardFlag) {
  platform::vendors::adjust::Adjust::initSdk(platform::vendors::adjust::AdjustConfig(
      "app-token", platform::vendors::adjust::AdjustEnvironment::Sandbox));
  // Deliberately unlike the 0.012 that the ad itself reports, so the Adjust check below can tell
  // which of the two values was sent.
  platform::UserDefaults::standardUserDefaults().setDouble(0.02, "RV_RevenueUSD");
  single();
  loaded();
  EXPECT_EQ(delegate->take(), Lines{"load rv-1 rewarded_video"});
  // take() hands over the lines and empties the list, so each later take() shows only what
  // happened since.
  EXPECT_EQ(delegate->calls.empty(), true);
  EXPECT_TRUE(manager().isRewardedVideoReadyForScene("SCENE_RV"));

  manager().showIrSourceRV("SCENE_RV");
  env.runUntilIdle();
  EXPECT_EQ(delegate->take(), Lines{"rvShow SCENE_RV 0"});
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QWOrientation"), "2");
  const auto show = Sandbox::recorder().callsNamed("showAd");
  ASSERT_EQ(show.size(), 1u);
  EXPECT_EQ(show[0].arguments["placementName"], "SCENE_RV");
  EXPECT_EQ(show[0].arguments["viewController"], "UIViewController") << "the first window's root";
  EXPECT_EQ(eventValues("SDK_ad_show_request", "w_ad_scene"), std::vector<Json>{"SCENE_RV"});
  const auto success = events("SDK_ad_show_success");
  ASSERT_EQ(success.size(), 1u);
  EXPECT_EQ(success[0]["w_ad_unit_id"], "rv-1");
  EXPECT_EQ(success[0]["w_network"], "ironsource");
  EXPECT_EQ(success[0]["w_ad_revenue"], 0.012);
  EXPECT_EQ(success[0]["w_auctionId"], "auction-1");
  // This event carries the revenue times 1000: 0.012 becomes 12.0. The success event above keeps
  // the plain value.
  EXPECT_EQ(eventValues("AD_RV_show", "w_revenue"), std::vector<Json>{12.0});
  ASSERT_EQ(facade->reports.size(), 1u);
  EXPECT_EQ(facade->reports[0]["name"], "ad_reward_show");
  EXPECT_TRUE(sameJson(facade->reports[0]["parameters"], {{"ad_scene", "SCENE_RV"},
                                                          {"ad_unit_id", "rv-1"},
                                                          {"ad_network", "ironsource"},
                                                          {"ad_revenue", 0.012},
                                                          {"auction_id", "auction-1"}}));
  const auto revenues = platform::vendors::adjust::AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_EQ(revenues[0].revenue, 0.02) << "the stored last impression";
  EXPECT_EQ(revenues[0].adRevenuePlacement, "SCENE_RV");
  EXPECT_EQ(manager().rvState(), 3);
  EXPECT_TRUE(manager().watchdog().isRunning());

  // Long enough for the scripted ad to reward and close by itself. The close must also stop the
  // watchdog, set the state back to 0 and clear the scene.
  env.advance(seconds(30));
  EXPECT_EQ(delegate->take(), Lines{"rvClose SCENE_RV 0 rewarded"});
  EXPECT_EQ(events("SDK_ad_show_completed").size(), 1u);
  EXPECT_EQ(eventValues("AD_RV_Completed", "w_scene"), std::vector<Json>{"SCENE_RV"});
  EXPECT_EQ(manager().rvState(), 0);
  EXPECT_FALSE(manager().watchdog().isRunning());
  EXPECT_FALSE(manager().currentScene());

  // The next ad comes through the retry path.
  const size_t before = loads();
  // Stopping 1 ms short and then stepping over the edge pins the delay to exactly 5 s, the first
  // back-off step, even though nothing failed here.
  env.advance(seconds(5) - milliseconds(1));
  EXPECT_EQ(loads(), before);
  env.advance(milliseconds(1));
  EXPECT_EQ(loads(), before + 1);
}

// A request made while an ad is showing is dropped without touching the running show: the delegate
// hears only about A.
TEST_F(OVRewardedVideoManagerTest, AnUnrewardedCloseSaysSoAndARepeatedRequestIsIgnored) {
  Script script;
  script.reward = false;
  single(script);
  loaded();
  delegate->take();
  manager().showIrSourceRV("A");
  // Nothing runs between the two calls, so A has to count as in progress from the moment it is
  // requested, not from its reported display.
  manager().showIrSourceRV("B");
  env.advance(seconds(30));
  EXPECT_EQ(delegate->take(), (Lines{"rvShow A 0", "rvClose A 0 unrewarded"}));
  EXPECT_EQ(Sandbox::recorder().count("showAd"), 1u);
  EXPECT_TRUE(logged("[RV] ⚠️ 激励视频正在展示中，忽略重复请求 - 场景: B"));
  // A request without a scene is reported under the default one. B is absent from the events
  // because it was turned away before its request event.
  manager().showIrSourceRV(std::nullopt);
  EXPECT_EQ(eventValues("SDK_ad_show_request", "w_ad_scene"),
            (std::vector<Json>{"A", "rewarded_video_show"}));
}

// The 3 s load fits into the default wait of 10 s, so the load itself triggers the show.
TEST_F(OVRewardedVideoManagerTest, ANotReadyRequestShowsOnLoadWithinItsWait) {
  Script script;
  script.loadDelay = seconds(3);
  single(script);
  manager().showIrSourceRV("S");
  EXPECT_TRUE(delegate->take().empty()) << "waiting";
  // The event log records the missing ad at once, while the delegate hears nothing yet: for the
  // delegate the request is still open and may succeed.
  const auto failed = events("SDK_ad_show_fail");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["w_error_code"], "10001");
  EXPECT_EQ(failed[0]["w_error_msg"], "Ad not ready");
  // Set while a request waits for a load, and cleared again once the load has served it.
  EXPECT_TRUE(manager().hasShowAd());
  env.advance(seconds(3));
  EXPECT_EQ(delegate->take(), (Lines{"load rv-1 rewarded_video", "rvShow S 0"}));
  EXPECT_EQ(events("SDK_ad_show_request").size(), 1u) << "the automatic show sends none";
  EXPECT_FALSE(manager().hasShowAd());
}

// Once the wait has ended the request is over for good. An ad that loads later is announced but
// must not appear unasked.
TEST_F(OVRewardedVideoManagerTest, AWaitingRequestFailsWhenItsWaitEndsAndALaterLoadShowsNothing) {
  struct Case {
    Json waitTime;  // the scene's "ad_wait_time", null for none
    // The wait the manager should apply. A configured 0 counts as not set and gives the default of
    // 10 s, not an immediate failure.
    seconds wait;
  };
  for (const Case& c :
       std::vector<Case>{{nullptr, seconds(10)}, {3, seconds(3)}, {0, seconds(10)}}) {
    relaunch();
    if (!c.waitTime.is_null()) {
      test::storeStrategies({test::enabledSceneJson("S", {{"ad_wait_time", c.waitTime}})});
    }
    Script script;
    // Longer than every wait in the table, so the wait always runs out before the ad arrives.
    script.loadDelay = seconds(20);
    single(script);
    manager().showIrSourceRV("S");
    env.advance(c.wait - milliseconds(1));
    EXPECT_TRUE(delegate->take().empty()) << c.waitTime.dump();
    env.advance(milliseconds(1));
    EXPECT_EQ(delegate->take(), Lines{"rvFail S 10001"}) << c.waitTime.dump();
    EXPECT_EQ(delegate->calls.size(), 0u);
    // Carries the clock past the load at 20 s. In the 3 s case, for example, the ad arrives 17 s
    // into this step.
    env.advance(seconds(20));
    EXPECT_EQ(delegate->take(), Lines{"load rv-1 rewarded_video"}) << "and no show";
    EXPECT_EQ(Sandbox::recorder().count("showAd"), 0u);
  }
}

// There is room for one waiting request. B takes the place of A, which fails without any time
// passing, and the load at 5 s then serves B alone.
TEST_F(OVRewardedVideoManagerTest, AWaitingRequestReplacedByANewerOneFailsAtOnce) {
  Script script;
  script.loadDelay = seconds(5);
  single(script);
  manager().showIrSourceRV("A");
  manager().showIrSourceRV("B");
  EXPECT_EQ(delegate->take(), Lines{"rvFail A 10001"});
  ASSERT_TRUE(delegate->calls.empty());
  env.advance(seconds(5));
  EXPECT_EQ(delegate->take(), (Lines{"load rv-1 rewarded_video", "rvShow B 0"}));
}

// LevelPlay's own code reaches the delegate unchanged. The failure counts in the retry policy just
// as a failed load does, so the reload follows after the first back-off step of 5 s.
TEST_F(OVRewardedVideoManagerTest, ADisplayFailureIsReportedAndReloads) {
  Script script;
  script.displayError = LPMError(1030, "Display failed");
  single(script);
  loaded();
  delegate->take();
  manager().showIrSourceRV("S");
  env.runUntilIdle();
  EXPECT_EQ(delegate->take(), Lines{"rvFail S 1030"});
  EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_code"), std::vector<Json>{"1030"});
  // Has to be cleared on failure too, or later requests would be ignored as repeats.
  EXPECT_FALSE(manager().isShowInProgress());
  EXPECT_EQ(manager().retryPolicy().totalFailureCount(), 1);
  const size_t before = loads();
  env.advance(seconds(5));
  EXPECT_EQ(loads(), before + 1);
}

// The primary keeps a tie. A unit without a reported revenue ranks below one with even 0.001, as
// the last case shows.
TEST_F(OVRewardedVideoManagerTest, DualModeShowsTheReadyUnitWithTheHigherECPMTiesToThePrimary) {
  struct Case {
    std::optional<double> primary, secondary;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{{0.01, 0.01, "rv-1"},
                                         {0.01, 0.02, "rv-2"},
                                         {0.03, 0.02, "rv-1"},
                                         {std::nullopt, 0.001, "rv-2"}}) {
    relaunch();
    dual(script(c.primary), script(c.secondary));
    loaded();
    EXPECT_TRUE(manager().isDualAdEnabled());
    manager().showIrSourceRV("S");
    env.runUntilIdle();
    const auto shows = Sandbox::recorder().callsNamed("showAd");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].arguments["adUnitId"], c.shown);
    EXPECT_EQ(manager().currentAdUnitId(), c.shown);
  }
}

TEST_F(OVRewardedVideoManagerTest, DualModeFillEventsNameTheUnitsSourceAndOneReadyUnitServes) {
  Script failing;
  failing.loadError = LPMError(509, "No fill");
  dual(failing, script(0.01));
  loaded();
  // The secondary fills first (it is made at once, the primary on the main queue); the primary's
  // failure then switches to it and loads the primary again.
  EXPECT_EQ(eventValues("SDK_ad_fill_request", "w_ad_source"),
            (std::vector<Json>{"primary", "secondary", "primary"}));
  EXPECT_EQ(manager().currentAdUnitId(), "rv-2");
  // One failure only: the primary's second load has begun but needs another 100 ms to fail.
  EXPECT_EQ(eventValues("SDK_ad_fill_fail", "w_ad_source"), std::vector<Json>{"primary"});
  // Fill events carry the code as a number, while the show failure events carry it as a string.
  EXPECT_EQ(eventValues("SDK_ad_fill_fail", "w_error_code"), std::vector<Json>{509});
  EXPECT_EQ(eventValues("SDK_ad_fill_success", "w_ad_source"), std::vector<Json>{"secondary"});
  EXPECT_TRUE(manager().isRewardedVideoReadyForScene("S")) << "the secondary is ready";
  EXPECT_EQ(manager().selectOptimalAdUnitId(), "rv-2");
  manager().showIrSourceRV("S");
  env.runUntilIdle();
  EXPECT_EQ(Sandbox::recorder().callsNamed("showAd").at(0).arguments["adUnitId"], "rv-2");
}

// A load under way does not count as ready. In dual mode one filled unit is enough, and with none
// filled the selection still names a unit, so callers must check readiness separately.
TEST_F(OVRewardedVideoManagerTest, ReadinessInEachMode) {
  Script failing;
  failing.loadError = LPMError(509, "No fill");
  dual(failing, failing);
  EXPECT_FALSE(manager().isRewardedVideoReadyForScene("S"));
  loaded();
  EXPECT_FALSE(manager().isRewardedVideoReadyForScene("S")) << "nothing filled";
  EXPECT_EQ(manager().selectOptimalAdUnitId(), "rv-1") << "none ready: the primary";

  relaunch();
  dual(script(0.01), failing);
  loaded();
  EXPECT_TRUE(manager().isRewardedVideoReadyForScene("S")) << "the primary alone";

  relaunch();
  single();
  EXPECT_FALSE(manager().isRewardedVideoReadyForScene("S"));
  loaded();
  EXPECT_TRUE(manager().isRewardedVideoReadyForScene("S"));
}

// Entries of another network are passed over even when they come first in the list. If no other
// entry remains, starting the manager loads nothing.
TEST_F(OVRewardedVideoManagerTest, TheSingleUnitIsTheFirstIronSourceEntry) {
  configure({{"RewardIds",
              Json::array({test::adUnitEntry("max-1", "", "MAX"), test::adUnitEntry("rv-7")})}});
  start();
  loaded();
  EXPECT_EQ(Sandbox::recorder().callsNamed("loadAd").at(0).arguments["adUnitId"], "rv-7");

  relaunch();
  configure({{"RewardIds", Json::array({test::adUnitEntry("max-1", "", "MAX")})}});
  start();
  loaded();
  EXPECT_EQ(loads(), 0u) << "no IronSource entry: no load";
  EXPECT_TRUE(logged("[RV] ⚠️ 没有 IronSource 激励视频广告位配置，跳过加载"));
}

// Two separate limits are at work: the retry count, which a success resets, and the failure rate
// over all attempts, which a success does not erase.
TEST_F(OVRewardedVideoManagerTest, FailedLoadsBackOffThenStopAndTheBrakeHoldsUntilASuccess) {
  Script failing;
  failing.loadError = LPMError(509, "No fill");
  single(failing);
  loaded();
  // Five retries: 5, 10, 20, 40 and 80 s after each failure (the load takes 100 ms).
  for (int delay : {5, 10, 20, 40, 80}) {
    const size_t before = loads();
    env.advance(seconds(delay) - milliseconds(1));
    EXPECT_EQ(loads(), before) << delay;
    env.advance(milliseconds(1));
    EXPECT_EQ(loads(), before + 1) << delay;
    // Lets the retried load fail, so the next delay is measured from that failure and not from the
    // start of the load.
    loaded();
  }
  // Far more than a sixth doubling to 160 s would need. The count of 6 below is the first load
  // plus five retries.
  env.advance(seconds(600));
  EXPECT_EQ(loads(), 6u) << "no retry beyond five";

  // A success resets the count; the totals stay (6 failures in 7 attempts).
  Sandbox::setDefaultScript(Script{});
  manager().irDelegate();
  loaded();
  EXPECT_EQ(manager().retryPolicy().retryCount(), 0);
  EXPECT_EQ(manager().retryPolicy().totalLoadAttempts(), 7);

  // Three more failures make 9 in 10 attempts: above 0.8 with 10 attempts, the brake.
  Sandbox::setDefaultScript(failing);
  // The rate was already 6 of 7, about 0.86, but the brake needs ten attempts as well. These
  // failures make it 7 of 8, 8 of 9 and 9 of 10. The steps of 5 s and 10 s are the first two
  // back-off delays, started afresh by the success.
  manager().irDelegate();
  loaded();
  env.advance(seconds(5));
  loaded();
  env.advance(seconds(10));
  loaded();
  EXPECT_EQ(manager().retryPolicy().totalLoadAttempts(), 10);
  EXPECT_TRUE(manager().retryPolicy().isRetryPaused());
  const size_t braked = loads();
  env.advance(seconds(3600));
  EXPECT_EQ(loads(), braked) << "paused, not by time";
  Sandbox::setDefaultScript(Script{});
  // The brake holds back automatic retries only. An explicit start still loads, and that is how a
  // success can come about to lift it.
  manager().irDelegate();
  loaded();
  EXPECT_FALSE(manager().retryPolicy().isRetryPaused()) << "lifted by the next success";
}

// Callers that know only the class name depend on these exact strings, with + for the shared
// accessor and - for instance methods. Renaming a method without its registration would break
// them.
TEST_F(OVRewardedVideoManagerTest, TheStartUpAndTheFacadeReachItByName) {
  configure({{"RewardIds", Json::array({test::adUnitEntry("rv-1")})}});
  ads::registerClasses(platform::ClassRegistry::shared());
  auto& registry = platform::ClassRegistry::shared();
  for (const char* selector : {"+shareRewardedVideoManager", "-irDelegate",
                               "-switchToSecondaryAdIfNeeded", "-setDelegate:"}) {
    EXPECT_TRUE(registry.responds("OVRewardedVideoManager", selector)) << selector;
  }
  // The delegate set through this interface receives the load below, so the lookup by name yields
  // the same object that the selectors act on.
  auto receiver =
      platform::ClassRegistry::instance<OVAdDelegateReceiverByName>("OVRewardedVideoManager");
  ASSERT_TRUE(receiver);
  receiver->setDelegate(delegate);
  EXPECT_TRUE(registry.call("OVRewardedVideoManager", "+shareRewardedVideoManager", {}));
  EXPECT_TRUE(registry.call("OVRewardedVideoManager", "-irDelegate", {}));
  loaded();
  EXPECT_EQ(delegate->take(), Lines{"load rv-1 rewarded_video"});
}

// The Facebook control on, with today's Facebook shows above its threshold of 0 at a click rate
// of at least 0 %: a primary unit filled by Facebook is refused, and so is any Facebook secondary.
void facebookLimitReached() {
  auto& commercial = OVCommercialManager::sharedInstance();
  commercial.setFbControlConfig("1;0;0");
  // A single show is enough, as 1 is above the threshold of 0.
  commercial.recordFacebookAdShow();
}

platform::vendors::levelplay::LevelPlayAdScript facebook() {
  // Revenue stays at its default, so two units built from this script tie on eCPM and the primary
  // would be chosen first.
  platform::vendors::levelplay::LevelPlayAdScript s;
  s.adNetwork = "Facebook";
  return s;
}

TEST_F(OVRewardedVideoManagerTest, APolicyRefusalInSingleModeFailsAtOnceAndReloads) {
  single(facebook());
  loaded();
  delegate->take();
  env.runUntilIdle();
  // The limit is reached only after the ad has filled, so the refusal falls at show time and not
  // at load time.
  facebookLimitReached();
  const size_t before = loads();
  manager().showIrSourceRV("S");
  // Checked before any queued work runs: the refusal answers the caller within the call itself and
  // does not wait for another load.
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].line, "rvFail S 10002");
  EXPECT_EQ(delegate->calls[0].error->domain, "OVRewardedVideoManager");
  EXPECT_EQ(delegate->calls[0].error->localizedDescription(), "FB policy blocked");
  EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_msg"), std::vector<Json>{"FB policy blocked"});
  EXPECT_EQ(Sandbox::recorder().count("showAd"), 0u);
  EXPECT_FALSE(manager().rewardedAd() && manager().rewardedAd()->isAdReady()) << "dropped";
  // The replacement load is only queued by the refusal. It needs no back-off delay, unlike the
  // reload after a display failure.
  env.runUntilIdle();
  EXPECT_EQ(loads(), before + 1) << "loaded again";
}

// Both units report the same revenue, so without the policy the tie would go to rv-1. Showing rv-2
// proves that the refusal moved the choice on.
TEST_F(OVRewardedVideoManagerTest, InDualModeARefusedUnitGivesWayToTheOther) {
  Script secondary = facebook();
  secondary.adNetwork = "unity";
  dual(facebook(), secondary);
  loaded();
  env.runUntilIdle();
  facebookLimitReached();
  manager().showIrSourceRV("S");
  env.runUntilIdle();
  EXPECT_EQ(Sandbox::recorder().callsNamed("showAd").at(0).arguments["adUnitId"], "rv-2");
}

// With no unit left the request fails once, not once per unit, and under a message of its own.
// Both loaded flags drop at once, and the two loads follow from the queue.
TEST_F(OVRewardedVideoManagerTest, InDualModeRefusingBothUnitsFailsAtOnceAndReloadsBoth) {
  dual(facebook(), facebook());
  loaded();
  delegate->take();
  env.runUntilIdle();
  facebookLimitReached();
  const size_t before = loads();
  manager().showIrSourceRV("S");
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].line, "rvFail S 10002");
  EXPECT_EQ(delegate->calls[0].error->localizedDescription(), "FB policy blocked all ad units");
  EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_code"), std::vector<Json>{"10002"});
  EXPECT_FALSE(manager().isPrimaryAdLoaded());
  EXPECT_FALSE(manager().isSecondaryAdLoaded());
  env.runUntilIdle();
  EXPECT_EQ(loads(), before + 2) << "both units loaded again";
}

// The ads here never report their close, so every close the delegate sees was made by the
// watchdog. Times are counted from the display.
class OVRewardedCloseWatchdogTest : public OVRewardedVideoManagerTest {
 protected:
  // Shown; the display was just reported.
  void showWith(bool reward, seconds play = seconds(5)) {
    Script script;
    script.close = false;
    script.reward = reward;
    // Sets when the reward comes. A very long play keeps the reward out of a test altogether.
    script.playDuration = play;
    single(script);
    loaded();
    delegate->take();
    manager().showIrSourceRV("S");
    env.runUntilIdle();
    ASSERT_EQ(delegate->take(), Lines{"rvShow S 0"});
  }
  // The close comes exactly `after` from now.
  void expectCloseAfter(seconds after, const std::string& line) {
    // Silence up to the last millisecond and a close on the next one pin the deadline from both
    // sides, so a close that comes too early fails as well.
    env.advance(after - milliseconds(1));
    EXPECT_TRUE(delegate->take().empty()) << "before " << after.count() << " s";
    env.advance(milliseconds(1));
    EXPECT_EQ(delegate->take(), Lines{line});
    EXPECT_FALSE(manager().watchdog().isRunning());
    EXPECT_EQ(manager().rvState(), 0);
  }
};

// The reward at 5 s restarts the watchdog with 12 s, so the close comes 17 s after the display,
// before the 20 s first set there would have ended.
TEST_F(OVRewardedCloseWatchdogTest, ARewardWithoutCloseClosesTwelveSecondsLaterWithTheUIGone) {
  showWith(true);
  env.advance(seconds(5));  // the reward
  EXPECT_TRUE(manager().receiveRewardForPlacement());
  EXPECT_TRUE(Sandbox::dismissAdUI());
  expectCloseAfter(seconds(12), "rvClose S 0 rewarded");
}

// Once the user has the reward, a visible ad no longer holds the close back.
TEST_F(OVRewardedCloseWatchdogTest, ARewardWithTheUIStillUpClosesTooAfterItsDeadline) {
  showWith(true);
  env.advance(seconds(5));
  ASSERT_TRUE(manager().isAdUIVisible());
  expectCloseAfter(seconds(12), "rvClose S 0 rewarded");
}

TEST_F(OVRewardedCloseWatchdogTest, WithTheUIUpAndNoRewardTheDeadlineKeepsMoving) {
  showWith(false, seconds(1000));
  // Well past both the 20 s display timeout and the 120 s absolute limit, neither of which may
  // close an ad the user can still see.
  env.advance(seconds(300));
  EXPECT_TRUE(delegate->take().empty()) << "no absolute deadline while visible";
  EXPECT_TRUE(manager().watchdog().isRunning());
  EXPECT_GT(manager().watchdog().softDeadline(), platform::Clock::nowSeconds());
}

// The UI being gone is not enough by itself: the 20 s display timeout passes without a close, and
// an ad with neither reward nor return to the app ends only at 120 s.
TEST_F(OVRewardedCloseWatchdogTest, WithTheUIGoneAndNoRewardTheAbsoluteDeadlineCloses) {
  showWith(false, seconds(1000));
  EXPECT_TRUE(Sandbox::dismissAdUI());
  EXPECT_FALSE(manager().isAdUIVisible());
  expectCloseAfter(seconds(120), "rvClose S 0 unrewarded");
}

TEST_F(OVRewardedCloseWatchdogTest, ComingBackWithTheUIGoneClosesTenSecondsLater) {
  showWith(false, seconds(1000));
  env.advance(seconds(3));
  EXPECT_TRUE(Sandbox::dismissAdUI());
  // Stands in for the user returning to the app. Becoming active while an ad is showing sets the
  // flag, with no click needed, and restarts the watchdog with 10 s, so the close comes 13 s after
  // the display.
  platform::NotificationCenter::defaultCenter().post(
      platform::Application::kDidBecomeActiveNotification);
  EXPECT_TRUE(manager().rvCameBackAfterClick());
  expectCloseAfter(seconds(10), "rvClose S 0 unrewarded");
  // The close has to clear this flag, or the next ad would start out as if the user had already
  // come back.
  EXPECT_FALSE(manager().rvCameBackAfterClick());
}

// Whether ad UI is up is judged from the name of the topmost controller. With nothing presented,
// that controller is the window's root.
TEST_F(OVRewardedCloseWatchdogTest, TheTopMostControllerFollowsPresentedControllersOnly) {
  EXPECT_EQ(OVRewardedVideoManager::_topMostViewController(), root);
  EXPECT_FALSE(manager().isAdUIVisible());
  for (const char* name : {"MTGRewardVideoViewController", "IronSourceWebController",
                           "LevelPlayFullscreen", "MintegralPlayer"}) {
    auto presented = platform::ui::test::named(name);
    root->presentViewController(presented, false);
    EXPECT_TRUE(manager().isAdUIVisible()) << name;
    // Each controller is taken down again, so the next one is presented from the root and judged
    // alone.
    root->dismissViewControllerAnimated(false);
  }
  // A controller of the game's own is topmost here too, but its name matches no ad, so it does not
  // keep the watchdog waiting.
  root->presentViewController(platform::ui::test::named("GameMenu"), false);
  EXPECT_FALSE(manager().isAdUIVisible());
}

}  // namespace
}  // namespace orvane
