/*
 * Drives the interstitial manager against a scripted MAX sandbox on a test clock and checks what
 * reaches the delegate, the analytics sinks and the sandbox's recorders. A test first sets its
 * load and show scripts, then calls a start helper, which stores the ad config and touches the
 * manager; that first access builds it and begins loading, so scripts set later miss the first
 * load. From there showInterAd, env.advance and MaxSandbox::finishPendingLoad move a request from
 * asked to pending, shown or failed. Sandbox records and shared managers outlive a single case, so
 * tests that loop over cases restart the environment and reset the sandboxes they read.
 */
#include "sdk/ads/max/OrvaneMAXInterstitialManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"
#include "sdk/ads/scenes/OVInterstitialSceneManager.h"
#include "testing/FakeSlice.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/MaxTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::UserDefaults;
using platform::vendors::adjust::AdjustSandbox;
using platform::vendors::facebook::FacebookSandbox;
using platform::vendors::firebase::FirebaseSandbox;
using platform::vendors::max::MAError;
using platform::vendors::max::MaxLoadScript;
using platform::vendors::max::MaxSandbox;
using platform::vendors::max::MaxShowScript;
using platform::vendors::thinkingdata::ThinkingDataSandbox;
using test::adUnit;

constexpr const char* kSingle = "in-1";
constexpr const char* kPrimary = "in-p";
constexpr const char* kSecondary = "in-s";
constexpr const char* kWin = "SCENE_INTER_LEVEL_WIN";

class InterstitialTest : public test::OrvaneTest {
 protected:
  // Puts up what a show needs to succeed: a visible key window with a root view controller and a
  // strategy for each scene used. The looping tests call it again by hand after env.restart(), so
  // it must stay repeatable within one test.
  void SetUp() override {
    OVCommercialManager::sharedInstance();
    // The display test reads the ad revenues Adjust has tracked, so Adjust is started here before
    // any ad is shown.
    platform::vendors::adjust::Adjust::initSdk(platform::vendors::adjust::AdjustConfig(
        "app-token", platform::vendors::adjust::AdjustEnvironment::Sandbox));
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::make_shared<platform::ui::ViewController>());
    window->makeKeyAndVisible();
    // Empty conditions mean no interval and no wait time of the scene's own.
    // SCENE_INTER_LEVEL_FAIL is left out, and the blocked-request test relies on that.
    allowScenes({{kWin, Json::object()},
                 {"SCENE_B", Json::object()},
                 {"SCENE_INTER_LEVEL_WAIT", Json::object()}});
  }

  // Scenes with one enabled strategy each, holding these conditions.
  void allowScenes(const std::vector<std::pair<std::string, Json>>& scenes) {
    Json list = Json::array();
    for (const auto& [name, condition] : scenes) {
      list.push_back(test::enabledSceneJson(name, condition));
    }
    // One call stores its whole list together, so a test that uses two scenes with new conditions
    // names both in the same call.
    test::storeStrategies(list);
    env.runUntilIdle();
  }

  // The config has to be stored before the shared manager is touched, because its creation already
  // starts a load from it. Setting the delegate afterwards is early enough to hear that load,
  // since its callbacks arrive when the environment runs.
  OrvaneMAXInterstitialManager& start(const Json& units) {
    test::loadAdConfig(env.dataDirectory() / "bundle", {{"InterIds", units}});
    auto& manager = OrvaneMAXInterstitialManager::sharedInterstitialManager();
    manager.setDelegate(delegate);
    return manager;
  }
  // The IS entry comes along to show that a unit of another network neither loads through MAX nor
  // turns on dual mode.
  OrvaneMAXInterstitialManager& startSingle() {
    return start({adUnit("MAX", kSingle), adUnit("IS", "is-inter")});
  }
  // The secondary id inside the one MAX entry is what puts the manager in dual mode; two separate
  // entries would not be the same setup.
  OrvaneMAXInterstitialManager& startDual() {
    return start(Json::array({adUnit("MAX", kPrimary, std::string(kSecondary))}));
  }
  // Looks the manager up anew each time instead of keeping a reference, as env.restart() may come
  // between two uses. Call it after a start helper, or the first access builds the manager without
  // the test's config.
  OrvaneMAXInterstitialManager& manager() {
    return OrvaneMAXInterstitialManager::sharedInterstitialManager();
  }

  // A script without a delay leaves the load hanging until the test calls
  // MaxSandbox::finishPendingLoad, which gives it full control over when the ad arrives.
  static MaxLoadScript never() {
    MaxLoadScript script;
    script.delay = std::nullopt;
    return script;
  }
  // Revenue is in dollars for one ad, so 0.02 here appears as 20.0 in the w_revenue value, which
  // counts a thousand shows.
  static MaxLoadScript withRevenue(double revenue) {
    MaxLoadScript script;
    script.revenue = revenue;
    return script;
  }
  // Runs the environment first, because log lines arrive through a queue. The question therefore
  // has a side effect: other work that is due runs too, so its place among the steps of a test
  // matters.
  bool logged(std::string_view text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }
  // Collects the codes in the order reported. In these tests 1003 means no ad is ready, 1004 that
  // a set wait ran out, 1002 that there is no root view controller, and -4 that the interceptor
  // blocked the scene. A failure call recorded without an error would break the dereference.
  std::vector<int64_t> showFailureCodes() const {
    std::vector<int64_t> codes;
    for (const auto& call : delegate->named("didFailToShowInterstitial")) {
      codes.push_back(call.error->code);
    }
    return codes;
  }

  // Held as a member so that a test can hide it and take the root view controller away from the
  // manager.
  std::shared_ptr<platform::ui::Window> window;
  // The recorder gathers calls for the whole test, so the looping tests that count them clear it
  // before each case.
  std::shared_ptr<test::MaxAdDelegateRecorder> delegate =
      std::make_shared<test::MaxAdDelegateRecorder>();
};

