/*
 * Drives the shared splash manager against scripted MAX, Adjust and Firebase sandboxes, with a
 * clock the tests move by hand. The fixture stores enabled strategies, a key window and an ad
 * configuration; started() then runs the preload to its end, so most tests begin after one ad has
 * already loaded, shown and closed. Results are read from the delegate's lines, the recorded
 * analytics events and the sandbox counters. The gap since the last scene decision sets the
 * expected scene name, so each time step before a show matters.
 */
#include "sdk/ads/max/OrvaneMAXSplashManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/RespondsTo.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "testing/FakeSlice.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/MaxTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::vendors::firebase::FirebaseSandbox;
using platform::vendors::max::MAError;
using platform::vendors::max::MaxLoadScript;
using platform::vendors::max::MaxSandbox;
using platform::vendors::max::MaxShowScript;
using test::adUnit;
using Lines = std::vector<std::string>;

constexpr char kUnit[] = "splash-unit-1";
constexpr char kCold[] = "SCENE_SPLASH_COOL";
constexpr char kHot[] = "SCENE_SPLASH_HOT";

// Every splash callback as one line.
class SplashDelegate : public OVAdDelegate {
 public:
  // These are the four selectors the manager passes to tellDelegate; the strings have to match
  // them exactly.
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo answers{
        "ovAdManager:didShowSplashAdForScene:adId:",
        "ovAdManager:didCloseSplashAdForScene:adId:isUserClicked:",
        "ovAdManager:didFailToShowSplashAdForScene:error:", "ovAdManager:didClickAd:adType:"};
    return answers(selector);
  }
  void didShowSplashAdForScene(Sender, const std::string& scene, const std::string& id) override {
    lines.push_back("show " + scene + " " + id);
  }
  void didCloseSplashAdForScene(Sender, const std::string& scene, const std::string& id,
                                bool clicked) override {
    // The suffix appears only for a clicked ad, so one string comparison also checks the flag.
    lines.push_back("close " + scene + " " + id + (clicked ? " clicked" : ""));
  }
  void didFailToShowSplashAdForScene(Sender, const std::string& scene,
                                     const Error& error) override {
    lines.push_back("fail " + scene + " " + error.domain + " " + std::to_string(error.code) + " " +
                    error.localizedDescription());
  }
  void didClickAd(Sender, const std::string& id, const std::string& type) override {
    lines.push_back("click " + id + " " + type);
  }
  // Empties the record as it reads it, so each expectation covers only the callbacks since the
  // previous take().
  Lines take() {
    Lines taken;
    taken.swap(lines);
    return taken;
  }
  Lines lines;
};

class MaxSplashTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    // Both scenes are enabled without conditions, so the strategy lets every launch through unless
    // a test stores its own.
    test::storeStrategies({test::enabledSceneJson(kCold, Json::object()),
                           test::enabledSceneJson(kHot, Json::object())});
    // didLoadAd shows an ad only if a key window with a root controller exists, so without this
    // window the loads would end in a log line.
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::make_shared<platform::ui::ViewController>());
    window->makeKeyAndVisible();
    // The "IS" entry stands first to make the unit lookup skip an entry of another type.
    configure(Json::array({adUnit("IS", "is-splash-1"), adUnit("MAX", kUnit)}));
  }
  void configure(const Json& units) {
    test::loadAdConfig(env.dataDirectory() / "bundle", {{"SplashIds", units}});
  }
  // Made, enabled and told the delegate, as the launch and the MAX start-up leave it.
  OrvaneMAXSplashManager& started() {
    auto& splash = OrvaneMAXSplashManager::sharedSplashManager();
    splash.setDelegate(delegate);
    // The switch has to be on before the signal, or the preload inside initSplashDelegate would
    // stop at it. With no earlier decision stored, this preload also decides the scene as cold and
    // dates it.
    splash.setSplashAdDisable(false);
    splash.initSplashDelegate();
    env.runUntilIdle();
    return splash;
  }
  static size_t shows() { return test::maxShows().size(); }

  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<SplashDelegate> delegate = std::make_shared<SplashDelegate>();
  test::FakeSlice<test::RecordingFacadeSlice> facade;
};

