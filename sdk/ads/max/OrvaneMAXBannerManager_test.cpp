/*
 * Runs the banner manager against sandboxed MAX, Firebase and device layers and checks what
 * reaches the views, the event recorders, the log and the delegate. A test writes ad units into
 * the config through the fixture, may script how each unit loads, then calls the manager and
 * drains the queue before it reads results. The manager is a shared instance, so a loop that
 * starts it again within one test destroys the old banner first. Device profile, load scripts and
 * scene strategies have to be set before the load or show that depends on them.
 */
#include "sdk/ads/max/OrvaneMAXBannerManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "platform/vendors/max/MAAdView.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "testing/FakeSlice.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/BannerTestSupport.h"
#include "testing/support/MaxTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::Rect;
using platform::Size;
using platform::vendors::firebase::FirebaseSandbox;
using platform::vendors::max::MAAdView;
using platform::vendors::max::MAAdViewSandbox;
using platform::vendors::max::MaxLoadScript;
using platform::vendors::max::MaxSandbox;
using test::adUnit;

// These ids tie a test together: the same string goes into the config, keys the load script and is
// looked up in the load counts and events.
constexpr const char* kSingle = "ban-1";
constexpr const char* kPrimary = "ban-p";
constexpr const char* kSecondary = "ban-s";
constexpr const char* kEnter = "SCENE_BANNER_LEVEL_ENTER";

// Holds the window and the delegate as members so that both outlive the asynchronous work a test
// starts.
class MaxBannerTest : public test::OrvaneTest {
 protected:
  // Enables the enter scene with an empty condition object, so a show passes the strategy check
  // unless a test stores a stricter rule over it.
  void SetUp() override {
    OVCommercialManager::sharedInstance();
    test::storeStrategies({test::enabledSceneJson(kEnter, Json::object())});
  }

  // Called only by tests that need a banner to be placed; those that merely load, fail or measure
  // sizes run without a window.
  void openWindow() {
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(std::make_shared<platform::ui::ViewController>());
    window->makeKeyAndVisible();
  }

  // Writes the units under BannerIds before the manager is fetched, then attaches the recorder.
  // Calling it again in one test replaces the config but returns the same manager.
  OrvaneMAXBannerManager& start(const Json& units) {
    test::loadAdConfig(env.dataDirectory() / "bundle", {{"BannerIds", units}});
    auto& banner = OrvaneMAXBannerManager::sharedBannerManager();
    banner.setDelegate(delegate);
    return banner;
  }
  // The IS entry stands first on purpose: picking simply the first entry would request is-banner
  // instead of ban-1.
  OrvaneMAXBannerManager& startSingle() {
    return start({adUnit("IS", "is-banner"), adUnit("MAX", kSingle)});
  }
  // Dual mode comes from one MAX entry that carries a second id, not from two entries. The
  // explicit array keeps that single entry wrapped in a list, where plain braces around one value
  // could be read as the value itself.
  OrvaneMAXBannerManager& startDual() {
    return start(Json::array({adUnit("MAX", kPrimary, std::string(kSecondary))}));
  }
  static OrvaneMAXBannerManager& banner() { return OrvaneMAXBannerManager::sharedBannerManager(); }

  // Not a passive query: it first runs all work that is due, so loads and callbacks may happen
  // here. It matches text logged at any earlier point of the test too.
  bool logged(std::string_view text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }
  // Turns each recorded creation of an MAAdView into "unit format", such as "ban-1 LEADER", and
  // skips creations of other ad classes.
  static std::vector<std::string> createdFormats() {
    std::vector<std::string> formats;
    for (const auto& call : MaxSandbox::recorder().callsNamed("createAd")) {
      if (call.arguments["class"] == "MAAdView") {
        formats.push_back(call.arguments["adUnitIdentifier"].get<std::string>() + " " +
                          call.arguments["format"].get<std::string>());
      }
    }
    return formats;
  }

  std::shared_ptr<platform::ui::Window> window;
  // The manager keeps only a weak pointer to its delegate, so this member is what keeps the
  // recorder alive and receiving calls.
  std::shared_ptr<test::MaxAdDelegateRecorder> delegate =
      std::make_shared<test::MaxAdDelegateRecorder>();
};