TEST_F(InterstitialTest, SingleModeLoadsTheFirstMaxEntryAtCreationWithItsDelegates) {
  // The Part's index 1 would be the IronSource id here.
  start({adUnit("MAX", kSingle), adUnit("IS", "is-inter")});
  env.runUntilIdle();
  EXPECT_FALSE(manager().isDualAdEnabled());
  EXPECT_EQ(test::maxLoads(kSingle), 1u);
  // The IS unit must be skipped by its ad type, not by its place in the list.
  EXPECT_EQ(test::maxLoads("is-inter"), 0u);
  const Json request = {{"w_ad_type", "interstitial"}, {"w_ad_unit_id", kSingle}};
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request"), std::vector<Json>{request});
  EXPECT_EQ(MaxSandbox::recorder().last("setAdExtraParameter")->arguments["key"],
            "disable_auto_retries");
  EXPECT_TRUE(manager().isLoadInterstitial());
  // The load callback names SCENE_INTER_LEVEL_WIN although no scene has been asked for yet.
  ASSERT_EQ(delegate->names(),
            std::vector<std::string>{"didLoadInterstitial SCENE_INTER_LEVEL_WIN"});
  EXPECT_EQ(delegate->calls[0].adId, kSingle);
  EXPECT_TRUE(delegate->calls[0].withSender);
  EXPECT_EQ(
      test::thinkingEvents("SDK_ad_fill_success")[0],
      Json({{"w_ad_type", "interstitial"}, {"w_ad_unit_id", kSingle}, {"w_network", "AppLovin"}}));

  // The start-up's signal within the same second is dropped; a second later it loads anew.
  manager().setInterstitialDelegate();
  EXPECT_TRUE(logged("请求间隔过短，跳过本次加载"));
  // The dropped signal leaves the load count at 1. A full second later the same call goes through
  // and takes it to 2.
  env.advance(1s);
  manager().setInterstitialDelegate();
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kSingle), 2u);
  EXPECT_EQ(MaxSandbox::recorder().count("createAd"), 2u);  // a new object per load
}

// An empty list and a list with only an IS entry must end the same way: a log line and no call to
// MAX.
TEST_F(InterstitialTest, WithoutAMaxEntrySingleModeLoadsNothing) {
  for (const Json& units : {Json::array(), Json::array({adUnit("IS", "is-inter")})}) {
    SCOPED_TRACE(units.dump());
    // The manager picks up its units when it is built, so each config needs a fresh environment;
    // the reset keeps the loadAd count to this case.
    env.restart();
    MaxSandbox::reset();
    start(units);
    EXPECT_TRUE(logged("📱 [MAX Interstitial] 未配置 MAX 插屏广告位，跳过加载"));
    EXPECT_EQ(MaxSandbox::recorder().count("loadAd"), 0u);
  }
}