TEST_F(MaxSplashTest, TheUnitIsTheFirstMaxEntryAndShortIdsMakeNoAd) {
  EXPECT_EQ(OrvaneMAXSplashManager::splashAdUnitId(), kUnit);
  configure(Json::array({adUnit("IS", "is-splash-1")}));
  EXPECT_EQ(OrvaneMAXSplashManager::splashAdUnitId(), "");
  struct Case {
    std::string unit;
    bool made;
  };
  // Four characters are refused and five accepted. The short id goes first because a refused id
  // does not clear an ad object made earlier, so the other order would leave one in place.
  // currentAdId() holds the id in both cases.
  for (const Case& c : std::vector<Case>{{"abcd", false}, {"abcde", true}}) {
    configure(Json::array({adUnit("MAX", c.unit)}));
    auto& splash = OrvaneMAXSplashManager::sharedSplashManager();
    splash.initSplashDelegate();
    EXPECT_EQ(splash.splashAd() != nullptr, c.made) << c.unit;
    EXPECT_EQ(splash.currentAdId(), c.unit);
  }
}

TEST_F(MaxSplashTest, ColdAndHotAcrossTheBoundary) {
  auto& splash = OrvaneMAXSplashManager::sharedSplashManager();
  EXPECT_EQ(splash.determineSplashScene(), 17);  // first launch
  struct Case {
    std::chrono::seconds after;
    KVAdScene scene;
  };
  // Each step counts from the decision before it, not from the first launch. Exactly 30 minutes is
  // 1800 s and still hot; one second more is 1801 s and cold.
  for (const Case& c : std::vector<Case>{{10min, 18}, {30min, 18}, {30min + 1s, 17}, {31min, 17}}) {
    env.advance(c.after);
    EXPECT_EQ(splash.determineSplashScene(), c.scene) << c.after.count();
    EXPECT_EQ(splash.getCurrentSplashScene(), c.scene == 17 ? kCold : kHot);
  }
}

TEST_F(MaxSplashTest, CreatedDisabledTheSwitchGatesShowsAndLoads) {
  auto& splash = OrvaneMAXSplashManager::sharedSplashManager();
  EXPECT_TRUE(splash.isSplashDisabled());
  splash.setDelegate(delegate);
  splash.initSplashDelegate();  // made, but its preload stops at the switch
  splash.showSplash();
  splash.loadSplash();
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kUnit), 0u);
  EXPECT_TRUE(test::thinkingEvents("SDK_ad_show_request").empty());
  EXPECT_TRUE(test::thinkingEvents("SDK_ad_fill_request").empty());
  // Stopping at the switch is silent: neither the show nor the load produces a failure callback.
  EXPECT_TRUE(delegate->take().empty());
  splash.setSplashAdDisable(false);
  splash.showSplash();
  env.runUntilIdle();
  // The single load belongs to the show made after enabling; the three earlier calls left nothing
  // queued.
  EXPECT_EQ(test::maxLoads(kUnit), 1u);
}

TEST_F(MaxSplashTest, WithoutAnAdObjectShowAndLoadOnlyLog) {
  auto& splash = OrvaneMAXSplashManager::sharedSplashManager();
  splash.setDelegate(delegate);
  splash.setSplashAdDisable(false);
  // initSplashDelegate is not called in this test, so the ad object is null and canRun() stops
  // both calls although the switch is on.
  splash.showSplash();
  splash.loadSplash();
  env.runUntilIdle();
  EXPECT_TRUE(test::thinkingEvents("SDK_ad_show_request").empty());
  EXPECT_TRUE(test::thinkingEvents("SDK_ad_fill_request").empty());
  EXPECT_TRUE(delegate->take().empty());
  EXPECT_TRUE(env.log().contains("开屏广告对象不存在，跳过展示"));
}