TEST_F(MaxBannerTest, TheStartSignalLoadsNothing) {
  startSingle().setBannerDelegate();
  env.runUntilIdle();
  // Counted after the queue has drained, so a load that was merely posted for later would show up
  // as well.
  EXPECT_EQ(test::maxLoads(kSingle), 0u);
  EXPECT_TRUE(logged("已就绪，等待展示请求时加载"));
  EXPECT_TRUE(logged("单例管理器创建成功"));
}

TEST_F(MaxBannerTest, SizeAndFormatByDevice) {
  struct Case {
    platform::DeviceProfile profile;
    double width, height;
    std::string format;
  };
  const std::vector<Case> cases = {{platform::DeviceProfile::phone(), 320, 50, "BANNER"},
                                   {platform::DeviceProfile::shortPhone(), 320, 50, "BANNER"},
                                   {platform::DeviceProfile::pad(), 728, 90, "LEADER"}};
  // The profile changes between calls with no manager created, so the three static methods have to
  // read the device afresh each time.
  for (const Case& c : cases) {
    platform::Device::Sandbox::setProfile(c.profile);
    EXPECT_EQ(OrvaneMAXBannerManager::bannerWidthForCurrentDevice(), c.width) << c.format;
    EXPECT_EQ(OrvaneMAXBannerManager::bannerHeightForCurrentDevice(), c.height) << c.format;
    EXPECT_EQ(OrvaneMAXBannerManager::adFormatForCurrentDevice().label, c.format);
  }
  // The loop leaves the pad profile set, which is why this load is expected to create a LEADER
  // view of 728 by 90.
  startSingle().loadBanner();
  EXPECT_EQ(createdFormats(), (std::vector<std::string>{"ban-1 LEADER"}));
  EXPECT_EQ(banner().bannerAdView()->frame().size, (Size{728, 90}));
}

TEST_F(MaxBannerTest, SizeRules) {
  // Fixes the fallback size at 320 by 50, which the expected values below rely on.
  platform::Device::Sandbox::setProfile(platform::DeviceProfile::phone());
  struct Case {
    Size view, container, expected;
  };
  // Two rows bracket the height limit: 126 exceeds 2.5 × 50 = 125 and falls back to 50, while 120
  // is kept. The container then bounds the result: in a height of 100 the fallback of 50 stays
  // although 35 % would be 35, and in a height of 40 it is cut to 40.
  const std::vector<Case> cases = {
      {{320, 50}, {390, 844}, {320, 50}},   // fits
      {{0, 0}, {390, 844}, {320, 50}},      // no size: the device's
      {{320, 50}, {300, 844}, {300, 50}},   // a narrower container
      {{500, 50}, {400, 844}, {320, 50}},   // far too wide: the device width
      {{320, 200}, {390, 844}, {320, 50}},  // too high: the device height
      {{320, 126}, {390, 844}, {320, 50}},  // above 2.5 × 50 and 120
      {{320, 120}, {390, 844}, {320, 120}},
      {{320, 50}, {390, 100}, {320, 50}},  // 50 > 35 % of 100: the device height, fits
      {{320, 50}, {390, 40}, {320, 40}},   // lower than the banner
      {{320, 50}, {0, 0}, {320, 50}},      // no container size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrvaneMAXBannerManager::validatedBannerSize(c.view, c.container), c.expected)
        << c.view.width << "x" << c.view.height << " in " << c.container.width << "x"
        << c.container.height;
  }
}

TEST_F(MaxBannerTest, SingleModeTakesTheFirstMaxEntry) {
  startSingle().loadBanner();
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kSingle), 1u);
  EXPECT_EQ(test::maxLoads("is-banner"), 0u);
  EXPECT_TRUE(banner().isLoadBanner());
  // With the view's own retries off, a failed load is repeated only by the manager's policy; the
  // exact load counts in the retry tests depend on that.
  EXPECT_EQ(banner().bannerAdView()->extraParameter("disable_auto_retries"), "true");
  // Loaded but not shown, so refreshing must not have started yet.
  EXPECT_FALSE(banner().bannerAdView()->isAutoRefreshing());
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request").at(0)["w_ad_unit_id"], kSingle);
  const Json fill = test::thinkingEvents("SDK_ad_fill_success").at(0);
  EXPECT_EQ(fill["w_ad_type"], "banner");
  EXPECT_EQ(fill["w_platform"], "MAX");
  EXPECT_EQ(fill["w_network"], "AppLovin");
  // No show has named a scene at this point, so the fill is reported under "default".
  EXPECT_EQ(fill["w_ad_scene"], "default");
  ASSERT_EQ(delegate->named("didLoadAd").size(), 1u);
}