TEST_F(InterstitialTest, DualModeLoadsBothUnitsAndShowsTheBetterOne) {
  struct Case {
    double primary, secondary;
    std::string shown;
  };
  // The tie at 0.5 goes to the primary. 0.4 against 0.5 picks the secondary, and 0.6 against 0.5
  // the primary again, so the secondary wins only with strictly higher revenue.
  for (const Case& c :
       {Case{0.5, 0.5, kPrimary}, Case{0.4, 0.5, kSecondary}, Case{0.6, 0.5, kPrimary}}) {
    SCOPED_TRACE(c.shown + " " + std::to_string(c.primary));
    env.restart();
    MaxSandbox::reset();
    // The events are read by index below, so those of the previous case have to go first.
    ThinkingDataSandbox::reset();
    SetUp();
    delegate->calls.clear();
    // Both scripts must stand before startDual(), which begins the two loads.
    MaxSandbox::setLoadScript(kPrimary, withRevenue(c.primary));
    MaxSandbox::setLoadScript(kSecondary, withRevenue(c.secondary));
    startDual();
    env.runUntilIdle();
    EXPECT_TRUE(manager().isDualAdEnabled());
    ASSERT_EQ(test::thinkingEvents("SDK_ad_fill_request").size(), 2u);
    // The primary is requested first, so index 1 is the secondary's request. Unlike in single
    // mode, the event carries w_ad_position.
    EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request")[1],
              Json({{"w_ad_type", "interstitial"},
                    {"w_ad_unit_id", kSecondary},
                    {"w_ad_position", "secondary"}}));
    EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_success")[0]["w_ad_position"], "primary");
    manager().showInterAd(std::string(kWin));
    env.runUntilIdle();
    EXPECT_EQ(test::maxShows(), std::vector<std::string>{c.shown});
    // The show request must describe the unit picked: for 0.4 against 0.5 it carries in-s,
    // secondary and 0.5.
    const Json request = test::thinkingEvents("SDK_ad_show_request").at(0);
    EXPECT_EQ(request["w_ad_unit_id"], c.shown);
    EXPECT_EQ(request["w_ad_position"], c.shown == kPrimary ? "primary" : "secondary");
    EXPECT_DOUBLE_EQ(request["w_ad_revenue"].get<double>(),
                     c.shown == kPrimary ? c.primary : c.secondary);
  }
}

TEST_F(InterstitialTest, BlockedRequestsFailWithTheInterceptorsReason) {
  startSingle();
  // Lets the ad load first, so the refusal can come from the scene alone and not from an ad that
  // is not ready.
  env.runUntilIdle();
  manager().showInterAd(std::string("SCENE_INTER_LEVEL_FAIL"));  // no strategy for it
  // The failure is reported within the showInterAd call itself; nothing is run in between.
  ASSERT_EQ(delegate->named("didFailToShowInterstitial").size(), 1u);
  const Error error = *delegate->named("didFailToShowInterstitial")[0].error;
  // A block has its own domain, apart from OrvaneMAXInterstitial, which load and display failures
  // use.
  EXPECT_EQ(error.domain, "OVInterstitial");
  EXPECT_EQ(error.code, -4);
  EXPECT_EQ(error.localizedDescription(), "strategy_missing");
  EXPECT_TRUE(test::maxShows().empty());
  // A blocked request must not leave the manager marked as showing, since requests made during a
  // show are ignored.
  EXPECT_FALSE(manager().isShowingInterstitial());
}

TEST_F(InterstitialTest, AnAutomaticShowTheInterceptorBlocksStaysPendingUntilTheWaitEnds) {
  // The 60-second interval outlasts the 30-second wait, so the block cannot lift while the request
  // is still pending.
  allowScenes({{kWin, {{"ad_impression_interval", 60}, {"ad_wait_time", 30}}}});
  MaxSandbox::setLoadScript(kSingle, never());
  startSingle().showInterAd(std::string(kWin));
  EXPECT_EQ(showFailureCodes(), std::vector<int64_t>{1003});
  // Another show of the scene happens meanwhile: the interval now blocks it.
  OVInterstitialSceneInterceptor::sharedInterceptor().recordSceneShow(std::string(kWin));
  // Timeline: the request fails with 1003 at 0 s and stays pending, the ad arrives at 5 s and its
  // automatic show is blocked with -4, and the wait ends at 5 + 25 = 30 s.
  env.advance(5s);
  MaxSandbox::finishPendingLoad(kSingle);
  env.runUntilIdle();
  EXPECT_EQ(showFailureCodes(), (std::vector<int64_t>{1003, -4}));
  EXPECT_EQ(delegate->named("didFailToShowInterstitial")[1].error->localizedDescription(),
            "ad_impression_interval_block");
  // The block does not use up the pending request; it remains until the wait is over.
  EXPECT_TRUE(manager().hasShowAd());
  EXPECT_TRUE(test::maxShows().empty());
  env.advance(25s);
  EXPECT_FALSE(manager().hasShowAd());
  EXPECT_TRUE(test::maxShows().empty());
  EXPECT_EQ(showFailureCodes().size(), 2u);  // an ad is ready: the wait's end reports nothing
}