// The show at activation decides before MAX is up; the start-up's preload in the same activation
// keeps that decision, and the load does not judge the launch again.
TEST_F(MaxSplashTest, TheSceneIsDecidedOncePerActivation) {
  auto& splash = OrvaneMAXSplashManager::sharedSplashManager();
  splash.setSplashAdDisable(false);
  splash.showSplash();  // cold launch, no ad object yet
  // Judged afresh, a launch 2 s after the last decision would be hot. The cold scene below
  // therefore shows that the preload reused the stored decision.
  env.advance(2s);
  splash.initSplashDelegate();
  env.runUntilIdle();
  EXPECT_EQ(splash.sceneDecision(), 17);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_success").at(0)["w_ad_scene"], kCold);
  // The next activation, 10 minutes later: hot.
  env.advance(10min);
  // About 602 s have passed since the first show, well within 1800 s, so this one is hot.
  splash.showSplash();
  env.runUntilIdle();
  // Index 0 is already the second activation: the first show stopped at the missing ad object
  // before its request event, and the preload sends none. The success events do include the
  // preload's, so the hot one is at index 1.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request").at(0)["w_ad_scene"], kHot);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_success").at(1)["w_ad_scene"], kHot);
}

TEST_F(MaxSplashTest, StrategyRefusals) {
  struct Case {
    const char* name;
    Json scenes;
    Lines expected;
  };
  // Code 1002 comes from the enabled check and 1003 from the condition check after it, so the
  // three cases cover both refusals.
  const std::vector<Case> cases = {
      {"switched off",
       Json::array({test::sceneJson(kCold, {test::strategyJson("c", 0, 1)})}),
       {"fail SCENE_SPLASH_COOL OrvaneMAXSplash 1002 策略禁用(ad_status=0)"}},
      // No entry for the scene: enabled, but the show test refuses it.
      {"no entry",
       Json::array({test::enabledSceneJson(kHot, Json::object())}),
       {"fail SCENE_SPLASH_COOL OrvaneMAXSplash 1003 策略条件不满足"}},
      {"launch count",
       Json::array({test::enabledSceneJson(kCold, {{"launch_times", 5}})}),
       {"fail SCENE_SPLASH_COOL OrvaneMAXSplash 1003 策略条件不满足"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::storeStrategies(c.scenes);
    // The preload is refused too, but only in the log, which is why the delegate has a single line
    // after the show.
    started();
    EXPECT_EQ(test::maxLoads(kUnit), 0u);  // no preload either
    // 31 minutes are 1860 s, over the limit. Without this step the show would be hot, and in the
    // "no entry" case the enabled hot scene would let it load.
    env.advance(31min);                    // a cold launch again
    OrvaneMAXSplashManager::sharedSplashManager().showSplash();
    env.runUntilIdle();
    EXPECT_EQ(delegate->take(), c.expected);
    EXPECT_EQ(test::maxLoads(kUnit), 0u);
    // SetUp runs once per test, not per case, so after the restart the configuration, the window
    // and the facade fake are put in place again.
    env.restart(1h);
    configure(Json::array({adUnit("MAX", kUnit)}));
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::make_shared<platform::ui::ViewController>());
    window->makeKeyAndVisible();
    facade.install();
  }
}

TEST_F(MaxSplashTest, ALoadShowsAtOnceOverTheTopController) {
  auto& splash = started();  // the preload
  EXPECT_EQ(test::maxLoads(kUnit), 1u);
  // No show was requested: the preload's own load callback put the ad on screen, and it closed
  // before the queue went idle.
  EXPECT_EQ(shows(), 1u);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request").at(0),
            (Json{{"w_ad_unit_id", kUnit}, {"w_platform", "MAX"}, {"w_ad_type", "splash"}}));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_success").at(0)["w_network"], "AppLovin");
  EXPECT_EQ(delegate->take(), (Lines{"show SCENE_SPLASH_COOL splash-unit-1",
                                     "close SCENE_SPLASH_COOL splash-unit-1"}));
  EXPECT_FALSE(splash.isSplashAdReady());
  // Without a presenting controller the load only logs.
  window->setRootViewController(nullptr);
  env.advance(1h);
  splash.showSplash();
  env.runUntilIdle();
  // The load count rises to 2 while the show count stays at 1, which separates loading from
  // displaying.
  EXPECT_EQ(test::maxLoads(kUnit), 2u);
  EXPECT_EQ(shows(), 1u);
  EXPECT_TRUE(env.log().contains("无法获取父视图控制器"));
  // The undisplayed ad is still held by the ad object, unlike the one shown above, after which the
  // answer was false.
  EXPECT_TRUE(splash.isSplashAdReady());
}

