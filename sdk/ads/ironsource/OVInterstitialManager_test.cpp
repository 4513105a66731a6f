/*
 * Drives the shared interstitial manager through scripted ad loads and a clock that moves only
 * when a test advances it. A test configures one or two ad units, starts the first load, asks for
 * a scene and then steps time to the moment of interest. Results are read from three places: the
 * delegate's recorded lines, the ad sandbox's recorded loadAd and showAd calls, and the events and
 * log lines. Order matters: configuration, scripts and strategies are stored before the load or
 * show that reads them, and take() empties the delegate's lines, so each check sees just what came
 * since the last one.
 */
#include "sdk/ads/ironsource/OVInterstitialManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/ads/scenes/OVInterstitialSceneManager.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/IronSourceAdTestSupport.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::vendors::levelplay::LPMError;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Lines = std::vector<std::string>;

// Belongs to a scene the interceptor judges: without a stored strategy a request for it fails with
// -4, so tests that want it shown store one first.
constexpr char kWin[] = "SCENE_INTER_LEVEL_WIN";
constexpr char kScene[] = "MY_SCENE";  // outside the pacing set: the interceptor lets it pass

// Holds the set-up shared by the tests: one unit or two, slow loads and per-scene waits. The
// manager is asked for through its accessor at each use, so nothing here keeps a reference across
// relaunch().
class OVInterstitialManagerTest : public test::IronSourceAdTest {
 protected:
  static OVInterstitialManager& manager() {
    return OVInterstitialManager::shareInterstitialManager();
  }
  // One entry with a single id leaves dual mode off. The script is set before start(), because
  // start() already issues the first load.
  void single(Script script = {}) {
    configure({{"InterIds", Json::array({test::adUnitEntry("is-1")})}});
    Sandbox::setDefaultScript(std::move(script));
    start();
  }
  // A single entry carrying two ids is what turns dual mode on. Each unit gets its own script, so
  // the two can differ in revenue, delay or failure.
  void dual(Script primary, Script secondary) {
    configure({{"InterIds", Json::array({test::adUnitEntry("is-1", "is-2")})}});
    Sandbox::setScript("is-1", std::move(primary));
    Sandbox::setScript("is-2", std::move(secondary));
    start();
  }
  // The delegate goes in before interstitialDelegate(), which begins the first load; that load's
  // callbacks then have somewhere to go.
  void start() {
    manager().setAdDelegate(delegate);
    manager().interstitialDelegate();
  }
  // A load without a delay of its own completes after 100 ms, which is also the w_fill_time the
  // first test expects.
  void loaded() { env.advance(milliseconds(100)); }
  // Keeps the ad from being ready when a scene is requested, so the request turns into a pending
  // one.
  static Script slowLoad(seconds delay) {
    Script script;
    script.loadDelay = delay;
    return script;
  }
  static void waitTime(const std::string& scene, const Json& seconds) {
    test::storeStrategies({test::enabledSceneJson(scene, {{"ad_wait_time", seconds}})});
  }
  // Counts calls that reached the ad itself. Zero proves that nothing was presented, whatever the
  // delegate was told.
  static size_t shows() { return Sandbox::recorder().count("showAd"); }
  static size_t loads() { return Sandbox::recorder().count("loadAd"); }
};