TEST_F(InterstitialTest, ARequestDuringAShowIsIgnoredAndOthersFailAsTheyShould) {
  MaxShowScript staying;
  // Without a hide time the ad stays on screen until fireHide, which keeps the show open for the
  // second request.
  staying.hideAfter = std::nullopt;
  MaxSandbox::setShowScript(kSingle, staying);
  startSingle();
  env.runUntilIdle();
  manager().showInterAd(std::string(kWin));
  env.runUntilIdle();
  // Taken before the second request, so the comparison catches a delegate call of whatever kind,
  // not just a failure.
  const size_t calls = delegate->calls.size();
  manager().showInterAd(std::string("SCENE_B"));
  EXPECT_EQ(delegate->calls.size(), calls);  // ignored without a word
  EXPECT_TRUE(logged("🚫 插屏广告正在展示中，跳过重复请求 - 场景: SCENE_B"));
  // Ends the show; otherwise the requests below would be ignored like the one for SCENE_B instead
  // of failing.
  MaxSandbox::fireHide(kSingle);
  env.advance(2s);

  // After closeInterstitialAd a request fails at once with 1001.
  manager().closeInterstitialAd();
  manager().showInterAd(std::string(kWin));
  // A hidden window gives no root view controller to present from. Once resumeInterstitialAd has
  // lifted the closed state, the next request gets far enough to fail for that reason, with 1002
  // instead of 1001.
  window->setHidden(true);
  manager().resumeInterstitialAd();
  env.advance(2s);
  manager().showInterAd(std::string(kWin));
  EXPECT_EQ(showFailureCodes(), (std::vector<int64_t>{1001, 1002}));
  EXPECT_EQ(delegate->named("didFailToShowInterstitial")[1].error->localizedDescription(),
            "无法获取根视图控制器");
}

// The ad takes 1 s and the scene waits 3 s, so it arrives in time. The delegate still hears 1003
// first, because a pending request is reported as failed before it is shown.
TEST_F(InterstitialTest, APendingRequestIsShownWhenTheAdLoadsWithinTheSceneWait) {
  allowScenes({{kWin, {{"ad_wait_time", 3}}}});
  MaxLoadScript late;
  late.delay = 1s;
  MaxSandbox::setLoadScript(kSingle, late);
  startSingle().showInterAd(std::string(kWin));
  EXPECT_EQ(showFailureCodes(), std::vector<int64_t>{1003});
  EXPECT_EQ(delegate->named("didFailToShowInterstitial")[0].error->localizedDescription(),
            "广告未准备就绪");
  EXPECT_TRUE(manager().hasShowAd());
  EXPECT_TRUE(manager().isShowingInterstitial());  // a set wait keeps the request in progress
  env.advance(1s);
  env.runUntilIdle();
  EXPECT_EQ(test::maxShows(), std::vector<std::string>{kSingle});
  // Carries the clock to 11 s, well past the 3-second wait, to prove that a request already shown
  // no longer times out.
  env.advance(10s);
  EXPECT_EQ(showFailureCodes(), std::vector<int64_t>{1003});  // no 1004
}

