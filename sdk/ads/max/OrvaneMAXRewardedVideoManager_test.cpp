/*
 * Runs the shared rewarded-video manager against scripted ad loads and shows, a controllable clock
 * and recording sinks, and checks what each step reports. A case normally sets the load and show
 * scripts for its units, calls start() to store the ad configuration and attach the delegate
 * recorder, and then requests loads or shows. Callbacks arrive while env.runUntilIdle() or
 * env.advance() runs the queued work, so most expectations come after one of these. The fixture
 * settles the commercial policy before the manager is used; cases that loop over rows restart the
 * environment and must repeat that set-up themselves.
 */
#include "sdk/ads/max/OrvaneMAXRewardedVideoManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/max/OrvaneMAXManager.h"
#include "sdk/ads/policy/OVAdUnitPerformanceRecord.h"
#include "sdk/ads/policy/OVCommercialManager.h"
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
using platform::vendors::max::MaxLoadScript;
using platform::vendors::max::MaxSandbox;
using platform::vendors::max::MaxShowScript;
using platform::vendors::thinkingdata::ThinkingDataSandbox;
using test::adUnit;

// The first id is used in single mode; the other two always go together, as the primary and
// secondary of one dual entry.
constexpr const char* kSingle = "rv-1";
constexpr const char* kPrimary = "rv-p";
constexpr const char* kSecondary = "rv-s";

// Fields shared by the SDK_ad_* events. Most expectations compare the whole object, so an extra or
// missing key fails too. The network stays "AppLovin" even when the loaded ad names another one,
// such as "Mintegral".
Json base(const std::string& unit, const std::string& scene) {
  return {{"w_ad_type", "rewarded_video"},
          {"w_ad_unit_id", unit},
          {"w_ad_scene", scene},
          {"w_platform", "MAX"},
          {"w_network", "AppLovin"}};
}

// The code is passed as Json because its type matters in the comparison: policy refusals and
// not-ready failures send a string ("10002", "4001"), while load and display failures send a
// number (204, -23). The event is taken by value, so the caller's object stays unchanged.
Json withError(Json event, const Json& code, const std::string& message) {
  event["w_error_code"] = code;
  event["w_error_msg"] = message;
  return event;
}

class RewardedTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    settlePolicy();
    platform::vendors::adjust::Adjust::initSdk(platform::vendors::adjust::AdjustConfig(
        "app-token", platform::vendors::adjust::AdjustEnvironment::Sandbox));
  }

  OrvaneMAXRewardedVideoManager& start(bool dual) {
    // Dual mode comes from a MAX entry that carries a second id. The single configuration puts an
    // IronSource entry first, so the manager has to pass over it to find "rv-1".
    const Json units = dual ? Json::array({adUnit("MAX", kPrimary, std::string(kSecondary))})
                            : Json::array({adUnit("IS", "is-rv"), adUnit("MAX", kSingle)});
    // The configuration has to be stored before the manager is first reached, because the manager
    // fixes single or dual mode when it is created.
    test::loadAdConfig(env.dataDirectory() / "bundle", {{"RewardIds", units}});
    auto& manager = OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager();
    manager.setDelegate(delegate);
    return manager;
  }
  // The policy reads its control texts in the background once it exists.
  void settlePolicy() {
    OVCommercialManager::sharedInstance();
    env.runUntilIdle();
  }
  static Json performance(const std::string& unit) {
    return OVCommercialManager::sharedInstance().getAdUnitPerformanceData(unit);
  }
  OrvaneMAXRewardedVideoManager& manager() {
    return OrvaneMAXRewardedVideoManager::sharedRewardedVideoManager();
  }

  // A delay of zero lets the load end in the next idle run. Without a delay the load stays pending
  // until finishPendingLoad ends it.
  static void loadWith(const std::string& unit, double revenue,
                       std::optional<std::chrono::nanoseconds> delay = 0s) {
    MaxLoadScript script;
    script.revenue = revenue;
    script.delay = delay;
    MaxSandbox::setLoadScript(unit, script);
  }
  // Runs the queued work before it searches, so a call also moves the scenario on: pending loads,
  // shows and callbacks may complete here.
  bool logged(std::string_view text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }

  // The fixture has to own the recorder, since the manager keeps only a weak reference and would
  // otherwise have nobody to tell.
  std::shared_ptr<test::MaxAdDelegateRecorder> delegate =
      std::make_shared<test::MaxAdDelegateRecorder>();
};