TEST_F(OVInterstitialManagerTest, AReadyAdShowsAndItsDisplayIsReportedEverywhere) {
  platform::vendors::adjust::Adjust::initSdk(platform::vendors::adjust::AdjustConfig(
      "app-token", platform::vendors::adjust::AdjustEnvironment::Sandbox));
  // Differs on purpose from the 0.012 of the ad shown below, so the Adjust check tells which of
  // the two amounts was sent.
  platform::UserDefaults::standardUserDefaults().setDouble(0.03, "Inter_RevenueUSD");
  test::storeStrategies({test::enabledSceneJson(kWin, Json::object())});
  single();
  loaded();
  EXPECT_EQ(delegate->take(), Lines{"interLoad interstitial_default_scene is-1"});
  const auto requests = events("SDK_ad_fill_request");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["w_ad_unit_id"], "is-1");
  EXPECT_FALSE(requests[0].contains("w_ad_source")) << "a single load names no source";
  EXPECT_EQ(eventValues("SDK_ad_fill_success", "w_fill_time"), std::vector<Json>{100});
  EXPECT_EQ(eventValues("SDK_ad_fill_success", "w_ad_source"), std::vector<Json>{"single"});
  EXPECT_TRUE(manager().isAdReady());

  manager().showInterAd(kWin);
  // Lets the display callback arrive without moving on to the close, so the ad is still on screen
  // for the second request further down.
  env.runUntilIdle();
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].sender, &manager());
  EXPECT_EQ(delegate->take(), Lines{"interShow SCENE_INTER_LEVEL_WIN is-1"});
  EXPECT_EQ(eventValues("SDK_ad_show_request", "w_ad_scene"), std::vector<Json>{kWin});
  EXPECT_EQ(eventValues("SDK_ad_show_success", "w_auctionId"), std::vector<Json>{"auction-1"});
  const auto completed = events("SDK_ad_show_completed");
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_FALSE(completed[0].contains("w_auctionId"));
  // The event carries the ad's revenue times 1000: 0.012 becomes 12.0, while the facade report
  // below keeps 0.012.
  EXPECT_EQ(eventValues("AD_Inter_show", "w_revenue"), std::vector<Json>{12.0});
  const auto revenues = platform::vendors::adjust::AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_EQ(revenues[0].revenue, 0.03) << "the stored last impression";
  EXPECT_EQ(revenues[0].adRevenuePlacement, kWin);
  ASSERT_EQ(facade->reports.size(), 1u);
  EXPECT_TRUE(sameJson(facade->reports[0], {{"name", "ad_inter_show"},
                                            {"parameters",
                                             {{"ad_scene", kWin},
                                              {"ad_unit_id", "is-1"},
                                              {"ad_network", "ironsource"},
                                              {"ad_revenue", 0.012},
                                              {"auction_id", "auction-1"}}}}));
  EXPECT_EQ(OVInterstitialSceneInterceptor::sharedInterceptor().getTodayShowCount(kWin), 1)
      << "the interceptor's record";
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QWOrientation"), "2");

  // A request made while an ad is on screen is dropped without a failure callback; the log line is
  // the only trace checked here.
  manager().showInterAd(kScene);
  EXPECT_TRUE(delegate->take().empty()) << "on screen: dropped without a call";
  EXPECT_TRUE(logged("📱 [Interstitial] 🚫 插屏广告正在展示中，跳过重复请求 - 场景: MY_SCENE"));

  env.advance(seconds(30));
  EXPECT_EQ(delegate->take(), Lines{"interClose SCENE_INTER_LEVEL_WIN is-1"});
  EXPECT_FALSE(manager().isShowingInterstitial());
  // Counted after the close, so the one extra load is the follow-up ad, which waits for the first
  // back-off step of 5 s.
  const size_t before = loads();
  env.advance(seconds(5));
  EXPECT_EQ(loads(), before + 1) << "the next ad through the back-off";
}

// The failure 1001 comes at once, yet the request lives on: the load ends after 3 s, inside the
// default wait of 10 s, and the same request is then shown.
TEST_F(OVInterstitialManagerTest, APendingRequestWithoutAWaitShowsOnTheNextLoad) {
  single(slowLoad(seconds(3)));
  manager().showInterAd(kScene);
  EXPECT_EQ(delegate->take(), Lines{"interFail MY_SCENE 1001"});
  EXPECT_TRUE(manager().hasShowAd());
  EXPECT_FALSE(manager().isShowingInterstitial()) << "no wait set";
  env.advance(seconds(3));
  EXPECT_EQ(delegate->take(), (Lines{"interLoad MY_SCENE is-1", "interShow MY_SCENE is-1"}));
  EXPECT_EQ(events("SDK_ad_show_request").size(), 2u) << "the automatic show sends one too";
}