// A scene with its own wait ends with a reported 1004. Without one, the request is held for 10 s
// and dropped silently, leaving the 1003 as its only failure.
TEST_F(InterstitialTest, APendingRequestEndsWithItsWaitAndALaterLoadShowsNothing) {
  struct Case {
    std::optional<int> waitTime;
    std::chrono::milliseconds wait;
    std::vector<int64_t> codes;
  };
  for (const Case& c : {Case{3, 3000ms, {1003, 1004}}, Case{std::nullopt, 10000ms, {1003}}}) {
    SCOPED_TRACE(c.wait.count());
    env.restart();
    MaxSandbox::reset();
    ThinkingDataSandbox::reset();
    SetUp();
    delegate->calls.clear();
    // Without a wait time the empty condition from SetUp stays in force.
    if (c.waitTime) allowScenes({{kWin, {{"ad_wait_time", *c.waitTime}}}});
    MaxSandbox::setLoadScript(kSingle, never());
    startSingle().showInterAd(std::string(kWin));
    // Stops one millisecond short of the end, at 2999 ms or 9999 ms, so the two steps pin the
    // exact moment the request is dropped.
    env.advance(c.wait - 1ms);
    EXPECT_TRUE(manager().hasShowAd());
    env.advance(1ms);
    EXPECT_FALSE(manager().hasShowAd());
    EXPECT_FALSE(manager().isShowingInterstitial());
    EXPECT_EQ(showFailureCodes(), c.codes);
    if (c.codes.size() > 1) {
      EXPECT_EQ(delegate->named("didFailToShowInterstitial")[1].error->localizedDescription(),
                "ad_load_timeout");
    }
    // The ad arrives after the request has ended. Loading works as usual, but nothing may appear
    // on screen that nobody is waiting for.
    MaxSandbox::finishPendingLoad(kSingle);
    env.advance(1h);
    EXPECT_TRUE(test::maxShows().empty());
  }
}

TEST_F(InterstitialTest, ACancelledOrReplacedRequestIsNotShownLater) {
  MaxSandbox::setLoadScript(kSingle, never());
  startSingle().showInterAd(std::string(kWin));
  // Cancelling clears both the pending flag and the scene, so the load finished below finds no
  // request to serve.
  manager().cancelPendingShow();
  EXPECT_FALSE(manager().hasShowAd());
  EXPECT_FALSE(manager().currentScene());
  MaxSandbox::finishPendingLoad(kSingle);
  env.runUntilIdle();
  EXPECT_TRUE(test::maxShows().empty());

  // A pending request gives way to a newer scene, which is shown when the ad comes.
  allowScenes({{kWin, {{"ad_wait_time", 30}}}, {"SCENE_B", {{"ad_wait_time", 30}}}});
  // Puts the reload that follows the show more than a second after the first load; a load signal
  // within the same second would be dropped.
  env.advance(5s);
  manager().showInterAd(std::string(kWin));  // the ad loaded above: shown, closed, reloading
  env.runUntilIdle();
  ASSERT_EQ(test::maxShows().size(), 1u);
  // The reload still hangs on the never() script, so this request becomes pending and counts as
  // showing because its scene has a wait time.
  manager().showInterAd(std::string(kWin));
  EXPECT_TRUE(manager().isShowingInterstitial());
  // Being merely pending does not lock out other scenes as an ad on screen does: SCENE_B takes
  // over instead of being ignored.
  manager().showInterAd(std::string("SCENE_B"));
  EXPECT_EQ(manager().currentScene(), "SCENE_B");
  MaxSandbox::finishPendingLoad(kSingle);
  env.runUntilIdle();
  EXPECT_EQ(test::maxShows().size(), 2u);
  EXPECT_EQ(delegate->named("didShowInterstitial").back().subject, "SCENE_B");
  // Passes both 30-second waits; neither the replaced request nor the shown one may still report a
  // timeout. The three 1003 codes come from the cancelled request, the replaced one and SCENE_B.
  env.advance(1min);
  EXPECT_EQ(showFailureCodes(), (std::vector<int64_t>{1003, 1003, 1003}));  // no 1004
}

// Both units hang, so there is nothing to pick from. The code is the same 1003 as in single mode,
// with a message of its own.
TEST_F(InterstitialTest, DualModeWithNoUsableUnitStaysPendingOnlyForTheWait) {
  MaxSandbox::setLoadScript(kPrimary, never());
  MaxSandbox::setLoadScript(kSecondary, never());
  startDual().showInterAd(std::string(kWin));
  EXPECT_EQ(showFailureCodes(), std::vector<int64_t>{1003});
  EXPECT_EQ(delegate->named("didFailToShowInterstitial")[0].error->localizedDescription(),
            "双广告位模式下无可用广告位");
  EXPECT_TRUE(manager().hasShowAd());
  // Pending but not marked as showing: the scene has no wait time of its own, so hasShowAd and
  // isShowingInterstitial differ here.
  EXPECT_FALSE(manager().isShowingInterstitial());
  // The wait held for a scene without its own is 10 s and ends without a 1004.
  env.advance(10s);
  EXPECT_FALSE(manager().hasShowAd());
  MaxSandbox::finishPendingLoad(kPrimary);
  env.runUntilIdle();
  EXPECT_TRUE(test::maxShows().empty());
  EXPECT_EQ(showFailureCodes(), std::vector<int64_t>{1003});
}