TEST_F(MaxBannerTest, NoMaxEntryLoadsNothingAndReportsTheEmptyId) {
  // Both entries belong to another platform, which leaves the manager without a unit id although
  // the list is not empty.
  start({adUnit("IS", "is-1"), adUnit("IS", "is-2")}).loadBanner();
  env.runUntilIdle();
  EXPECT_TRUE(createdFormats().empty());
  const auto failures = test::thinkingEvents("SDK_ad_fill_fail");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0]["w_error_code"], "2001");
  EXPECT_EQ(failures[0]["w_error_msg"], "Ad unit ID is empty");
  // The empty id is still sent as a property, so the failure event keeps its full set of fields.
  EXPECT_EQ(failures[0]["w_ad_unit_id"], "");
  EXPECT_TRUE(logged("❌ 横幅广告单元ID为空"));
}

TEST_F(MaxBannerTest, AShowBeforeAnyLoadIsPlacedWhenTheLoadSucceeds) {
  openWindow();
  MaxLoadScript never;
  // Without a delay the scripted load stays open until finishPendingLoad ends it, which gives the
  // test a moment between request and result.
  never.delay.reset();
  MaxSandbox::setLoadScript(kSingle, never);
  startSingle().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  EXPECT_TRUE(banner().hasPendingShowRequest());
  // The view already exists while its load is open, but it is not attached to anything until the
  // load succeeds.
  EXPECT_FALSE(banner().bannerAdView()->superview());
  ASSERT_TRUE(MAAdViewSandbox::finishPendingLoad(kSingle));
  env.runUntilIdle();
  auto view = banner().bannerAdView();
  // The root controller's view covers the window: the banner goes into it.
  const auto container = window->rootViewController()->view();
  EXPECT_EQ(view->superview(), container);
  EXPECT_FALSE(banner().hasPendingShowRequest());
  EXPECT_TRUE(banner().isBannerShowing());
  EXPECT_TRUE(view->isAutoRefreshing());
  const auto insets = container->safeAreaInsets();
  const Rect bounds = container->bounds();
  // Centred horizontally and resting on the bottom safe area. A container 390 wide gives x = (390
  // - 320) / 2 = 35.
  EXPECT_EQ(view->frame(),
            (Rect{{(bounds.width() - 320) / 2, bounds.height() - insets.bottom - 50}, {320, 50}}));
  // The delegate must hear of the load before the show it makes possible.
  EXPECT_EQ(delegate->names(), (std::vector<std::string>{"didLoadAd ban-1", "didShowAd ban-1"}));
  // The scene named in the early show call has to survive the wait for the load.
  EXPECT_EQ(test::thinkingEvents("AD_Banner_show").at(0)["w_scene"], kEnter);
}

TEST_F(MaxBannerTest, PositionsAndInsets) {
  openWindow();
  struct Case {
    OVBannerPosition position;
    bool top;
  };
  // BottomTop is expected to act like Bottom, and the log line checked at the end confirms that
  // this path was taken.
  for (const Case& c : std::vector<Case>{{OVBannerPosition::Top, true},
                                         {OVBannerPosition::Bottom, false},
                                         {OVBannerPosition::BottomTop, false}}) {
    for (const auto& profile : {platform::DeviceProfile::phone(), platform::DeviceProfile::pad()}) {
      platform::Device::Sandbox::setProfile(profile);
      window->setFrame(window->frame());
      startSingle();
      // Drops the view left by the previous pass, so the next show creates one in the size and
      // format of the profile just set.
      banner().destroyBanner();
      banner().showBannerAd(kEnter, c.position, false);
      env.runUntilIdle();
      auto view = banner().bannerAdView();
      ASSERT_TRUE(view);
      EXPECT_EQ(banner().isTop(), c.top);
      const auto container = window->rootViewController()->view();
      const auto insets = container->safeAreaInsets();
      const double height = OrvaneMAXBannerManager::bannerHeightForCurrentDevice();
      // At the top the banner starts right below the inset. At the bottom its own height counts
      // too: a container 844 high with an inset of 34 and a 50 high banner gives 844 - 34 - 50 =
      // 760.
      const double y = c.top ? insets.top : container->bounds().height() - insets.bottom - height;
      EXPECT_EQ(view->frame().origin.y, y) << static_cast<int>(c.position);
    }
  }
  EXPECT_TRUE(logged("BottomTop位置暂时使用底部显示"));
}