// Both cases load in 20 s, well after either wait ends. A set wait of 3 s ends with 1004; with
// none set the request ends silently after the default 10 s.
TEST_F(OVInterstitialManagerTest, APendingRequestNeverOutlivesItsWait) {
  struct Case {
    Json waitTime;  // null: none set
    seconds wait;
    Lines atTheEnd;
  };
  for (const Case& c : std::vector<Case>{{3, seconds(3), Lines{"interFail MY_SCENE 1004"}},
                                         {nullptr, seconds(10), Lines{}}}) {
    relaunch();
    if (!c.waitTime.is_null()) waitTime(kScene, c.waitTime);
    single(slowLoad(seconds(20)));
    manager().showInterAd(kScene);
    EXPECT_EQ(delegate->take(), Lines{"interFail MY_SCENE 1001"});
    // Stops one millisecond short of the end, where the request must still be pending; the next
    // millisecond ends it.
    env.advance(c.wait - milliseconds(1));
    EXPECT_TRUE(manager().hasShowAd()) << c.waitTime.dump();
    env.advance(milliseconds(1));
    EXPECT_EQ(delegate->take(), c.atTheEnd) << c.waitTime.dump();
    EXPECT_FALSE(manager().hasShowAd());
    EXPECT_FALSE(manager().isShowingInterstitial());
    env.advance(seconds(20));
    // The late load still names MY_SCENE, since an expired wait leaves the scene in place; a
    // cancel clears it and the load then names the default scene.
    EXPECT_EQ(delegate->take(), Lines{"interLoad MY_SCENE is-1"}) << "a late load shows nothing";
    EXPECT_EQ(shows(), 0u);
  }
}

TEST_F(OVInterstitialManagerTest, ANewerRequestReplacesAPendingOneAndItsTimeOutIsVoid) {
  // A is asked for at 0 s and would time out at 5 s; B replaces it at 2 s and is due at 10 s. The
  // load takes 20 s, so neither can be shown first.
  test::storeStrategies({test::enabledSceneJson("A_SCENE", {{"ad_wait_time", 5}}),
                         test::enabledSceneJson("B_SCENE", {{"ad_wait_time", 8}})});
  single(slowLoad(seconds(20)));
  manager().showInterAd("A_SCENE");
  env.advance(seconds(2));
  manager().showInterAd("B_SCENE");
  EXPECT_EQ(delegate->take(), (Lines{"interFail A_SCENE 1001", "interFail B_SCENE 1001"}))
      << "no second failure for the replaced one";
  // Moves from 2 s to 9.999 s, past A's end at 5 s. A timer still tied to A would report a failure
  // here or end B's request early.
  env.advance(seconds(8) - milliseconds(1));
  EXPECT_TRUE(delegate->take().empty()) << "A's time-out does nothing";
  env.advance(milliseconds(1));
  EXPECT_EQ(delegate->take(), Lines{"interFail B_SCENE 1004"});
}

// The load started before the cancel is not stopped: it completes at 3 s and is reported, but
// finds no request to show.
TEST_F(OVInterstitialManagerTest, ACancelledRequestIsNotShownByALaterLoad) {
  single(slowLoad(seconds(3)));
  manager().showInterAd(kScene);
  delegate->take();
  manager().cancelPendingShow();
  EXPECT_FALSE(manager().hasShowAd());
  EXPECT_FALSE(manager().currentScene());
  env.advance(seconds(3));
  EXPECT_EQ(delegate->take(), Lines{"interLoad interstitial_default_scene is-1"});
  EXPECT_EQ(shows(), 0u);
}

// The ad is ready, so the failure can come only from the interceptor: no strategy is stored for
// this scene.
TEST_F(OVInterstitialManagerTest, AnInterceptedSceneFailsWithTheReason) {
  single();
  loaded();
  delegate->take();
  manager().showInterAd(kWin);
  // The call record is read directly because the lines from take() give the error's code but not
  // its domain or description.
  ASSERT_EQ(delegate->calls.size(), 1u);
  EXPECT_EQ(delegate->calls[0].line, "interFail SCENE_INTER_LEVEL_WIN -4");
  EXPECT_EQ(delegate->calls[0].error->domain, "OVInterstitial");
  EXPECT_EQ(delegate->calls[0].error->localizedDescription(), "strategy_missing");
  EXPECT_EQ(shows(), 0u);
  EXPECT_FALSE(manager().isShowingInterstitial());
}