TEST_F(MaxSplashTest, LoadAndDisplayFailures) {
  MaxSandbox::setLoadScript(kUnit, MaxLoadScript::failing(204, "No fill"));
  started();
  // Exactly one line also shows that a failed load is not retried on its own.
  EXPECT_EQ(delegate->take(), (Lines{"fail SCENE_SPLASH_COOL OrvaneMAXSplash 204 No fill"}));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_fail").at(0)["w_error_code"], 204);
  // A failure without a message, which exercises the fallback text. The show follows the preload's
  // decision directly, so its scene is hot.
  MaxSandbox::setLoadScript(kUnit, MaxLoadScript::failing(-1));
  OrvaneMAXSplashManager::sharedSplashManager().showSplash();
  env.runUntilIdle();
  EXPECT_EQ(delegate->take(), (Lines{"fail SCENE_SPLASH_HOT OrvaneMAXSplash -1 加载失败"}));
  // The load has to succeed again, or the display error scripted next would not be reached.
  MaxSandbox::setLoadScript(kUnit, MaxLoadScript{});
  MaxShowScript broken;
  broken.displayError = MAError{-23, "Display failed"};
  MaxSandbox::setShowScript(kUnit, broken);
  OrvaneMAXSplashManager::sharedSplashManager().showSplash();
  env.runUntilIdle();
  EXPECT_EQ(delegate->take(), (Lines{"fail SCENE_SPLASH_HOT OrvaneMAXSplash -23 Display failed"}));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail").at(0)["w_error_msg"], "Display failed");
}

TEST_F(MaxSplashTest, DisplayAndClickReports) {
  // Adjust is initialised before started(), because the ad that started() runs to its end already
  // reports its revenue there.
  platform::vendors::adjust::Adjust::initSdk(platform::vendors::adjust::AdjustConfig(
      "app-token", platform::vendors::adjust::AdjustEnvironment::Sandbox));
  MaxShowScript clicked;
  clicked.clicks = true;
  // With payment switched off, the one Adjust entry checked below is seen to come from the display
  // callback.
  clicked.paysRevenue = false;
  MaxSandbox::setShowScript(kUnit, clicked);
  started();
  EXPECT_EQ(delegate->take(),
            (Lines{"show SCENE_SPLASH_COOL splash-unit-1", "click splash-unit-1 splash",
                   "close SCENE_SPLASH_COOL splash-unit-1 clicked"}));
  const Json success = test::thinkingEvents("SDK_ad_show_success").at(0);
  EXPECT_EQ(success["w_network"], "AppLovin");
  EXPECT_EQ(success["w_ad_revenue"], 0.01);
  EXPECT_TRUE(success.contains("w_auctionId"));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_click").size(), 1u);
  const Json splashShow = test::thinkingEvents("AD_Splash_show").at(0);
  EXPECT_EQ(splashShow["w_scene"], "default");
  // The splash event carries the revenue multiplied by a thousand: 0.01 in the success event is
  // 10.0 here.
  EXPECT_EQ(splashShow["w_revenue"], 10.0);
  Lines appLovin;
  for (const Json& event : MaxSandbox::trackedEvents()) appLovin.push_back(event["name"]);
  EXPECT_EQ(appLovin, (Lines{"ad_view", "ad_clicked"}));
  const auto revenues = platform::vendors::adjust::AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_EQ(revenues[0].source, "applovin_max_sdk");
  // The next ad's close reports its own clicks only.
  MaxSandbox::setShowScript(kUnit, MaxShowScript{});
  // This ad is displayed without a click. If the display did not reset the flag, its close line
  // would still end in "clicked".
  env.advance(1h);
  OrvaneMAXSplashManager::sharedSplashManager().showSplash();
  env.runUntilIdle();
  EXPECT_EQ(delegate->take().back(), "close SCENE_SPLASH_COOL splash-unit-1");
}