TEST_F(MaxBannerTest, ANarrowContainerNarrowsTheBanner) {
  // Built by hand because the frame matters: 300 is narrower than the 320 wide phone banner, so
  // the width is cut to 300.
  window = std::make_shared<platform::ui::Window>(Rect{{0, 0}, {300, 600}});
  window->setRootViewController(std::make_shared<platform::ui::ViewController>());
  window->makeKeyAndVisible();
  startSingle().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  EXPECT_EQ(banner().bannerAdView()->frame().width(), 300);
}

TEST_F(MaxBannerTest, ASmallTopViewLeavesTheBannerToTheWindow) {
  openWindow();
  startSingle().loadBanner();
  env.runUntilIdle();
  const auto root = window->rootViewController()->view();
  // At 79 % of the window's height the root view no longer counts as covering it, so the banner
  // goes into the window itself. At full size, as in the pending show test, the root view takes
  // it.
  root->setFrame(Rect{{0, 0}, {window->frame().width(), window->frame().height() * 0.79}});
  banner().showBannerForScene(std::string(kEnter));
  // Checked without draining the queue: a banner that is already loaded is placed within the show
  // call.
  EXPECT_EQ(banner().bannerAdView()->superview(), window);
}

TEST_F(MaxBannerTest, OneShowReportPerUnitUntilAHide) {
  openWindow();
  startSingle().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  // The second show finds the same unit on screen, so it must not count as another impression.
  banner().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_success").size(), 1u);
  EXPECT_TRUE(logged("Banner已在展示中，跳过重复成功/完成上报: ban-1"));
  banner().hideBanner();
  EXPECT_FALSE(banner().bannerAdView()->superview());
  EXPECT_FALSE(banner().bannerAdView()->isAutoRefreshing());
  EXPECT_TRUE(banner().isUserClosed());
  // Hiding removes the view and stops its refresh but keeps the loaded ad, so a later show can use
  // it again.
  EXPECT_TRUE(banner().isLoadBanner());
  banner().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  EXPECT_FALSE(banner().isUserClosed());
  // The hide ended the first showing, so the same unit is reported once more.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_success").size(), 2u);
  EXPECT_EQ(delegate->named("didShowAd").size(), 2u);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_completed").size(), 2u);
}

TEST_F(MaxBannerTest, TheSceneRulesRefuseAShow) {
  openWindow();
  // Replaces the unconditional strategy from SetUp with a level condition that this test does
  // nothing to meet.
  test::storeStrategies({test::enabledSceneJson(kEnter, {{"cur_level", 5}})});
  OVBannerSceneManager::sharedManager();  // fills the rules
  startSingle().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  EXPECT_TRUE(logged("展示条件不满足，拒绝展示: SCENE_BANNER_LEVEL_ENTER"));
  // The refusal comes before any request, so a scene that may not show costs no load.
  EXPECT_EQ(test::maxLoads(kSingle), 0u);
}