// The interceptor is asked again at the automatic show, not just at the request. The player is at
// level 3: the first strategy passes, the raised cur_level of 5 refuses, and the refusal leaves
// the request waiting.
TEST_F(OVInterstitialManagerTest, ABlockedAutomaticShowStaysPendingForTheNextLoad) {
  platform::UserDefaults::standardUserDefaults().setInteger(3, "OVInterstitialCurrentLevel");
  test::storeStrategies({test::enabledSceneJson(kWin, Json::object())});
  single(slowLoad(seconds(2)));
  manager().showInterAd(kWin);
  EXPECT_EQ(delegate->take(), Lines{"interFail SCENE_INTER_LEVEL_WIN 1001"});
  // Before the load completes the scene's minimum level rises above the player's.
  test::storeStrategies({test::enabledSceneJson(kWin, {{"cur_level", 5}})});
  env.advance(seconds(2));
  EXPECT_EQ(delegate->take(),
            (Lines{"interLoad SCENE_INTER_LEVEL_WIN is-1", "interFail SCENE_INTER_LEVEL_WIN -4"}));
  EXPECT_TRUE(manager().hasShowAd()) << "pending again";
  test::storeStrategies({test::enabledSceneJson(kWin, Json::object())});
  // A load that succeeded brings no retry, so the test asks for the next one itself. It ends 4 s
  // after the request, still within the default wait of 10 s.
  manager().loadInterstitial();
  env.advance(seconds(2));
  EXPECT_EQ(delegate->take(), (Lines{"interLoad SCENE_INTER_LEVEL_WIN is-1",
                                     "interShow SCENE_INTER_LEVEL_WIN is-1"}));
}

// Covers a tie, a higher secondary and a higher primary. At 0.01 against 0.01 the primary is-1
// wins, so the secondary must be strictly higher to be shown.
TEST_F(OVInterstitialManagerTest, DualModeShowsTheLoadedUnitWithTheHigherECPM) {
  struct Case {
    double primary, secondary;
    const char* shown;
  };
  for (const Case& c :
       std::vector<Case>{{0.01, 0.01, "is-1"}, {0.01, 0.02, "is-2"}, {0.05, 0.02, "is-1"}}) {
    // The check for exactly one showAd in each pass relies on the recorder starting empty again
    // after this.
    relaunch();
    Script primary, secondary;
    primary.revenue = c.primary;
    secondary.revenue = c.secondary;
    dual(primary, secondary);
    loaded();
    EXPECT_TRUE(manager().isDualAdEnabled());
    EXPECT_EQ(eventValues("SDK_ad_fill_success", "w_ad_source"),
              (std::vector<Json>{"primary", "secondary"}));
    manager().showInterAd(kScene);
    env.runUntilIdle();
    ASSERT_EQ(shows(), 1u);
    EXPECT_EQ(Sandbox::recorder().callsNamed("showAd")[0].arguments["adUnitId"], c.shown);
  }
}

TEST_F(OVInterstitialManagerTest, APrimaryFailureHandsTheShowToALoadedSecondary) {
  Script failing;
  failing.loadError = LPMError(509, "No fill");
  // The secondary is ready after 100 ms and the primary fails at 1 s, so the failure finds a
  // loaded unit to hand over to. The delegate hears of both, in that order.
  failing.loadDelay = seconds(1);
  dual(failing, Script{});
  env.advance(seconds(1));
  ASSERT_TRUE(manager().interstitialAd());
  EXPECT_EQ(manager().interstitialAd()->adUnitId(), "is-2") << "the secondary took over";
  EXPECT_EQ(manager().currentAdUnitId(), "is-2");
  EXPECT_EQ(delegate->take(), (Lines{"interLoad interstitial_default_scene is-2",
                                     "interLoadFail interstitial_default_scene 509"}));
  EXPECT_EQ(eventValues("SDK_ad_fill_fail", "w_ad_source"), std::vector<Json>{"primary"});
}