TEST_F(RewardedTest, SingleLoadsTakeTheFirstMaxUnitBehindAOneSecondGate) {
  start(false).setRewardedVideoDelegate();
  env.runUntilIdle();
  EXPECT_FALSE(manager().isDualAdEnabled());
  // A load made before any show request reports the default scene.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request"),
            std::vector<Json>{base(kSingle, "rewarded_video_show")});
  EXPECT_EQ(test::maxLoads(kSingle), 1u);
  const auto parameter = MaxSandbox::recorder().last("setAdExtraParameter")->arguments;
  EXPECT_EQ(parameter["key"], "disable_auto_retries");
  EXPECT_EQ(parameter["value"], "true");
  EXPECT_TRUE(manager().isLoadRewardedVideo());

  // The gate counts from the last accepted load: at 999 ms the request is dropped, at 1000 ms it
  // passes. The dropped request does not restart the second, or the one 1 ms later would be
  // dropped too.
  env.advance(999ms);
  manager().loadRewardedVideo();
  EXPECT_TRUE(logged("🎬 [MAX Rewarded] 请求间隔过短，跳过本次单广告位加载触发"));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request").size(), 1u);
  env.advance(1ms);
  manager().loadRewardedVideo();
  env.runUntilIdle();
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request").size(), 2u);
  EXPECT_EQ(MaxSandbox::recorder().count("createAd"), 1u);  // one object per unit
  // Loading again while an ad is ready still announces the new load, so the delegate hears twice
  // from the one ad object.
  EXPECT_EQ(delegate->names(), (std::vector<std::string>{"didLoadAd rv-1", "didLoadAd rv-1"}));
  EXPECT_TRUE(delegate->calls[0].withSender);
}

TEST_F(RewardedTest, DualLoadsStartBothUnitsAndTopUpTheOneNotReady) {
  MaxSandbox::setLoadScript(kSecondary, MaxLoadScript::failing(204, "No fill"));
  start(true).loadRewardedVideo();
  env.runUntilIdle();
  EXPECT_TRUE(manager().isDualAdEnabled());
  // In dual mode the fill request carries the unit's role in the scene field, while the fill
  // failure below carries the default scene.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request"),
            (std::vector<Json>{base(kPrimary, "primary"), base(kSecondary, "secondary")}));
  // The secondary failed before the primary answered: the primary's load tops it up, without a
  // fill request and past the gate.
  EXPECT_EQ(test::maxLoads(kPrimary), 1u);
  EXPECT_EQ(test::maxLoads(kSecondary), 2u);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request").size(), 2u);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_fail")[0],
            withError(base(kSecondary, "rewarded_video_show"), 204, "No fill"));
  // The top-up of the secondary fails as well, so only the first failure is examined. Load
  // failures use the domain "OrvaneSDK", unlike show failures, which use the manager's own domain.
  const auto failures = delegate->named("didFailToLoadAd");
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures[0].error->domain, "OrvaneSDK");
  EXPECT_EQ(failures[0].error->code, 204);

  // Both loading: a second request is dropped.
  MaxLoadScript never;
  // With no delay neither load ends, which keeps both units in the loading state for the request
  // that follows.
  never.delay = std::nullopt;
  MaxSandbox::setLoadScript(kPrimary, never);
  MaxSandbox::setLoadScript(kSecondary, never);
  env.advance(1s);
  manager().cleanupAndReloadAds();
  env.runUntilIdle();
  // This request follows the reload with no clock advance between them, and the message expected
  // is the one about loads in progress.
  manager().loadRewardedVideo();
  EXPECT_TRUE(logged("主备广告位均在加载中，忽略重复 loadRewardedVideo 请求"));
}