TEST_F(MaxSplashTest, RevenueAndItsOwnTier) {
  MaxLoadScript small;
  // 0.006 is below the 0.01 threshold, so the first payment is only stored; the second brings the
  // sum to 0.012 and sends the tier event.
  small.revenue = 0.006;
  small.placement = "launch";
  MaxSandbox::setLoadScript(kUnit, small);
  started();
  auto tierEvents = [] { return FirebaseSandbox::eventsNamed("Total_Ads_Revenue_001"); };
  EXPECT_TRUE(tierEvents().empty());
  // The sum is kept in single precision, so the stored double is not exactly 0.006 and is compared
  // as a float.
  EXPECT_FLOAT_EQ(static_cast<float>(platform::UserDefaults::standardUserDefaults().doubleForKey(
                      "TaichiTroasCache")),
                  0.006f);
  env.advance(1h);
  OrvaneMAXSplashManager::sharedSplashManager().showSplash();
  env.runUntilIdle();
  ASSERT_EQ(tierEvents().size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(tierEvents()[0].parameters["value"].get<double>()), 0.012f);
  // The whole 0.012 went into the event, so the stored sum is exactly 0 and not the 0.002 above
  // the threshold.
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().doubleForKey("TaichiTroasCache"), 0);
  EXPECT_EQ(FirebaseSandbox::eventsNamed("ad_impression").at(0).parameters["ad_format"], "splash");
  // The facade is told of each payment, whether or not the tier event was due.
  ASSERT_EQ(facade->reports.size(), 2u);
  EXPECT_EQ(facade->reports[0]["name"], "ad_splash_show");
  // The ad's placement, "launch", is used as the scene; "splash" would appear only without one.
  EXPECT_EQ(facade->reports[0]["parameters"]["ad_scene"], "launch");
  EXPECT_EQ(facade->reports[0]["parameters"]["ad_revenue"], 0.006);
}

// Closing does not mark the ad closed by the user; the refusal is for when the flag is set.
TEST_F(MaxSplashTest, TheUserClosedRefusal) {
  auto& splash = started();
  EXPECT_EQ(delegate->take().back(), "close SCENE_SPLASH_COOL splash-unit-1");
  EXPECT_FALSE(splash.isUserClosed());
  splash.setIsUserClosed(true);
  // Both calls are refused, but only the show tells the delegate, hence the single line below. The
  // one load counted is the preload's.
  splash.showSplash();
  splash.loadSplash();
  env.runUntilIdle();
  EXPECT_EQ(delegate->take(), (Lines{"fail SCENE_SPLASH_HOT OrvaneMAXSplash 1001 用户已关闭"}));
  EXPECT_EQ(test::maxLoads(kUnit), 1u);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request").size(), 0u);
}

TEST_F(MaxSplashTest, CallsByNameReachTheManager) {
  // Registration comes first, since every lookup below goes through the class name and selector
  // strings.
  test::registerAdClasses();
  auto& registry = platform::ClassRegistry::shared();
  for (const char* selector : {"+sharedSplashManager", "-initSplashDelegate", "-showSplash",
                               "-setSplashAdDisable:", "-setDelegate:"}) {
    EXPECT_TRUE(registry.responds("OrvaneMAXSplashManager", selector)) << selector;
  }
  registry.instance<OVAdDelegateReceiverByName>("OrvaneMAXSplashManager")->setDelegate(delegate);
  // The lifecycle manager's launch step and activation, then the MAX start-up's signal.
  registry.call("OrvaneMAXSplashManager", "-setSplashAdDisable:", {Json(false)});
  EXPECT_FALSE(OrvaneMAXSplashManager::sharedSplashManager().isSplashDisabled());
  // The ad object does not exist yet, so this call only decides the scene. The single load counted
  // below comes from the start-up's preload, which reuses that cold decision.
  registry.call("OrvaneMAXSplashManager", "-showSplash");
  OrvaneMAXManager::sharedMAXManager().initMAX();
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kUnit), 1u);
  EXPECT_EQ(delegate->take().front(), "show SCENE_SPLASH_COOL splash-unit-1");
  registry.call("OrvaneMAXSplashManager", "-setSplashAdDisable:", {Json(true)});
  EXPECT_TRUE(OrvaneMAXSplashManager::sharedSplashManager().isSplashDisabled());
}

}  // namespace
}  // namespace orvane