// The walk goes from the tab bar to its selected child, from the navigation controller to its last
// pushed screen, and then to whatever is presented on top.
TEST_F(OVInterstitialManagerTest, ThePresentingControllerGoesThroughScenesAndContainers) {
  auto nav = platform::ui::NavigationController::withRootViewController(
      platform::ui::test::named("LevelMenu"));
  nav->pushViewController(platform::ui::test::named("LevelScreen"), false);
  auto tabs = std::make_shared<platform::ui::TabBarController>();
  tabs->setViewControllers({platform::ui::test::named("FirstTab"), nav});
  // Selecting the second tab makes the result tell: a walk that took the first child would end at
  // FirstTab.
  tabs->setSelectedIndex(1);
  window->setRootViewController(tabs);
  EXPECT_EQ(OVInterstitialManager::presentingViewController()->className(), "LevelScreen");
  tabs->selectedViewController()->presentViewController(platform::ui::test::named("Popup"), false);
  EXPECT_EQ(OVInterstitialManager::presentingViewController()->className(), "Popup");

  auto emptyTabs = std::make_shared<platform::ui::TabBarController>();
  EXPECT_EQ(OVInterstitialManager::topMostViewController(emptyTabs), emptyTabs)
      << "a container without a child is itself";

  // With scenes: the foreground-active scene's key window.
  ASSERT_TRUE(platform::ui::test::coldStartWithScenes());
  auto scene = platform::ui::ApplicationWindows::connectedScenes().front();
  auto sceneWindow = std::make_shared<platform::ui::Window>(scene);
  sceneWindow->setRootViewController(platform::ui::test::named("SceneRoot"));
  sceneWindow->makeKeyAndVisible();
  EXPECT_EQ(OVInterstitialManager::presentingViewController()->className(), "SceneRoot");

  single();
  loaded();
  manager().showInterAd(kScene);
  env.runUntilIdle();
  // The controller found by the walk is also the one handed to the ad, not merely what the static
  // method returns.
  EXPECT_EQ(Sandbox::recorder().callsNamed("showAd").at(0).arguments["viewController"],
            "SceneRoot");
}

TEST_F(OVInterstitialManagerTest, WithoutAControllerTheShowFailsWith1003) {
  single();
  loaded();
  delegate->take();
  // Both references are dropped so that no window is left to supply a controller. The ad itself is
  // ready, which rules out 1001 as the failure.
  window.reset();
  root.reset();
  manager().showInterAd(kScene);
  EXPECT_EQ(delegate->take(), Lines{"interFail MY_SCENE 1003"});
  EXPECT_FALSE(manager().isShowingInterstitial());
  EXPECT_EQ(shows(), 0u);
}

TEST_F(OVInterstitialManagerTest, DisplayFailuresAndClicksAreReported) {
  Script script;
  script.click = true;
  single(script);
  loaded();
  delegate->take();
  manager().showInterAd(kScene);
  env.advance(seconds(30));
  EXPECT_EQ(delegate->take(), (Lines{"interShow MY_SCENE is-1", "interClick MY_SCENE is-1",
                                     "interClose MY_SCENE is-1"}));
  EXPECT_EQ(events("SDK_ad_show_click").size(), 1u);

  script.displayError = LPMError(1030, "Display failed");
  // Set while the back-off after the close is still running, so the next ad takes up the display
  // error.
  Sandbox::setDefaultScript(script);
  env.advance(seconds(5));  // the next ad
  loaded();
  delegate->take();
  manager().showInterAd(kScene);
  env.runUntilIdle();
  EXPECT_EQ(delegate->take(), Lines{"interFail MY_SCENE 1030"});
  EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_code"), std::vector<Json>{"1030"});
  EXPECT_FALSE(manager().isShowingInterstitial());
  // The display failure counts towards the retry rule's total. The earlier close used the same
  // back-off but added no failure.
  EXPECT_EQ(manager().retryPolicy().totalFailureCount(), 1);
}