TEST_F(RewardedTest, TheBetterReadyUnitIsShownTiesToThePrimary) {
  struct Case {
    double primaryECPM, secondaryECPM;
    bool primaryLoads, secondaryLoads;
    std::string shown;
  };
  // With both units ready the higher value wins and 0.5 against 0.5 goes to the primary. In the
  // last two rows one load fails, and readiness outweighs price: the primary at 0.1 is shown
  // although the secondary was scripted at 0.9.
  const std::vector<Case> cases = {
      {0.5, 0.5, true, true, kPrimary},    {0.4, 0.5, true, true, kSecondary},
      {0.6, 0.5, true, true, kPrimary},    {0.1, 0.9, true, false, kPrimary},
      {0.9, 0.1, false, true, kSecondary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown + " " + std::to_string(c.primaryECPM));
    // SetUp runs once per test, not once per row, so every row needs its own restart, a settled
    // policy and empty sandbox scripts.
    env.restart();
    settlePolicy();
    MaxSandbox::reset();
    loadWith(kPrimary, c.primaryECPM);
    loadWith(kSecondary, c.secondaryECPM);
    // Replaces the script that loadWith has just stored, so the failing scripts have to come after
    // both loadWith calls.
    if (!c.primaryLoads) MaxSandbox::setLoadScript(kPrimary, MaxLoadScript::failing(204));
    if (!c.secondaryLoads) MaxSandbox::setLoadScript(kSecondary, MaxLoadScript::failing(204));
    start(true).loadRewardedVideo();
    env.runUntilIdle();
    EXPECT_TRUE(manager().isRewardedVideoReadyForScene("SCENE_RV"));  // either unit counts
    manager().showRewardedVideoForScene("SCENE_RV");
    // Checked without an idle run in between: the manager asks MAX to show within the call itself.
    EXPECT_EQ(test::maxShows(), std::vector<std::string>{c.shown});
    EXPECT_EQ(manager().currentAdUnitId(), c.shown);
  }
}

TEST_F(RewardedTest, PolicyRefusalsFailAtOnceAndReload) {
  start(false).loadRewardedVideo();
  env.runUntilIdle();
  // The refusal is set after the load, so the ad is ready and only the policy stands in the way of
  // the show.
  test::refuseRewardedShows({kSingle});
  // Moves past the one-second gate of the first load, so that gate cannot drop the reload counted
  // at the end.
  env.advance(2s);
  manager().showRewardedVideoForScene("SCENE_RV");
  EXPECT_TRUE(test::maxShows().empty());
  // The event holds the code as text, while the delegate's error below holds the number 10002.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail"),
            std::vector<Json>{withError(base(kSingle, "SCENE_RV"), "10002", "FB policy blocked")});
  const auto failed = delegate->named("didFailToShowRewardedVideo");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].subject, "SCENE_RV");
  EXPECT_EQ(failed[0].error->domain, "OrvaneMAXRewarded");
  EXPECT_EQ(failed[0].error->code, 10002);
  EXPECT_EQ(failed[0].error->localizedDescription(), "FB policy blocked");
  // Show failures reach the delegate without the sender that load callbacks include.
  EXPECT_FALSE(failed[0].withSender);
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kSingle), 2u);
}

TEST_F(RewardedTest, DualRefusalsTryTheOtherUnitThenFailForBoth) {
  loadWith(kPrimary, 0.9);
  loadWith(kSecondary, 0.1);
  start(true).loadRewardedVideo();
  env.runUntilIdle();
  // The primary has the higher value, 0.9 against 0.1, so showing the secondary proves that the
  // refusal overrides the price order.
  test::refuseRewardedShows({kPrimary});
  manager().showRewardedVideoForScene("SCENE_A");
  EXPECT_EQ(test::maxShows(), std::vector<std::string>{kSecondary});
  env.runUntilIdle();  // shown and closed
  env.advance(2s);

  test::refuseRewardedShows({kPrimary, kSecondary});
  // The first show and its close have already caused loads, so the reload is measured against
  // these counts and not against fixed totals.
  const size_t primaryLoads = test::maxLoads(kPrimary);
  const size_t secondaryLoads = test::maxLoads(kSecondary);
  manager().showRewardedVideoForScene("SCENE_B");
  // The one show recorded is still that of SCENE_A; SCENE_B added none.
  EXPECT_EQ(test::maxShows().size(), 1u);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail").back()["w_error_msg"],
            "FB policy blocked all ad units");
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail").back()["w_error_code"], "10002");
  ASSERT_EQ(delegate->named("didFailToShowRewardedVideo").size(), 1u);
  EXPECT_EQ(delegate->named("didFailToShowRewardedVideo")[0].error->localizedDescription(),
            "FB policy blocked all ad units");
  EXPECT_FALSE(manager().isRewardedVideoReadyForScene("SCENE_B"));  // both objects dropped
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kPrimary), primaryLoads + 1);  // a fresh load of both
  EXPECT_EQ(test::maxLoads(kSecondary), secondaryLoads + 1);
}