TEST_F(MaxBannerTest, DualModeShowsTheBetterUnit) {
  openWindow();
  struct Case {
    double primary, secondary;
    std::string expected;
  };
  // The scripted revenue decides: 0.02 against 0.01 picks the primary, the reverse picks the
  // secondary, and a tie stays with the primary.
  for (const Case& c : std::vector<Case>{
           {0.02, 0.01, kPrimary}, {0.01, 0.02, kSecondary}, {0.01, 0.01, kPrimary}}) {
    MaxLoadScript primary;
    primary.revenue = c.primary;
    MaxLoadScript secondary;
    secondary.revenue = c.secondary;
    MaxSandbox::setLoadScript(kPrimary, primary);
    MaxSandbox::setLoadScript(kSecondary, secondary);
    // Clears the units loaded in the previous pass, whose revenue would otherwise still be in the
    // comparison.
    startDual().destroyBanner();
    ASSERT_TRUE(banner().isDualAdEnabled());
    // Both units loaded before the show: a show pending for a load takes the first unit loaded.
    banner().loadBanner();
    env.runUntilIdle();
    banner().showBannerForScene(std::string(kEnter));
    env.runUntilIdle();
    EXPECT_EQ(banner().currentAdUnitId(), c.expected);
    ASSERT_TRUE(banner().bannerAdView());
    EXPECT_EQ(banner().bannerAdView()->adUnitIdentifier(), c.expected);
    EXPECT_EQ(banner().bannerAdView()->superview(), window->rootViewController()->view());
  }
}

TEST_F(MaxBannerTest, DualFailureOfThePrimarySwitchesToTheSecondary) {
  MaxSandbox::setLoadScript(kPrimary, MaxLoadScript::failing(204, "No fill"));
  startDual().loadBanner();
  env.runUntilIdle();
  EXPECT_EQ(banner().currentAdUnitId(), kSecondary);
  EXPECT_TRUE(banner().isBannerReadyForScene(kEnter));
  // One unit can still serve, so the failure of the other is not passed on to the delegate.
  EXPECT_TRUE(delegate->named("didFailToLoadAd").empty());
}

TEST_F(MaxBannerTest, SingleFailuresRetryAfterOneTwoAndFourSecondsThenTellTheDelegate) {
  MaxSandbox::setLoadScript(kSingle, MaxLoadScript::failing(204, "No fill"));
  startSingle().loadBanner();
  env.runUntilIdle();
  EXPECT_EQ(test::maxLoads(kSingle), 1u);
  // This test makes four attempts in all, below the six the brake needs, so the back-off is seen
  // on its own.
  EXPECT_FALSE(banner().retryPolicy().isRetryPaused());
  // Delays count from the previous failure: the first load runs at 0 s and the retries at 1, 3 and
  // 7 s.
  for (const auto& [delay, loads] :
       std::vector<std::pair<std::chrono::seconds, size_t>>{{1s, 2u}, {2s, 3u}, {4s, 4u}}) {
    // Stopping 1 ms short proves that the retry does not come early; the last millisecond then has
    // to trigger it.
    env.advance(delay - 1ms);
    EXPECT_EQ(test::maxLoads(kSingle), loads - 1);
    env.advance(1ms);
    EXPECT_EQ(test::maxLoads(kSingle), loads);
    // Told only once the last retry has failed too.
    EXPECT_EQ(delegate->named("didFailToLoadAd").size(), loads == 4u ? 1u : 0u);
  }
  // A full minute without a fifth load shows that the retries have ended and are not merely
  // waiting longer.
  env.advance(1min);
  EXPECT_EQ(test::maxLoads(kSingle), 4u);
  const auto failures = delegate->named("didFailToLoadAd");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].error->domain, "OrvaneSDK");
  EXPECT_EQ(failures[0].error->code, 204);
}

TEST_F(MaxBannerTest, TheFailureRateBrakeWaitsForSixAttempts) {
  MaxSandbox::setLoadScript(kSingle, MaxLoadScript::failing(204));
  startSingle();
  // Each preload fails before the pending retry fires: one attempt and one failure each.
  for (int i = 0; i < 5; ++i) {
    banner().preloadBannerForScene(kEnter);
    env.runUntilIdle();
    EXPECT_FALSE(banner().retryPolicy().isRetryPaused()) << i;
    EXPECT_TRUE(banner().retryPolicy().hasPendingRetry()) << i;
  }
  EXPECT_TRUE(delegate->named("didFailToLoadAd").empty());
  // The sixth attempt fails as well: 6 of 6 is 100.0 %, the brake engages, and the delegate is
  // told at once as no retry will follow.
  banner().preloadBannerForScene(kEnter);
  env.runUntilIdle();
  EXPECT_TRUE(banner().retryPolicy().isRetryPaused());
  EXPECT_TRUE(logged("失败率过高(100.0%)，暂停重试"));
  EXPECT_EQ(delegate->named("didFailToLoadAd").size(), 1u);
  // A success lifts the brake.
  MaxSandbox::setLoadScript(kSingle, MaxLoadScript{});
  // The brake holds back retries only; a direct load still goes out, and its success clears the
  // pause.
  banner().loadBanner();
  env.runUntilIdle();
  EXPECT_FALSE(banner().retryPolicy().isRetryPaused());
}