TEST_F(OVInterstitialManagerTest, FailedLoadsBackOffStopAndTheBrakeHoldsHalfAnHour) {
  Script failing;
  failing.loadError = LPMError(509, "No fill");
  single(failing);
  loaded();
  // Each delay is twice the last. The load must not start one millisecond early, and loaded() then
  // lets it fail so that the next delay begins.
  for (int delay : {5, 10, 20, 40, 80}) {
    const size_t before = loads();
    env.advance(seconds(delay) - milliseconds(1));
    EXPECT_EQ(loads(), before) << delay;
    env.advance(milliseconds(1));
    EXPECT_EQ(loads(), before + 1) << delay;
    loaded();
  }
  env.advance(seconds(600));
  // The first load plus five retries. The 600 s are far longer than the 160 s a sixth doubling
  // would need, so the chain has really ended.
  EXPECT_EQ(loads(), 6u) << "five retries, then the chain stops";
  EXPECT_TRUE(logged("📱 [Interstitial] 已达到最大重试次数 (5)，停止重试"));

  // A cancel starts the count again; five more retries make ten attempts against twelve failures.
  manager().cancelPendingShow();
  manager().loadInterstitial();
  loaded();
  for (int delay : {5, 10, 20, 40, 80}) {
    env.advance(seconds(delay));
    loaded();
  }
  EXPECT_EQ(manager().retryPolicy().totalLoadAttempts(), 10);
  // The totals outlive a cancel: attempts stay at 10 while this load brings the failures from 12
  // to 13, hence 130.0% and the brake.
  manager().cancelPendingShow();
  manager().loadInterstitial();
  loaded();
  EXPECT_TRUE(manager().retryPolicy().isRetryPaused());
  EXPECT_TRUE(logged("📱 [Interstitial] 失败率过高 (130.0%)，暂停重试30分钟"));
  const size_t braked = loads();
  // The brake holds back retries, not a direct load: this one runs and fails, and is the single
  // extra load counted below. It fails 0.1 s into the pause, so the time left still rounds to 30.0
  // minutes.
  manager().loadInterstitial();
  loaded();
  env.advance(seconds(1700));
  EXPECT_EQ(loads(), braked + 1) << "no retry while braked";
  EXPECT_TRUE(logged("📱 [Interstitial] 重试暂停中，剩余时间: 30.0分钟"));

  // Half an hour after the brake it lifts by itself; the rate, still above 0.8, brakes again.
  env.advance(seconds(100));
  // Cleared because the earlier pause line would otherwise still match the check that no such line
  // is written.
  env.log().clear();
  manager().loadInterstitial();
  loaded();
  EXPECT_FALSE(logged("重试暂停中")) << "the pause is over";
  EXPECT_TRUE(logged("📱 [Interstitial] 失败率过高 (150.0%)，暂停重试30分钟"));
}

TEST_F(OVInterstitialManagerTest, TheStartUpTheFacadeAndTheSceneManagerReachItByName) {
  configure({{"InterIds", Json::array({test::adUnitEntry("is-1")})}});
  ads::registerClasses(platform::ClassRegistry::shared());
  auto& registry = platform::ClassRegistry::shared();
  for (const char* selector :
       {"+shareInterstitialManager", "-interstitialDelegate", "-setDelegate:", "-showInterAd:"}) {
    EXPECT_TRUE(registry.responds("OVInterstitialManager", selector)) << selector;
  }
  // Goes through the interface the facade knows rather than setAdDelegate(), so the registered
  // name is tested along with the forwarding.
  platform::ClassRegistry::instance<OVAdDelegateReceiverByName>("OVInterstitialManager")
      ->setDelegate(delegate);
  EXPECT_TRUE(registry.call("OVInterstitialManager", "-interstitialDelegate", {}));
  loaded();
  EXPECT_EQ(delegate->take(), Lines{"interLoad interstitial_default_scene is-1"});

  // The level-wait scene raised by the scene manager reaches this manager.
  auto target =
      platform::ClassRegistry::instance<OVInterstitialShowTarget>("OVInterstitialManager");
  ASSERT_TRUE(target);
  test::storeStrategies({test::enabledSceneJson("SCENE_INTER_LEVEL_WAIT", {{"online_time", 5}})});
  auto& scenes = OVInterstitialSceneManager::sharedManager();
  scenes.setIronSourceManager(target);
  scenes.startSceneManagement();
  // The manager's ad is already loaded, so when the scene's online_time of 5 s is reached the
  // request shows directly, with no 1001 before it.
  auto& store = platform::UserDefaults::standardUserDefaults();
  store.setBool(true, "OVInterstitialInLevel");
  store.setInteger(2, "OVInterstitialCurrentLevel");
  store.setDouble(platform::Clock::nowSeconds(), "OVInterstitialLastBehaviorTime");
  store.setDouble(platform::Clock::nowSeconds(), "OVInterstitialLastTouchTime");
  env.advance(seconds(5));
  EXPECT_EQ(delegate->take(), Lines{"interShow SCENE_INTER_LEVEL_WAIT is-1"});
}

}  // namespace
}  // namespace orvane