TEST_F(RewardedTest, ANotReadyRequestIsShownWhenALoadEndsWithinTheWait) {
  MaxLoadScript late;
  late.delay = 5s;
  MaxSandbox::setLoadScript(kSingle, late);
  start(false);
  manager().showRewardedVideoForScene("SCENE_RV");
  // Nothing has loaded yet, so the request and its failure event carry an empty unit id.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request"), std::vector<Json>{base("", "SCENE_RV")});
  // The 4001 event goes out as soon as the request finds no ad, although the request is still
  // waiting. The delegate is told only when the wait ends without a show, so the event alone does
  // not mean that the request has failed.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail"),
            std::vector<Json>{withError(base("", "SCENE_RV"), "4001",
                                        "Rewarded video ad not ready or not loaded")});
  EXPECT_TRUE(manager().hasShowAd());
  EXPECT_TRUE(delegate->calls.empty());
  // The load ends at 5 s, inside the default wait of 10 s, and its callback starts the waiting
  // show.
  env.advance(5s);
  EXPECT_EQ(test::maxShows(), std::vector<std::string>{kSingle});
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request").size(),
            1u);  // the automatic show sends none
  EXPECT_TRUE(logged("自动补偿展示，跳过 SDK_ad_show_request 打点 (场景: SCENE_RV)"));
  // Runs far past the 10 s deadline to prove that a request already shown is not failed later by
  // its timer.
  env.advance(1min);
  EXPECT_TRUE(delegate->named("didFailToShowRewardedVideo").empty());
  EXPECT_EQ(delegate->named("didShowRewardedVideo")[0].subject, "SCENE_RV");
}

TEST_F(RewardedTest, ANotReadyRequestFailsOnceWhenItsWaitEndsAndALaterLoadShowsNothing) {
  struct Case {
    std::optional<Json> waitTime;
    std::chrono::milliseconds wait;
  };
  // A scene without the setting waits the default 10 s. The number 3 gives 3 s, the text "4" is
  // read as 4 s, and 0 counts as not set, so it falls back to 10 s instead of failing at once.
  for (const Case& c : {Case{std::nullopt, 10000ms}, Case{Json(3), 3000ms}, Case{Json("4"), 4000ms},
                        Case{Json(0), 10000ms}}) {
    SCOPED_TRACE(c.wait.count());
    env.restart();
    MaxSandbox::reset();
    settlePolicy();
    // The recorder belongs to the fixture and survives the restart, so the calls of the previous
    // row have to be removed.
    delegate->calls.clear();
    if (c.waitTime) {
      test::storeStrategies({test::enabledSceneJson("SCENE_RV", {{"ad_wait_time", *c.waitTime}})});
      // Gives the policy the chance to take in the stored strategy before the show request reads
      // the scene's wait time.
      env.runUntilIdle();
    }
    MaxLoadScript never;
    never.delay = std::nullopt;
    MaxSandbox::setLoadScript(kSingle, never);
    start(false).showRewardedVideoForScene("SCENE_RV");
    // One millisecond before the deadline the delegate has heard nothing; the next millisecond
    // brings the single failure.
    env.advance(c.wait - 1ms);
    EXPECT_TRUE(delegate->calls.empty());
    env.advance(1ms);
    ASSERT_EQ(delegate->names(), std::vector<std::string>{"didFailToShowRewardedVideo SCENE_RV"});
    EXPECT_EQ(delegate->calls[0].error->code, 4001);
    EXPECT_FALSE(manager().hasShowAd());
    // The load succeeds after the request was answered. It must not start a show, since the scene
    // has already been told of the failure.
    MaxSandbox::finishPendingLoad(kSingle);
    env.advance(1h);
    EXPECT_TRUE(test::maxShows().empty());
    EXPECT_EQ(delegate->named("didFailToShowRewardedVideo").size(), 1u);
  }
}