TEST_F(InterstitialTest, DisplayClickAndCloseAreReportedAndTheNextAdLoads) {
  MaxLoadScript script = withRevenue(0.02);
  script.networkName = "Mintegral";
  script.placement = "level_end";
  MaxSandbox::setLoadScript(kSingle, script);
  MaxShowScript show;
  show.clicks = true;
  // With the sandbox's revenue payment switched off, the Adjust record and the revenue figures
  // checked below must come from the display of the ad itself.
  show.paysRevenue = false;
  // Keeps the ad up for 5 s, so the events of the display can be checked before the close and the
  // reload add theirs.
  show.hideAfter = 5s;
  MaxSandbox::setShowScript(kSingle, show);
  startSingle();
  env.runUntilIdle();
  manager().showInterAd(std::string(kWin));
  env.runUntilIdle();

  const Json shown = {{"w_ad_scene", kWin},
                      {"w_ad_type", "interstitial"},
                      {"w_ad_unit_id", kSingle},
                      {"w_network", "Mintegral"},
                      {"w_ad_revenue", 0.02}};
  // The auction id has no value known beforehand, so it is only checked for being there and then
  // removed to compare the rest exactly.
  Json success = test::thinkingEvents("SDK_ad_show_success").at(0);
  EXPECT_FALSE(success["w_auctionId"].get<std::string>().empty());
  success.erase("w_auctionId");
  EXPECT_EQ(success, shown);
  // The completed event is already out while the ad is on screen; it does not wait for the close.
  // Neither it nor the click carries an auction id.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_completed"), std::vector<Json>{shown});
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_click"), std::vector<Json>{shown});
  // The events for MAX's own service use names without the w_ prefix but carry the same values.
  const Json maxParameters = {{"ad_type", "interstitial"},
                              {"ad_unit_id", kSingle},
                              {"ad_scene", kWin},
                              {"ad_network", "Mintegral"},
                              {"ad_revenue", 0.02}};
  EXPECT_EQ(MaxSandbox::trackedEvents(),
            (std::vector<Json>{{{"name", "ad_view"}, {"parameters", maxParameters}},
                               {{"name", "ad_clicked"}, {"parameters", maxParameters}}}));
  const Json interShow = test::thinkingEvents("AD_Inter_show").at(0);
  EXPECT_EQ(interShow["w_scene"], kWin);
  // Revenue per thousand shows: 0.02 * 1000 = 20.0.
  EXPECT_DOUBLE_EQ(interShow["w_revenue"].get<double>(), 20.0);
  const auto revenues = AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_EQ(revenues[0].source, "applovin_max_sdk");
  EXPECT_EQ(revenues[0].adRevenuePlacement, "level_end");
  EXPECT_EQ(revenues[0].partnerParameters, Json({{"ad_format", "INTER"}, {"ad_unit_id", kSingle}}));
  // The display itself counts towards the scene's daily number, before the ad is closed.
  EXPECT_EQ(
      OVInterstitialSceneInterceptor::sharedInterceptor().getTodayShowCount(std::string(kWin)), 1);
  EXPECT_TRUE(manager().isShowingInterstitial());

  // The close clears the scene and starts the next load, which is why a second didLoadInterstitial
  // ends the list and the load count is 2.
  env.advance(5s);
  EXPECT_EQ(delegate->names(),
            (std::vector<std::string>{"didLoadInterstitial SCENE_INTER_LEVEL_WIN",
                                      "didShowInterstitial SCENE_INTER_LEVEL_WIN",
                                      "didClickInterstitial SCENE_INTER_LEVEL_WIN",
                                      "didCloseInterstitial SCENE_INTER_LEVEL_WIN",
                                      "didLoadInterstitial SCENE_INTER_LEVEL_WIN"}));
  EXPECT_FALSE(manager().isShowingInterstitial());
  EXPECT_FALSE(manager().currentScene());
  EXPECT_EQ(test::maxLoads(kSingle), 2u);
}