TEST_F(MaxBannerTest, ClickAndRevenue) {
  openWindow();
  test::FakeSlice<test::BannerFacade> facade;
  MaxLoadScript paid;
  // Chosen to reach the 001 revenue tier but not the 002 tier, so exactly one tier event is
  // expected.
  paid.revenue = 0.015;
  MaxSandbox::setLoadScript(kSingle, paid);
  startSingle().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  ASSERT_TRUE(MAAdViewSandbox::fireClick(kSingle));
  ASSERT_TRUE(MAAdViewSandbox::firePaidRevenue(kSingle));
  env.runUntilIdle();
  EXPECT_EQ(delegate->named("didClickAd").size(), 1u);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_click").size(), 1u);
  bool clickedEvent = false;
  // MAX may have tracked other events as well, so the list is searched for the click instead of
  // being compared whole.
  for (const Json& event : MaxSandbox::trackedEvents()) {
    clickedEvent = clickedEvent || event["name"] == "ad_clicked";
  }
  EXPECT_TRUE(clickedEvent);
  ASSERT_EQ(facade->reports.size(), 1u);
  EXPECT_EQ(facade->reports[0]["name"], "ad_banner_show");
  EXPECT_EQ(facade->reports[0]["parameters"]["ad_scene"], kEnter);
  EXPECT_EQ(facade->reports[0]["parameters"]["ad_unit_id"], kSingle);
  EXPECT_DOUBLE_EQ(
      platform::UserDefaults::standardUserDefaults().doubleForKey("MAX_Banner_RevenueUSD"), 0.015);
  EXPECT_EQ(FirebaseSandbox::eventsNamed("Total_Ads_Revenue_Banner_001").size(), 1u);
  EXPECT_TRUE(FirebaseSandbox::eventsNamed("Total_Ads_Revenue_Banner_002").empty());
}

TEST_F(MaxBannerTest, DestroyDropsEverything) {
  openWindow();
  startSingle().showBannerForScene(std::string(kEnter));
  env.runUntilIdle();
  // Keeps its own reference, so the view can still be checked for detachment after the manager has
  // let go of it.
  auto view = banner().bannerAdView();
  banner().destroyBannerForScene(kEnter);
  EXPECT_FALSE(banner().bannerAdView());
  EXPECT_FALSE(view->superview());
  EXPECT_FALSE(banner().isLoadBanner());
  EXPECT_FALSE(banner().isBannerShowing());
  EXPECT_FALSE(banner().isBannerReadyForScene(kEnter));
}

TEST_F(MaxBannerTest, TheRouterAndTheStartUpReachItByName) {
  openWindow();
  // The classes must be registered before the registry can find the manager by name.
  test::registerAdClasses();
  test::FakeSlice<test::BannerFacade> facade;
  // Tells the scene router which platform is active, so it forwards the show to this manager.
  facade->sdkType = "MAX";
  startSingle();
  // Names and selectors are plain strings here, so the compiler would not notice a renamed method;
  // this check does.
  EXPECT_TRUE(
      platform::ClassRegistry::shared().responds("OrvaneMAXBannerManager", "-setBannerDelegate"));
  platform::ClassRegistry::shared().call("OrvaneMAXBannerManager", "-setBannerDelegate", {});
  EXPECT_TRUE(logged("开始设置横幅广告代理"));
  EXPECT_TRUE(OVBannerSceneManager::sharedManager().showBannerForScene(
      kEnter, OVBannerPosition::Top, false));
  env.runUntilIdle();
  EXPECT_TRUE(banner().isBannerShowing());
  // Confirms that the position argument also arrives through the router, since the manager starts
  // out at the bottom.
  EXPECT_TRUE(banner().isTop());
  EXPECT_TRUE(OVBannerSceneManager::sharedManager().isBannerReadyForScene(kEnter));
}

}  // namespace
}  // namespace orvane