TEST_F(RewardedTest, ANewerRequestReplacesAWaitingOneWhichFailsThen) {
  MaxLoadScript never;
  never.delay = std::nullopt;
  MaxSandbox::setLoadScript(kSingle, never);
  start(false).showRewardedVideoForScene("SCENE_A");
  env.advance(4s);
  manager().showRewardedVideoForScene("SCENE_B");
  // SCENE_A is failed inside the call that replaces it, not at its own deadline.
  ASSERT_EQ(delegate->names(), std::vector<std::string>{"didFailToShowRewardedVideo SCENE_A"});
  // SCENE_A would have timed out at 10 s and SCENE_B, asked for at 4 s, at 14 s. At 13 s there is
  // still one call: the timer of SCENE_A adds no second failure and SCENE_B is still waiting.
  env.advance(9s);  // B's own 10 s
  EXPECT_EQ(delegate->calls.size(), 1u);
  MaxSandbox::finishPendingLoad(kSingle);
  env.runUntilIdle();
  EXPECT_EQ(test::maxShows(), std::vector<std::string>{kSingle});
  EXPECT_EQ(delegate->named("didShowRewardedVideo")[0].subject, "SCENE_B");
}

TEST_F(RewardedTest, ARequestWhileOneShowsIsIgnoredAndAUserClosedOneFails) {
  MaxShowScript staying;
  // The ad stays on screen until fireHide, which keeps the show in progress for the second
  // request.
  staying.hideAfter = std::nullopt;
  MaxSandbox::setShowScript(kSingle, staying);
  start(false).loadRewardedVideo();
  env.runUntilIdle();
  manager().showRewardedVideoForScene("SCENE_A");
  env.runUntilIdle();
  manager().showRewardedVideoForScene("SCENE_B");
  EXPECT_TRUE(logged("当前激励视频正在展示流程中，忽略重复 show 请求 (场景: SCENE_B)"));
  // An ignored request must not overwrite the current scene, because the callbacks of the ad on
  // screen still report under it.
  EXPECT_EQ(manager().currentScene(), "SCENE_A");
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request").size(), 1u);

  // Marks the manager as closed by the user, so later shows fail with 1001. The hide then ends the
  // display that is still on screen.
  manager().closeRewardedVideo();
  MaxSandbox::fireHide(kSingle);
  manager().showRewardedVideoForScene("SCENE_C");
  const auto failed = delegate->named("didFailToShowRewardedVideo");
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].error->code, 1001);
  EXPECT_EQ(failed[0].subject, "SCENE_C");
  env.advance(5s);
  EXPECT_EQ(test::maxLoads(kSingle), 1u);  // no load after the close while switched off
}