TEST_F(InterstitialTest, ADisplayFailureIsReportedAndReloads) {
  MaxShowScript failing;
  // The error has no message, so the event must fall back to the manager's own text while the code
  // -23 passes through unchanged.
  failing.displayError = MAError{-23, std::nullopt};
  MaxSandbox::setShowScript(kSingle, failing);
  startSingle();
  env.runUntilIdle();
  // Keeps the reload after the failure clear of the first load, because a load within the same
  // second is dropped.
  env.advance(2s);
  manager().showInterAd(std::string(kWin));
  env.runUntilIdle();
  const Json failure = {{"w_ad_scene", kWin},
                        {"w_ad_type", "interstitial"},
                        {"w_error_code", -23},
                        {"w_error_msg", "展示失败"},
                        {"w_ad_unit_id", kSingle}};
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail"), std::vector<Json>{failure});
  const auto failed = delegate->named("didFailToShowInterstitial");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].error->domain, "OrvaneMAXInterstitial");
  EXPECT_EQ(failed[0].error->code, -23);
  EXPECT_FALSE(manager().isShowingInterstitial());
  // A failed display uses up the ad as well, so the next load starts without a call from outside.
  EXPECT_EQ(test::maxLoads(kSingle), 2u);
}

TEST_F(InterstitialTest, FailedLoadsRetryEveryFiveSecondsUntilTheBrake) {
  MaxSandbox::setLoadScript(kSingle, MaxLoadScript::failing(204, "No fill"));
  startSingle();
  env.runUntilIdle();
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_fail")[0], Json({{"w_ad_type", "interstitial"},
                                                               {"w_ad_unit_id", kSingle},
                                                               {"w_error_code", 204},
                                                               {"w_error_msg", "No fill"}}));
  const auto failed = delegate->named("didFailToLoadInterstitial");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].error->domain, "OrvaneMAXInterstitial");
  // Loads happen at 0, 5, 10, 15 and 20 s. In round 1 there is 1 load at 4999 ms and 2 at 5000 ms;
  // after round 4 there are 5, and the failure of the fifth stops the retries.
  for (int retry = 1; retry <= 4; ++retry) {
    env.advance(4999ms);
    EXPECT_EQ(test::maxLoads(kSingle), size_t(retry)) << retry;
    env.advance(1ms);
    EXPECT_EQ(test::maxLoads(kSingle), size_t(retry + 1)) << retry;
  }
  // The fifth counted failure brakes.
  EXPECT_TRUE(logged("失败次数达到上限，停止重试"));
  EXPECT_TRUE(manager().retryPolicy().isRetryPaused());
  env.advance(1h);
  EXPECT_EQ(test::maxLoads(kSingle), 5u);

  // An empty script lets loads succeed again. A direct loadInterstitial call gets past the brake,
  // and its success resets the count and allows retries again.
  MaxSandbox::setLoadScript(kSingle, {});
  manager().loadInterstitial();
  env.runUntilIdle();
  EXPECT_FALSE(manager().retryPolicy().isRetryPaused());
  EXPECT_EQ(manager().retryPolicy().totalFailureCount(), 0);
}

TEST_F(InterstitialTest, ADualSuccessLiftsTheBrakeToo) {
  MaxSandbox::setLoadScript(kPrimary, MaxLoadScript::failing(204));
  MaxSandbox::setLoadScript(kSecondary, MaxLoadScript::failing(204));
  startDual();
  // An hour is ample for the 5-second retries to run into the brake.
  env.advance(1h);
  EXPECT_TRUE(manager().retryPolicy().isRetryPaused());
  // The secondary goes on failing, so the success of one unit is enough to lift the brake and
  // leave the count at zero.
  MaxSandbox::setLoadScript(kPrimary, {});
  manager().loadInterstitial();
  env.runUntilIdle();
  EXPECT_FALSE(manager().retryPolicy().isRetryPaused());
  EXPECT_EQ(manager().retryPolicy().totalFailureCount(), 0);
  // Failures count again from zero, with their retries.
  MaxSandbox::setLoadScript(kPrimary, MaxLoadScript::failing(204));
  const size_t before = test::maxLoads(kPrimary);
  env.advance(2s);
  manager().loadInterstitial();
  env.runUntilIdle();
  env.advance(5s);
  // The call above accounts for one more load; only a retry 5 s later can take the number past
  // before + 1.
  EXPECT_GT(test::maxLoads(kPrimary), before + 1);
}