TEST_F(RewardedTest, ADisplayIsReportedEverywhereThenRewardedAndClosed) {
  MaxLoadScript script;
  script.revenue = 0.02;
  script.networkName = "Mintegral";
  script.placement = "shop";
  MaxSandbox::setLoadScript(kSingle, script);
  MaxShowScript show;
  show.clicks = true;
  // With the paid callback switched off, the Adjust revenue expected below cannot have come from
  // it.
  show.paysRevenue = false;
  show.hideAfter = 30s;
  MaxSandbox::setShowScript(kSingle, show);
  start(false).loadRewardedVideo();
  env.runUntilIdle();
  manager().showRewardedVideoForScene("SCENE_RV");
  env.advance(30s);

  ASSERT_EQ(test::thinkingEvents("SDK_ad_show_success").size(), 1u);
  Json success = test::thinkingEvents("SDK_ad_show_success")[0];
  // The auction id has no predictable value, so it is checked for presence and removed before the
  // rest is compared as a whole.
  EXPECT_FALSE(success["w_auctionId"].get<std::string>().empty());
  success.erase("w_auctionId");
  EXPECT_EQ(success, base(kSingle, "SCENE_RV"));
  const Json maxParameters = {{"ad_type", "rewarded_video"},
                              {"ad_unit_id", kSingle},
                              {"ad_scene", "SCENE_RV"},
                              {"ad_network", "Mintegral"},
                              {"ad_revenue", 0.02}};
  // The MAX events carry the ad's real network, "Mintegral", and its revenue in dollars.
  const auto maxEvents = MaxSandbox::trackedEvents();
  ASSERT_EQ(maxEvents.size(), 2u);
  EXPECT_EQ(maxEvents[0], Json({{"name", "ad_view"}, {"parameters", maxParameters}}));
  EXPECT_EQ(maxEvents[1], Json({{"name", "ad_clicked"}, {"parameters", maxParameters}}));
  const Json shown = test::thinkingEvents("AD_RV_show").at(0);
  EXPECT_EQ(shown["w_scene"], "SCENE_RV");
  // This event holds the revenue multiplied by 1000: 0.02 becomes 20.0.
  EXPECT_DOUBLE_EQ(shown["w_revenue"].get<double>(), 20.0);
  EXPECT_TRUE(shown.contains("w_auctionId"));
  const auto revenues = AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_EQ(revenues[0].source, "applovin_max_sdk");
  EXPECT_DOUBLE_EQ(revenues[0].revenue.value_or(0), 0.02);
  EXPECT_EQ(revenues[0].currency, "USD");
  EXPECT_EQ(revenues[0].adRevenueNetwork, "Mintegral");
  EXPECT_EQ(revenues[0].adRevenueUnit, kSingle);
  EXPECT_EQ(revenues[0].adRevenuePlacement, "shop");
  EXPECT_EQ(revenues[0].partnerParameters,
            Json({{"ad_format", "REWARDED"}, {"ad_unit_id", kSingle}}));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_click"),
            std::vector<Json>{base(kSingle, "SCENE_RV")});
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_completed"),
            std::vector<Json>{base(kSingle, "SCENE_RV")});
  const Json completed = test::thinkingEvents("AD_RV_Completed").at(0);
  EXPECT_EQ(completed["w_scene"], "SCENE_RV");
  // The auction id goes with the show event but not with the completed one.
  EXPECT_FALSE(completed.contains("w_auctionId"));

  // The exact order matters, and the indexes below depend on it: 1 is the show, 2 the click and 3
  // the close.
  EXPECT_EQ(delegate->names(),
            (std::vector<std::string>{"didLoadAd rv-1", "didShowRewardedVideo SCENE_RV",
                                      "didClickAd rv-1", "didCloseRewardedVideo SCENE_RV",
                                      "didLoadAd rv-1"}));  // the close reloads
  EXPECT_FALSE(delegate->calls[1].withSender);
  EXPECT_TRUE(delegate->calls[2].withSender);
  EXPECT_TRUE(delegate->calls[3].rewarded);
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("QWOrientation"), "2");
  // The scene is cleared at the close, so a later event cannot inherit it.
  EXPECT_EQ(manager().currentScene(), "");
  EXPECT_EQ(test::maxLoads(kSingle), 2u);
}

TEST_F(RewardedTest, ACloseWithoutARewardSaysSo) {
  MaxShowScript show;
  show.rewards = false;
  MaxSandbox::setShowScript(kSingle, show);
  start(false).loadRewardedVideo();
  env.runUntilIdle();
  // An empty scene is replaced by the default one, which is the subject the close reports.
  manager().showRewardedVideoForScene("");
  env.runUntilIdle();
  const auto closed = delegate->named("didCloseRewardedVideo");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_FALSE(closed[0].rewarded);
  EXPECT_EQ(closed[0].subject, "rewarded_video_show");
}

TEST_F(RewardedTest, FailedLoadsBackOffThenPauseUntilALoadSucceeds) {
  // The error has no message. The event then says "Unknown error", while the delegate's error has
  // its own fallback text.
  MaxSandbox::setLoadScript(kSingle, MaxLoadScript::failing(-1009, std::nullopt));
  start(false).loadRewardedVideo();
  env.runUntilIdle();
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_fail")[0],
            withError(base(kSingle, "rewarded_video_show"), -1009, "Unknown error"));
  EXPECT_EQ(delegate->named("didFailToLoadAd")[0].error->localizedDescription(),
            "Rewarded video load failed");
  // The delay doubles after each failure, from 2 s up to 32 s. Checking 1 ms before each step
  // shows that no retry comes early.
  for (auto delay : {2s, 4s, 8s, 16s, 32s}) {
    const size_t before = test::maxLoads(kSingle);
    env.advance(delay - 1ms);
    EXPECT_EQ(test::maxLoads(kSingle), before) << delay.count();
    env.advance(1ms);
    EXPECT_EQ(test::maxLoads(kSingle), before + 1) << delay.count();
  }
  EXPECT_TRUE(logged("🎬 [MAX Rewarded] 失败次数超过5次，停止重试"));
  EXPECT_TRUE(manager().retryPolicy().isRetryPaused());
  env.advance(10min);
  // One requested load and five retries make six. The sixth failure exceeds the limit of five, so
  // even ten more minutes bring no load.
  EXPECT_EQ(test::maxLoads(kSingle), 6u);

  // The empty script lets the load succeed. A pause stops only the automatic retries: an explicit
  // request still loads, and its success clears the pause and both counters.
  MaxSandbox::setLoadScript(kSingle, {});
  manager().loadRewardedVideo();
  env.runUntilIdle();
  EXPECT_FALSE(manager().retryPolicy().isRetryPaused());
  EXPECT_EQ(manager().retryPolicy().totalFailureCount(), 0);
  EXPECT_EQ(manager().retryPolicy().retryCount(), 0);
}

TEST_F(RewardedTest, ADisplayFailureIsReportedAndRetried) {
  MaxShowScript failing;
  failing.displayError = platform::vendors::max::MAError{-23, "Another ad"};
  MaxSandbox::setShowScript(kSingle, failing);
  start(false).loadRewardedVideo();
  env.runUntilIdle();
  manager().showRewardedVideoForScene("SCENE_RV");
  env.runUntilIdle();
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail"),
            std::vector<Json>{withError(base(kSingle, "SCENE_RV"), -23, "Another ad")});
  const auto failed = delegate->named("didFailToShowRewardedVideo");
  ASSERT_EQ(failed.size(), 1u);
  // A failed display keeps the code and message from MAX, but reaches the delegate under the
  // manager's own domain.
  EXPECT_EQ(failed[0].error->domain, "OrvaneMAXRewarded");
  EXPECT_EQ(failed[0].error->code, -23);
  // The flag has to be released on failure too, or later show requests would be ignored as
  // duplicates.
  EXPECT_FALSE(manager().isShowInProgress());
  env.advance(2s);
  EXPECT_EQ(test::maxLoads(kSingle), 2u);
}

TEST_F(RewardedTest, PaidRevenueReachesThePolicyTheSinksTheSharedTiersAndTheFacade) {
  test::FakeSlice<test::RecordingFacadeSlice> facade;
  // Seeds the shared total, as if another source had already earned 0.005.
  UserDefaults::standardUserDefaults().setDouble(0.005, "TaichiTroasTotalUSD");
  MaxLoadScript script;
  script.revenue = 0.03;
  script.networkName = "Mintegral";
  script.placement = "shop";
  // Priced below the primary's 0.03, so the primary is the unit shown and paid.
  loadWith(kSecondary, 0.01);
  MaxSandbox::setLoadScript(kPrimary, script);
  start(true).loadRewardedVideo();
  env.runUntilIdle();
  manager().showRewardedVideoForScene("SCENE_RV");
  env.runUntilIdle();

  EXPECT_EQ(OVAdUnitPerformanceRecord::count(performance(kPrimary), "totalShows"), 1);
  EXPECT_DOUBLE_EQ(OVAdUnitPerformanceRecord::number(performance(kPrimary), "totalRevenue"), 0.03);
  // The rewarded-video total starts empty and holds 0.03 only; the 0.005 seeded above belongs to
  // the shared total.
  EXPECT_DOUBLE_EQ(UserDefaults::standardUserDefaults().doubleForKey("RV_RevenueUSD"), 0.03);
  const Json impression = {{"ad_platform", "MAX"},
                           {"ad_unit", kPrimary},
                           {"ad_format", "rewarded_video"},
                           {"ad_source", "Mintegral"},
                           {"ad_unit_name", kPrimary},
                           {"ad_unit_source", "primary"},
                           {"value", 0.03},
                           {"currency", "USD"}};
  for (const char* name : {"ad_impression", "Ad_Impression_Revenue"}) {
    ASSERT_EQ(FirebaseSandbox::eventsNamed(name).size(), 1u) << name;
    EXPECT_EQ(FirebaseSandbox::eventsNamed(name)[0].parameters, impression);
    ASSERT_EQ(FacebookSandbox::eventsNamed(name).size(), 1u) << name;
    EXPECT_EQ(FacebookSandbox::eventsNamed(name)[0].parameters, impression);
  }
  // 0.005 + 0.03 crosses the first three tiers of the total IronSource shares.
  for (const char* tier :
       {"Total_Ads_Revenue_001", "Total_Ads_Revenue_002", "Total_Ads_Revenue_003"}) {
    ASSERT_EQ(FirebaseSandbox::eventsNamed(tier).size(), 1u) << tier;
    EXPECT_EQ(FirebaseSandbox::eventsNamed(tier)[0].parameters["ad_format"], "rewarded_video");
    // In the tier events the source is the unit's role, whereas in the impression events ad_source
    // is the network and the role is in ad_unit_source.
    EXPECT_EQ(FirebaseSandbox::eventsNamed(tier)[0].parameters["ad_source"], "primary");
  }
  EXPECT_TRUE(FirebaseSandbox::eventsNamed("Total_Ads_Revenue_004").empty());
  // The stored tier is counted from zero, so 2 means that the first three have been reported.
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("TaichiTroasLastTier"), 2);
  ASSERT_EQ(facade->reports.size(), 1u);
  Json event = facade->reports[0];
  EXPECT_EQ(event["name"], "ad_reward_show");
  EXPECT_FALSE(event["parameters"]["auction_id"].get<std::string>().empty());
  event["parameters"].erase("auction_id");
  // The facade's scene is the ad's placement, "shop", and not the requested SCENE_RV.
  EXPECT_EQ(event["parameters"], Json({{"ad_scene", "shop"},
                                       {"ad_unit_id", kPrimary},
                                       {"ad_network", "Mintegral"},
                                       {"ad_revenue", 0.03}}));
}