// Two shows, 0.004 and then 0.007, follow one running total. The first is too small for the tier
// event; the second brings the total to 0.011 and sends it once.
TEST_F(InterstitialTest, SingleModeRevenueReachesTheSinksItsOwnTiersAndTheFacade) {
  // Has to be in place before the show, or the report to the facade would not land in this
  // recorder.
  test::FakeSlice<test::RecordingFacadeSlice> facade;
  MaxSandbox::setLoadScript(kSingle, withRevenue(0.004));
  startSingle();
  env.runUntilIdle();
  manager().showInterAd(std::string(kWin));
  env.runUntilIdle();
  EXPECT_TRUE(FirebaseSandbox::eventsNamed("Total_Ads_Revenue_001").empty());
  EXPECT_DOUBLE_EQ(UserDefaults::standardUserDefaults().doubleForKey("Interstitial_RevenueUSD"),
                   0.004);
  const Json firebase = {
      {"ad_platform", "MAX"},    {"ad_format", "interstitial"}, {"ad_source", "AppLovin"},
      {"ad_unit_name", kSingle}, {"ad_unit_source", "unknown"}, {"value", 0.004},
      {"currency", "USD"}};
  ASSERT_EQ(FirebaseSandbox::eventsNamed("ad_impression").size(), 1u);
  EXPECT_TRUE(sameJson(FirebaseSandbox::eventsNamed("ad_impression")[0].parameters, firebase));
  // Facebook gets the same parameters as Firebase plus the unit id under a second key.
  Json facebookParameters = firebase;
  facebookParameters["ad_unit"] = kSingle;
  EXPECT_TRUE(sameJson(FacebookSandbox::eventsNamed("Ad_Impression_Revenue")[0].parameters,
                       facebookParameters));
  ASSERT_EQ(facade->reports.size(), 1u);
  EXPECT_EQ(facade->reports[0]["name"], "ad_inter_show");
  EXPECT_EQ(facade->reports[0]["parameters"]["ad_scene"], kWin);

  // The script applies to loads begun from now on, so a fresh load is asked for, far enough from
  // the last one not to be dropped.
  MaxSandbox::setLoadScript(kSingle, withRevenue(0.007));
  env.advance(2s);
  manager().loadInterstitial();
  env.runUntilIdle();
  manager().showInterAd(std::string(kWin));
  env.runUntilIdle();
  const auto tiers = FirebaseSandbox::eventsNamed("Total_Ads_Revenue_001");
  ASSERT_EQ(tiers.size(), 1u);
  // The event carries the total of both ads, not the 0.007 of the last one. The tolerance absorbs
  // the rounding of the addition.
  EXPECT_NEAR(tiers[0].parameters["value"].get<double>(), 0.011, 1e-12);
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("Interstitial_LastTier"), 0);
  // Its own total: the one IronSource and the rewarded video share is untouched.
  EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey("TaichiTroasTotalUSD"));
}

TEST_F(InterstitialTest, TheMaxStartAndTheSceneManagerReachTheManager) {
  // Stores the config directly rather than through start(), which would build the manager itself;
  // here the class registry has to do that.
  test::loadAdConfig(env.dataDirectory() / "bundle",
                     {{"Max_AppKey", "k"}, {"InterIds", Json::array({adUnit("MAX", kSingle)})}});
  test::registerAdClasses();
  auto receiver =
      platform::ClassRegistry::instance<OVAdDelegateReceiverByName>("OrvaneMAXInterstitialManager");
  ASSERT_TRUE(receiver);  // made now: its first load
  receiver->setDelegate(delegate);
  env.runUntilIdle();
  EXPECT_EQ(delegate->named("didLoadInterstitial").size(), 1u);
  // Without this second the wake-up from the MAX start would fall too close to the first load and
  // be dropped, leaving the count at 1.
  env.advance(1s);
  OrvaneMAXManager::sharedMAXManager().initMAX();
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kSingle), 2u);

  OVInterstitialSceneManager::sharedManager().setMaxManager(OrvaneMAXInterstitialManager::shared());
  // Shows under SCENE_INTER_LEVEL_WAIT, one of the scenes allowed in SetUp; without its strategy
  // the show would be blocked.
  OVInterstitialSceneManager::sharedManager().triggerLevelWaitScene();
  env.runUntilIdle();
  EXPECT_EQ(test::maxShows().size(), 1u);
  EXPECT_EQ(delegate->named("didShowInterstitial").at(0).subject, "SCENE_INTER_LEVEL_WAIT");
}

}  // namespace
}  // namespace orvane