TEST_F(RewardedTest, RevenueOfZeroReportsNothingAndASuggestedSwitchIsLogged) {
  test::FakeSlice<test::RecordingFacadeSlice> facade;
  loadWith(kSingle, 0.0);
  start(false).loadRewardedVideo();
  env.runUntilIdle();
  manager().showRewardedVideoForScene("SCENE_RV");
  env.runUntilIdle();
  EXPECT_TRUE(logged("🎬 [MAX Rewarded] ❌ Revenue data 无效或收入为空"));
  // An impression without revenue leaves no performance record for the unit.
  EXPECT_TRUE(OVAdUnitPerformanceRecord::stored(kSingle).is_null());
  EXPECT_TRUE(FirebaseSandbox::eventsNamed("ad_impression").empty());
  EXPECT_TRUE(facade->reports.empty());
  EXPECT_TRUE(AdjustSandbox::trackedAdRevenues().empty());  // nothing at 0

  // An empty list refuses no unit, so the second show goes ahead.
  test::refuseRewardedShows({});
  loadWith(kSingle, 0.001);
  // The new price counts only for an ad loaded after the script changed, so a fresh load is
  // needed, and the 2 s take it past the gate.
  env.advance(2s);
  manager().loadRewardedVideo();
  env.runUntilIdle();
  manager().showRewardedVideoForScene("SCENE_RV");
  env.runUntilIdle();
  EXPECT_TRUE(logged("🎬 [MAX Rewarded] 🔄 FB策略触发：建议切换广告位"));
  ASSERT_EQ(facade->reports.size(), 1u);
  // Without a placement the facade event falls back to the requested scene.
  EXPECT_EQ(facade->reports[0]["parameters"]["ad_scene"], "SCENE_RV");  // no placement
  // The single unit is the configured primary.
  EXPECT_EQ(FirebaseSandbox::eventsNamed("ad_impression")[0].parameters["ad_unit_source"],
            "primary");
}

TEST_F(RewardedTest, TheMaxStartWakesTheManagerByNameAndTheFacadeHandsItTheDelegate) {
  test::registerAdClasses();
  test::loadAdConfig(env.dataDirectory() / "bundle",
                     {{"Max_AppKey", "k"}, {"RewardIds", Json::array({adUnit("MAX", kSingle)})}});
  // Reaches the manager through its registered name only, the way code that does not know its type
  // would.
  auto receiver = platform::ClassRegistry::instance<OVAdDelegateReceiverByName>(
      "OrvaneMAXRewardedVideoManager");
  ASSERT_TRUE(receiver);
  EXPECT_TRUE(
      platform::ClassRegistry::shared().responds("OrvaneMAXRewardedVideoManager", "-setDelegate:"));
  // The delegate has to be in place before the start, because the start triggers the first load
  // and its callback.
  receiver->setDelegate(delegate);
  OrvaneMAXManager::sharedMAXManager().initMAX();
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kSingle), 1u);
  EXPECT_EQ(delegate->names(), std::vector<std::string>{"didLoadAd rv-1"});
}

}  // namespace
}  // namespace orvane
