/*
 * Drives the banner manager against a sandboxed LevelPlay and a test clock, and checks what it
 * leaves behind: the delegate's lines, the analytics events, the recorded loadAd calls and the
 * banner's place in the view tree. A test configures its ad units, takes the shared manager with
 * the recording delegate attached, acts, and lets queued work finish before it compares. What is
 * checked before the queue runs is the synchronous half of an operation. Tests that loop over
 * cases with a fresh manager call restart() at the end of each, because the manager, the
 * clock-based requests and the call record would otherwise reach into the next case.
 */
#include "sdk/ads/ironsource/OVBannerManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Application.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Screen.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/adjust/AdjustConfig.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/levelplay/LPMBannerAdView.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/scenes/OVBannerSceneManager.h"
#include "testing/FakeSlice.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/BannerTestSupport.h"
#include "testing/support/IronSourceAdTestSupport.h"
#include "testing/support/IronSourceBannerTestSupport.h"

namespace orvane {
namespace {

using platform::Size;
using platform::vendors::levelplay::LevelPlayBannerSandbox;
using platform::vendors::levelplay::LPMError;
using std::chrono::seconds;
using Lines = std::vector<std::string>;

constexpr char kEnter[] = "SCENE_BANNER_LEVEL_ENTER";
constexpr char kWin[] = "SCENE_BANNER_LEVEL_WIN";

class OVBannerManagerTest : public test::IronSourceAdTest {
 public:
  using test::IronSourceAdTest::window;

 protected:
  using BannerScript = platform::vendors::levelplay::LevelPlayBannerScript;

  // A scene without an enabled strategy is refused before any banner is looked for, so the scenes
  // most tests use are enabled here. Main menu, shop and settings are left out: a show of one of
  // them is refused unless a test stores a strategy for it.
  void SetUp() override {
    test::IronSourceAdTest::SetUp();
    storeSceneStrategies();
  }
  // A new process run: the strategies come again from the server, LevelPlay's record starts anew.
  void restart() {
    // The delegate is not replaced here, so lines a case has not taken would still be there in the
    // next one; cases empty it with take() first.
    relaunch();
    LevelPlayBannerSandbox::recorder().clear();
    storeSceneStrategies();
  }
  static void storeSceneStrategies() {
    test::storeStrategies({test::enabledSceneJson(kEnter, Json::object()),
                           test::enabledSceneJson(kWin, Json::object()),
                           test::enabledSceneJson("SCENE_BANNER_LEVEL_FAIL", Json::object()),
                           test::enabledSceneJson("SCENE_BANNER_GAME_PAUSE", Json::object()),
                           test::enabledSceneJson("SCENE_BANNER_INIT", Json::object())});
  }
  // Pending work runs first so that lines written by queued callbacks count. The search covers the
  // log so far, so a check that a line is absent has to come before the step that writes it.
  bool logged(const std::string& text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }
  // Another network's entry first: only the IronSource one loads.
  OVBannerManager& single() {
    configure({{"BannerIds",
                Json::array({test::adUnitEntry("max-b", "", "MAX"), test::adUnitEntry("is-b")})}});
    return start();
  }
  // A second id in the entry is what turns on dual mode, with is-p as the primary unit and is-s as
  // the secondary.
  OVBannerManager& dual() {
    configure({{"BannerIds", Json::array({test::adUnitEntry("is-p", "is-s")})}});
    return start();
  }
  OVBannerManager& start() {
    auto& manager = OVBannerManager::shareBannerManager();
    manager.setDelegate(delegate);
    return manager;
  }
  static OVBannerManager& manager() { return OVBannerManager::shareBannerManager(); }
  // The unit ids of the loadAd calls in call order, counted since the recorder was last cleared.
  // Loads that fail or are still pending are included, so the size is the number of attempts.
  static std::vector<std::string> loads() {
    std::vector<std::string> units;
    for (const auto& call : LevelPlayBannerSandbox::recorder().callsNamed("loadAd")) {
      units.push_back(call.arguments["adUnitId"].get<std::string>());
    }
    return units;
  }
  static BannerScript never() {
    BannerScript script;
    // Without a delay the load stays pending until the test ends it with finishPendingLoad, which
    // lets time pass or the application state change between request and answer.
    script.loadDelay.reset();
    return script;
  }
  std::shared_ptr<platform::ui::View> container() {
    return OVBannerManager::bannerContainerViewWithRootViewController(root);
  }
  // The manager keeps only a weak pointer to its delegate, so the fixture has to own it for the
  // whole test.
  std::shared_ptr<test::RecordingBannerDelegate> delegate =
      std::make_shared<test::RecordingBannerDelegate>();
};

TEST_F(OVBannerManagerTest, TheStartSignalLoadsNothing) {
  single().setBannerDelegate();
  env.runUntilIdle();
  EXPECT_TRUE(loads().empty());
  // The log says the manager is ready and will load when a show is requested; the next line names
  // the single-unit mode.
  EXPECT_TRUE(logged("🏷️ [Banner] 已就绪，等待展示请求时加载"));
  EXPECT_TRUE(logged("🏷️ [Banner] 单广告位模式"));
}

TEST_F(OVBannerManagerTest, AShowWithNothingLoadedLoadsTheFirstIronSourceUnitAndShowsOnLoad) {
  single().showBannerForScene(OVBannerSceneType::LevelEnter);
  // The delegate hears of the failure at once, although the request is kept and honoured later. A
  // caller therefore sees showFail, then load, then show for one request.
  EXPECT_EQ(delegate->take(), (Lines{"showFail banner_show OVBannerManager -1"}));
  // The event names the reason in words, while the delegate gets the number -1 for the same
  // failure.
  EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_code"), (std::vector<Json>{"no_banner_view"}));
  EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_msg"), (std::vector<Json>{"no bannerviwe"}));
  EXPECT_EQ(eventValues("SDK_ad_fill_request", "w_ad_unit_id"), (std::vector<Json>{"is-b"}));
  EXPECT_TRUE(manager().hasShowAd());
  EXPECT_TRUE(manager().isReloadBanner());
  env.runUntilIdle();
  EXPECT_EQ(loads(), (Lines{"is-b"}));
  EXPECT_EQ(delegate->take(), (Lines{"load banner_show is-b", "show banner_show is-b"}));
  EXPECT_EQ(manager().bannerView()->superview(), container());
  EXPECT_FALSE(manager().hasShowAd());
  EXPECT_EQ(eventValues("SDK_ad_fill_success", "w_ad_unit_id"), (std::vector<Json>{"is-b"}));
  // The load finishes while the queue is drained, with no step of the clock, so the measured time
  // is 0 ms.
  EXPECT_EQ(eventValues("SDK_ad_fill_success", "w_fill_time"), (std::vector<Json>{0}));
  EXPECT_TRUE(delegate->withSender);
}

TEST_F(OVBannerManagerTest, WithoutAnIronSourceUnitNothingLoads) {
  configure({{"BannerIds", Json::array({test::adUnitEntry("max-b", "", "MAX")})}});
  start().showBannerForScene(OVBannerSceneType::LevelEnter);
  env.runUntilIdle();
  EXPECT_TRUE(loads().empty());
  EXPECT_TRUE(events("SDK_ad_fill_request").empty());
  // The log says that no IronSource banner unit is configured and the load is skipped. The refusal
  // comes before the fill request is reported, so no event counts a request that was never made.
  EXPECT_TRUE(logged("未配置IronSource横幅广告位，跳过加载"));
}

TEST_F(OVBannerManagerTest, ADirectShowPlacesALoadedBannerAndRecordsTheShow) {
  single().preloadBannerForScene(OVBannerSceneType::LevelEnter);
  env.runUntilIdle();
  // A preload reports under the scene's own name, while the show below reports as banner_show.
  // Listeners that match a load with its show by scene have to allow for this.
  EXPECT_EQ(delegate->take(), (Lines{"load SCENE_BANNER_LEVEL_ENTER is-b"}));
  EXPECT_EQ(manager().bannerView()->superview(), nullptr);  // a preload shows nothing
  EXPECT_TRUE(manager().isBannerReadyForScene(OVBannerSceneType::LevelEnter));
  manager().showBannerForScene(OVBannerSceneType::LevelEnter);
  EXPECT_EQ(delegate->take(), (Lines{"show banner_show is-b"}));
  EXPECT_EQ(manager().bannerView()->superview(), container());
  EXPECT_EQ(eventValues("SDK_ad_show_request", "w_ad_scene"), (std::vector<Json>{"banner_show"}));
  // A second show only re-places it.
  manager().showBannerAd(OVBannerSceneType::LevelEnter, OVBannerPosition::Top, false);
  // The banner already sits in the container, so only its position changes: no new show line
  // reaches the delegate and the request count stays at 1, while the top edge moves to the safe
  // area's top.
  env.runUntilIdle();
  EXPECT_TRUE(delegate->take().empty());
  EXPECT_EQ(events("SDK_ad_show_request").size(), 1u);
  EXPECT_EQ(manager().bannerView()->frame().origin.y, container()->safeAreaInsets().top);
  EXPECT_TRUE(logged("📍 校正为顶部位置"));
  EXPECT_FALSE(logged("检测到短屏设备"));
  // The short-screen check needs both a short device and the caller's flag. The same phone is
  // tried with the flag off and then on, in this order because the log line, once written, stays.
  platform::Device::Sandbox::setProfile(platform::DeviceProfile::shortPhone());
  manager().showBannerAd(OVBannerSceneType::LevelEnter, OVBannerPosition::BottomTop, false);
  EXPECT_FALSE(logged("检测到短屏设备"));
  manager().showBannerAd(OVBannerSceneType::LevelEnter, OVBannerPosition::BottomTop, true);
  EXPECT_TRUE(logged("检测到短屏设备 (高度: 568)"));
  // BottomTop keeps the banner at the bottom even when a short screen is detected.
  EXPECT_FALSE(manager().isTop());
}

// Here a banner is loaded and the show itself is refused. The request stays set, so that the next
// successful load can honour it, and the banner stays out of the view tree.
TEST_F(OVBannerManagerTest, DirectShowRefusalsKeepTheRequestForTheNextLoad) {
  struct Case {
    const char* name;
    std::function<void(OVBannerManagerTest&)> arrange;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"inactive",
       [](OVBannerManagerTest&) {
         platform::Application::Sandbox::setApplicationState(
             platform::ApplicationState::Background);
       },
       "app_inactive"},
      {"no window", [](OVBannerManagerTest& t) { t.window->setRootViewController(nullptr); },
       "view_not_in_window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    single().preloadBannerForScene(OVBannerSceneType::LevelEnter);
    env.runUntilIdle();
    // The obstacle is set up after the preload, so the load succeeds and only the show meets it.
    c.arrange(*this);
    manager().showBannerForScene(OVBannerSceneType::LevelEnter);
    EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_code"), (std::vector<Json>{c.code}));
    EXPECT_TRUE(manager().hasShowAd());
    EXPECT_EQ(manager().bannerView()->superview(), nullptr);
    delegate->take();
    // A new run also keeps the first case's background state out of the second, which has to fail
    // for its missing window and not for an inactive application.
    restart();
  }
}

TEST_F(OVBannerManagerTest, TheDeferredShowHonoursOnlyFreshRequestsWhileActiveAndInAWindow) {
  struct Case {
    const char* name;
    int wait;
    bool active;
    bool inWindow;
    const char* failure;  // "" when shown
  };
  // The age limit includes its edge: a load that ends 30 s after the request still shows, one at
  // 31 s does not. The other two cases wait just 1 s, so age cannot be what refuses them.
  const std::vector<Case> cases = {
      {"fresh", 29, true, true, ""},
      {"at the edge", 30, true, true, ""},
      {"expired", 31, true, true, "delay_request_expired"},
      {"inactive", 1, false, true, "delay_app_inactive"},
      {"not in a window", 1, true, false, "delay_view_not_in_window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelPlayBannerSandbox::setDefaultScript(never());
    // The request is made while the application is active and the root view is in place, so the
    // direct show fails only for lack of a banner. The state changes after it and is judged when
    // the load ends.
    single().showBannerForScene(OVBannerSceneType::LevelEnter);
    env.advance(seconds(c.wait));
    if (!c.active) {
      platform::Application::Sandbox::setApplicationState(platform::ApplicationState::Inactive);
    }
    if (!c.inWindow) window->setRootViewController(nullptr);
    delegate->take();
    ASSERT_TRUE(LevelPlayBannerSandbox::finishPendingLoad("is-b"));
    env.runUntilIdle();
    const bool shown = std::string(c.failure).empty();
    // A refused deferred show is silent towards the delegate: it gets the load line and no second
    // showFail. The reason is found only in the events.
    const Lines expected = shown ? Lines{"load banner_show is-b", "show banner_show is-b"}
                                 : Lines{"load banner_show is-b"};
    EXPECT_EQ(delegate->take(), expected);
    // Each case starts with the direct show's no_banner_view. A refusal at load time adds its own
    // code with the prefix delay_, so the two stages can be told apart in the events.
    std::vector<Json> fails = {"no_banner_view"};
    if (!shown) fails.push_back(c.failure);
    EXPECT_EQ(eventValues("SDK_ad_show_fail", "w_error_code"), fails);
    // A refusal keeps the request, even an expired one; only a show clears it.
    EXPECT_EQ(manager().hasShowAd(), !shown);
    restart();
  }
}

TEST_F(OVBannerManagerTest, AnInactiveDeferredShowIsCheckedAgainOnTheNextLoad) {
  LevelPlayBannerSandbox::setDefaultScript(never());
  single().showBannerForScene(OVBannerSceneType::LevelEnter);
  platform::Application::Sandbox::setApplicationState(platform::ApplicationState::Background);
  LevelPlayBannerSandbox::finishPendingLoad("is-b");
  env.runUntilIdle();
  // The finished load did not use up the request, because the application was in the background.
  // No time passes in this test, so the request is still fresh when the second load ends.
  EXPECT_TRUE(manager().hasShowAd());
  platform::Application::Sandbox::setApplicationState(platform::ApplicationState::Active);
  manager().loadBanner();
  LevelPlayBannerSandbox::finishPendingLoad("is-b");
  env.runUntilIdle();
  // Only the last line is compared, since the first showFail and the load lines come before it.
  EXPECT_EQ(delegate->lines.back(), "show banner_show is-b");
}

// Strategies are kept by scene name: the level-win, level-fail and pause scenes show when their
// strategy allows, and a switched-off scene is refused to the delegate with its name.
TEST_F(OVBannerManagerTest, TheStrategyIsAskedByTheScenesName) {
  // This replaces the strategies of SetUp. The shop has a strategy that is switched off, while the
  // main menu has none at all; both have to be refused in the same way.
  test::storeStrategies({test::enabledSceneJson(kWin, Json::object()),
                         test::enabledSceneJson("SCENE_BANNER_LEVEL_FAIL", Json::object()),
                         test::enabledSceneJson("SCENE_BANNER_GAME_PAUSE", Json::object()),
                         test::sceneJson("SCENE_BANNER_SHOP", {test::strategyJson("s", 0, 1)})});
  single();
  struct Case {
    OVBannerSceneType scene;
    bool allowed;
    const char* name;
  };
  const std::vector<Case> cases = {{OVBannerSceneType::LevelWin, true, kWin},
                                   {OVBannerSceneType::LevelFail, true, "SCENE_BANNER_LEVEL_FAIL"},
                                   {OVBannerSceneType::GamePause, true, "SCENE_BANNER_GAME_PAUSE"},
                                   {OVBannerSceneType::Shop, false, "SCENE_BANNER_SHOP"},
                                   {OVBannerSceneType::MainMenu, false, "SCENE_BANNER_MAIN_MENU"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager().showBannerForScene(c.scene);
    const Lines lines = delegate->take();
    ASSERT_FALSE(lines.empty());
    // No banner is loaded and the queue is not run between cases, so an allowed scene still fails,
    // but with the manager's own domain and -1. A refusal by the strategy carries OrvaneSDK and
    // 2001 instead, and this difference is what the test reads.
    EXPECT_EQ(lines.front(), c.allowed ? "showFail banner_show OVBannerManager -1"
                                       : "showFail " + std::string(c.name) + " OrvaneSDK 2001");
    // The pending scene is set before the strategy is asked, so a refused scene is recorded as
    // well.
    EXPECT_EQ(manager().pendingBannerScene(), c.name);
  }
}

TEST_F(OVBannerManagerTest, ShowsAreRecordedWhereTheShowTestReadsThem) {
  // With a daily limit of 1, the first show uses up the allowance and the second is refused with
  // 2001. This works only if a show is recorded under the same scene name that the strategy check
  // reads.
  test::storeStrategies({test::enabledSceneJson(kWin, {{"ad_daily_limit", 1}})});
  single().preloadBannerForScene(OVBannerSceneType::LevelWin);
  env.runUntilIdle();
  manager().showBannerForScene(OVBannerSceneType::LevelWin);
  EXPECT_EQ(delegate->take().back(), "show banner_show is-b");
  // Destroying the banner makes the next call a new show; with the banner still in place it would
  // merely be positioned again.
  manager().destroyBannerForScene(OVBannerSceneType::LevelWin);
  delegate->take();
  manager().showBannerForScene(OVBannerSceneType::LevelWin);
  EXPECT_EQ(delegate->take(), (Lines{"showFail SCENE_BANNER_LEVEL_WIN OrvaneSDK 2001"}));
}

TEST_F(OVBannerManagerTest, SceneNames) {
  // The number 2 lies inside the table's range and still gives the init name, just as 0 and 9 do
  // outside it.
  const std::vector<std::pair<int64_t, std::string>> names = {
      {0, "SCENE_BANNER_INIT"},       {1, kEnter},
      {2, "SCENE_BANNER_INIT"},       {3, kWin},
      {4, "SCENE_BANNER_LEVEL_FAIL"}, {5, "SCENE_BANNER_GAME_PAUSE"},
      {6, "SCENE_BANNER_MAIN_MENU"},  {7, "SCENE_BANNER_SHOP"},
      {8, "SCENE_BANNER_SETTINGS"},   {9, "SCENE_BANNER_INIT"}};
  for (const auto& [scene, name] : names) {
    EXPECT_EQ(OVBannerManager::stringFromBannerScene(static_cast<OVBannerSceneType>(scene)), name);
  }
}

TEST_F(OVBannerManagerTest, TheStrategyNumberFormTakesTheInitOrTheLevelEnterScene) {
  single();
  // These are strategy scene numbers, not banner scene numbers: 9 means level enter here, while as
  // a banner scene 9 gives the init name.
  for (const auto& [number, name] :
       std::vector<std::pair<KVAdScene, std::string>>{{32, "SCENE_BANNER_INIT"}, {9, kEnter}}) {
    manager().showBannerWithScene(number);
    EXPECT_EQ(manager().pendingBannerScene(), name) << number;
  }
}

TEST_F(OVBannerManagerTest, PreloadOnlyAndTheDelayedReload) {
  single().preloadBannerOnly();
  // The event carries the preload mark as soon as the call returns, before the load itself has
  // finished.
  EXPECT_EQ(eventValues("SDK_ad_fill_request", "w_preload"), (std::vector<Json>{1}));
  env.runUntilIdle();
  EXPECT_EQ(manager().bannerView()->superview(), nullptr);
  manager().reLoad();
  // The reload waits 5 s: after 4 s there is still one load, and one second later there are two.
  env.advance(seconds(4));
  EXPECT_EQ(loads().size(), 1u);
  env.advance(seconds(1));
  EXPECT_EQ(loads().size(), 2u);
  manager().hideBanner();
  // The hide has marked the banner as closed, so this reload never turns into a load, however long
  // the clock runs.
  manager().reLoad();  // closed: nothing
  env.advance(seconds(600));
  EXPECT_EQ(loads().size(), 2u);
}

// The size is taken from the first usable source: the frame, the intrinsic size, LevelPlay's
// banner size, and last the screen width with a height of 50. A size that breaks a limit falls
// back to the banner size, whereas a width only slightly too large is clamped.
TEST_F(OVBannerManagerTest, SizeRules) {
  struct Case {
    Size frame, intrinsic, container;
    Size bannerSize;
    Size expected;
  };
  const double screenWidth = platform::Screen::mainScreen().bounds().width();
  // In a container 700 high, a banner height of 40 allows up to 120, so 120 stays and 121 becomes
  // 40. In one 100 high, 35 % leaves 35, so 50 becomes 30. In one 400 wide the width limit is 480:
  // 500 falls back to 320, while 450 is cut to 400. With an empty container the size passes
  // unchanged.
  const std::vector<Case> cases = {
      {{320, 50}, {0, 0}, {390, 700}, {320, 50}, {320, 50}},
      {{0, 0}, {300, 60}, {390, 700}, {320, 50}, {300, 60}},     // intrinsic size
      {{0, 0}, {0, 0}, {390, 700}, {320, 50}, {320, 50}},        // the banner size
      {{0, 0}, {0, 0}, {390, 700}, {0, -1}, {screenWidth, 50}},  // screen width, 50
      {{320, 300}, {0, 0}, {390, 700}, {320, 50}, {320, 50}},    // too high
      {{320, 300}, {0, 0}, {390, 700}, {320, 0}, {320, 50}},     // too high, default 50
      {{320, 120}, {0, 0}, {390, 700}, {320, 40}, {320, 120}},   // max(100, 120) allows 120
      {{320, 121}, {0, 0}, {390, 700}, {320, 40}, {320, 40}},    // above 120
      {{320, 50}, {0, 0}, {390, 100}, {320, 30}, {320, 30}},     // above 35 % of 100
      {{500, 50}, {0, 0}, {400, 700}, {320, 50}, {320, 50}},     // above 1.2 × width
      {{450, 50}, {0, 0}, {400, 700}, {320, 50}, {400, 50}},     // clamped to the width
      {{320, 50}, {0, 0}, {0, 0}, {320, 50}, {320, 50}},         // no container size
  };
  for (const Case& c : cases) {
    // The rule function is static and reads LevelPlay's banner size itself, so each case has to
    // set that size before the call.
    LevelPlayBannerSandbox::setBannerSize({c.bannerSize.width, c.bannerSize.height});
    EXPECT_EQ(OVBannerManager::validatedBannerSize(c.frame, c.intrinsic, c.container), c.expected)
        << c.frame.width << "x" << c.frame.height << " in " << c.container.width << "x"
        << c.container.height;
  }
}

TEST_F(OVBannerManagerTest, PlacementWithinTheSafeArea) {
  single().preloadBannerForScene(OVBannerSceneType::LevelEnter);
  env.runUntilIdle();
  auto view = manager().bannerView();
  const auto box = container();
  const auto insets = box->safeAreaInsets();
  struct Case {
    OVBannerPosition position;
    double expectedTop;
  };
  const double height = box->bounds().height();
  // At the bottom the top edge is the height less the bottom inset and the banner's 50 points: a
  // height of 700 with an inset of 34 would give 616. BottomTop lands on the same spot as Bottom.
  const std::vector<Case> cases = {{OVBannerPosition::Top, insets.top},
                                   {OVBannerPosition::Bottom, height - insets.bottom - 50},
                                   {OVBannerPosition::BottomTop, height - insets.bottom - 50}};
  for (const Case& c : cases) {
    manager().setBannerDirectionWithTop(c.position == OVBannerPosition::Top);
    manager().applyPositionForBannerView(view, box, "设置");
    EXPECT_EQ(view->frame().origin.y, c.expectedTop);
    EXPECT_EQ(view->center().x, box->bounds().midX());
  }
  // A container too short for the banner and both insets: at the top.
  auto shortBox =
      std::make_shared<platform::ui::View>(platform::Rect{{0, 0}, {390, insets.top + 40}});
  window->addSubview(shortBox);
  // The bottom is asked for, yet the box is only 40 higher than its top inset and the banner needs
  // 50. The bottom rule would put it at least 10 above the safe area, so the top inset wins.
  manager().setBannerDirectionWithTop(false);
  manager().applyPositionForBannerView(view, shortBox, "设置");
  EXPECT_EQ(view->frame().origin.y, shortBox->safeAreaInsets().top);
}

TEST_F(OVBannerManagerTest, TheContainerIsTheWindowUnderAShortRootView) {
  // The full-size root view is its own container. At half the window's height it is below the 0.8
  // limit and the window takes over, as it does for a view with no height.
  EXPECT_EQ(container(), root->view());
  root->view()->setFrame({{0, 0}, {390, window->frame().height() * 0.5}});
  EXPECT_EQ(container(), window);
  root->view()->setFrame({{0, 0}, {390, 0}});
  EXPECT_EQ(container(), window);
}

TEST_F(OVBannerManagerTest, DualModeShowsTheBetterLoadedUnit) {
  struct Case {
    double primary, secondary;
    bool primaryFails;
    std::string shown;
  };
  // A tie goes to the primary unit; otherwise the higher revenue wins. In the last case the
  // primary would be worth 0.5 against 0.1, but it fails to load, and a unit that is not loaded
  // cannot be chosen.
  const std::vector<Case> cases = {{0.5, 0.5, false, "is-p"},
                                   {0.4, 0.6, false, "is-s"},
                                   {0.7, 0.6, false, "is-p"},
                                   {0.5, 0.1, true, "is-s"}};
  for (const Case& c : cases) {
    BannerScript primary;
    primary.revenue = c.primary;
    if (c.primaryFails) primary.loadError = LPMError(509, "No fill");
    BannerScript secondary;
    secondary.revenue = c.secondary;
    // The scripts are set per unit before the show, because the show is what starts both loads.
    LevelPlayBannerSandbox::setScript("is-p", primary);
    LevelPlayBannerSandbox::setScript("is-s", secondary);
    auto& banner = dual();
    ASSERT_TRUE(banner.isDualAdEnabled());
    banner.showBannerForScene(OVBannerSceneType::LevelEnter);
    env.runUntilIdle();
    EXPECT_EQ(banner.selectOptimalAdUnitId(), c.shown) << c.primary << "/" << c.secondary;
    EXPECT_EQ(banner.currentAdUnitId(), c.shown);
    ASSERT_TRUE(banner.bannerView());
    EXPECT_EQ(banner.bannerView()->adUnitId(), c.shown);
    EXPECT_NE(banner.bannerView()->superview(), nullptr);
    // Both units are requested, the primary one first.
    EXPECT_EQ(eventValues("SDK_ad_fill_request", "w_ad_source").front(), "primary");
    restart();
  }
}

TEST_F(OVBannerManagerTest, FailedLoadsBackOffThenStopUntilASuccess) {
  BannerScript failing;
  failing.loadError = LPMError(509, "No fill");
  LevelPlayBannerSandbox::setDefaultScript(failing);
  single().loadBanner();
  env.runUntilIdle();
  // A load outside any scene reports under the name default.
  EXPECT_EQ(delegate->take(), (Lines{"loadFail default OrvaneSDK 509"}));
  EXPECT_EQ(eventValues("SDK_ad_fill_fail", "w_error_code"), (std::vector<Json>{"509"}));
  EXPECT_EQ(eventValues("SDK_ad_fill_fail", "w_ad_source"), (std::vector<Json>{"single"}));
  // Each delay is checked from both sides: one second early there is no new load, and on the
  // second there is exactly one. The failure of that load is what schedules the next delay, so the
  // steps follow one another.
  for (int delay : {5, 10, 20, 40, 80}) {
    const size_t before = loads().size();
    env.advance(seconds(delay - 1));
    EXPECT_EQ(loads().size(), before) << delay;
    env.advance(seconds(1));
    EXPECT_EQ(loads().size(), before + 1) << delay;
  }
  env.advance(seconds(600));
  // One first load and five retries make 6, and ten more minutes add none. The log says that the
  // retry limit is reached or retries are paused.
  EXPECT_EQ(loads().size(), 6u);
  EXPECT_TRUE(logged("达到最大重试次数或暂停重试，停止重试"));
  // The stop does not block an explicit load, and its success sets the count back to 0, so a later
  // failure would start again from the first delay.
  LevelPlayBannerSandbox::setDefaultScript({});
  manager().loadBanner();
  env.runUntilIdle();
  EXPECT_EQ(manager().retryPolicy().retryCount(), 0);
}

TEST_F(OVBannerManagerTest, HideClosesUntilAnExplicitShow) {
  single().showBannerForScene(OVBannerSceneType::LevelEnter);
  env.runUntilIdle();
  delegate->take();
  // The test keeps its own reference, because the manager lets go of the banner on hide and the
  // destroyed view is still to be examined.
  auto shown = manager().bannerView();
  manager().hideBanner();
  EXPECT_EQ(delegate->take(), (Lines{"remove banner_show is-b"}));
  EXPECT_TRUE(manager().isUserClosed());
  EXPECT_TRUE(shown->isDestroyed());
  EXPECT_EQ(shown->superview(), nullptr);
  EXPECT_FALSE(manager().isBannerReadyForScene(OVBannerSceneType::LevelEnter));
  manager().loadBanner();  // refused while closed
  // The count is read without running the queue: a load that is allowed records its call at once,
  // so a 1 here shows the refusal.
  EXPECT_EQ(loads().size(), 1u);
  // A scene show from the router is explicit too: it brings the banner back.
  ads::registerClasses(platform::ClassRegistry::shared());
  test::FakeSlice<test::BannerFacade> routed;
  routed.install();
  routed->sdkType = "IS";
  OVBannerSceneManager::sharedManager().showBannerForScene(kEnter);
  env.runUntilIdle();
  EXPECT_FALSE(manager().isUserClosed());
  // The hide destroyed the old banner, so coming back costs a second load.
  EXPECT_EQ(loads().size(), 2u);
  EXPECT_EQ(delegate->take().back(), "show banner_show is-b");
}

TEST_F(OVBannerManagerTest, RemoveCallbacksOfHideCloseAndDestroy) {
  struct Case {
    const char* name;
    std::function<void(OVBannerManager&)> act;
    Lines removes;
    bool reloads;
  };
  // Hiding for a scene reports twice, first for the banner on screen and then for the scene asked
  // for. Destroying for a scene reports only the scene's name, and closing reports only the banner
  // on screen.
  const std::vector<Case> cases = {
      {"hide for scene",
       [](OVBannerManager& m) { m.hideBannerForScene(OVBannerSceneType::Shop); },
       {"remove banner_show is-b", "remove SCENE_BANNER_SHOP is-b"},
       false},
      {"destroy for scene",
       [](OVBannerManager& m) { m.destroyBannerForScene(OVBannerSceneType::LevelWin); },
       {"remove SCENE_BANNER_LEVEL_WIN is-b"},
       false},
      {"close", [](OVBannerManager& m) { m.closeBanner(); }, {"remove banner_show is-b"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    single().showBannerForScene(OVBannerSceneType::LevelEnter);
    env.runUntilIdle();
    delegate->take();
    c.act(manager());
    EXPECT_EQ(delegate->take(), c.removes);
    // Closing starts a new load at once, which makes two with the first show's; hiding and
    // destroying leave the count at one.
    EXPECT_EQ(loads().size(), c.reloads ? 2u : 1u);
    EXPECT_FALSE(manager().pendingBannerScene());
    restart();
  }
  single().hideBanner();
  manager().resumeBanner();
  EXPECT_FALSE(manager().isUserClosed());
  // The restart emptied the record, so this one load is the one that resuming starts after it
  // lifts the closed mark.
  EXPECT_EQ(loads().size(), 1u);
}

TEST_F(OVBannerManagerTest, TheDisplayReportsEverywhere) {
  platform::vendors::adjust::Adjust::initSdk(platform::vendors::adjust::AdjustConfig(
      "app-token", platform::vendors::adjust::AdjustEnvironment::Sandbox));
  single().showBannerForScene(OVBannerSceneType::LevelEnter);
  env.runUntilIdle();
  // Nothing stored yet: no Adjust revenue.
  ASSERT_TRUE(LevelPlayBannerSandbox::fireDisplay("is-b"));
  EXPECT_TRUE(platform::vendors::adjust::AdjustSandbox::trackedAdRevenues().empty());
  platform::UserDefaults::standardUserDefaults().setDouble(0.004, "Banner_RevenueUSD");
  ASSERT_TRUE(LevelPlayBannerSandbox::fireDisplay("is-b"));
  env.runUntilIdle();
  const auto revenues = platform::vendors::adjust::AdjustSandbox::trackedAdRevenues();
  ASSERT_EQ(revenues.size(), 1u);
  EXPECT_EQ(revenues[0].source, "ironsource_sdk");
  // The stored revenue is read and not used up, so a further display would find it again.
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().doubleForKey("Banner_RevenueUSD"),
            0.004);
  const Json success = events("SDK_ad_show_success").front();
  EXPECT_EQ(success["w_ad_scene"], "banner_show");
  EXPECT_EQ(success["w_ad_unit_id"], "is-b");
  EXPECT_EQ(success["w_network"], "ironsource");
  // The event carries the revenue from the ad's own info, 0.002, and not the stored 0.004.
  // AD_Banner_show below holds the same revenue times 1000, which gives 2.0.
  EXPECT_EQ(success["w_ad_revenue"], 0.002);
  EXPECT_EQ(success["w_auctionId"], "banner-auction");
  EXPECT_FALSE(events("SDK_ad_show_completed").front().contains("w_auctionId"));
  EXPECT_EQ(eventValues("AD_Banner_show", "w_revenue").front(), 2.0);
  // Two displays were fired, and each one makes a report to the facade.
  ASSERT_EQ(facade->reports.size(), 2u);
  EXPECT_EQ(facade->reports[0]["name"], "ad_banner_show");
  EXPECT_EQ(facade->reports[0]["parameters"]["ad_unit_id"], "is-b");
  EXPECT_EQ(facade->reports[0]["parameters"]["auction_id"], "banner-auction");
  // Three show lines come from one placement and two display callbacks, so a listener that counts
  // shows has to expect more than one for each banner.
  EXPECT_EQ(delegate->take(),
            (Lines{"showFail banner_show OVBannerManager -1", "load banner_show is-b",
                   "show banner_show is-b", "show banner_show is-b", "show banner_show is-b"}));
  ASSERT_TRUE(LevelPlayBannerSandbox::fireClick("is-b"));
  EXPECT_EQ(delegate->take(), (Lines{"click banner_show is-b"}));
  EXPECT_EQ(eventValues("SDK_ad_show_click", "w_ad_unit_id"), (std::vector<Json>{"is-b"}));
}

TEST_F(OVBannerManagerTest, ThePlainShowAsksTheRouterFirst) {
  // The plain show uses the level-enter scene, whose strategy is switched off here. The refusal
  // comes before the manager's own show begins, so it is only logged: unlike a refused scene show,
  // it sends the delegate nothing.
  test::storeStrategies({test::sceneJson(kEnter, {test::strategyJson("s", 0, 1)})});
  single().showBanner();
  EXPECT_TRUE(delegate->take().empty());
  EXPECT_TRUE(loads().empty());
  EXPECT_TRUE(logged("展示条件不满足，拒绝展示: SCENE_BANNER_LEVEL_ENTER"));
}

TEST_F(OVBannerManagerTest, EveryOperationCalledByNameIsAnswered) {
  ads::registerClasses(platform::ClassRegistry::shared());
  auto& registry = platform::ClassRegistry::shared();
  for (const char* selector :
       {"+shareBannerManager", "-setBannerDelegate", "-showBanner", "-hideBanner", "-isLoadBanner",
        "-setDelegate:", "-showBannerAd:position:enableShortScreenDetection:",
        "-hideBannerForScene:", "-isBannerReadyForScene:", "-preloadBannerForScene:",
        "-destroyBannerForScene:"}) {
    EXPECT_TRUE(registry.responds("OVBannerManager", selector)) << selector;
  }
  configure({{"BannerIds", Json::array({test::adUnitEntry("is-b")})}});
  // The delegate is set through the interface the registry hands out, so the pointer is checked
  // before it is used. The calls after it use plain selectors and reach the same shared manager.
  ASSERT_TRUE(registry.instance<OVAdDelegateReceiverByName>("OVBannerManager"));
  registry.instance<OVAdDelegateReceiverByName>("OVBannerManager")->setDelegate(delegate);
  EXPECT_EQ(registry.call("OVBannerManager", "+shareBannerManager"), Json(true));
  registry.call("OVBannerManager", "-showBanner");
  env.runUntilIdle();
  EXPECT_EQ(registry.call("OVBannerManager", "-isLoadBanner"), Json(true));
  EXPECT_EQ(delegate->take().back(), "show banner_show is-b");
  // The router reaches it by name with the scene's number.
  test::FakeSlice<test::BannerFacade> routed;
  routed.install();
  routed->sdkType = "IS";
  EXPECT_TRUE(OVBannerSceneManager::sharedManager().preloadBannerForScene(kWin));
  // The router was given a name and passes on a number, and the manager turns the number back into
  // a name. Equal names at both ends show that the two tables agree for this scene.
  EXPECT_EQ(manager().currentAdScene(), kWin);
  registry.call("OVBannerManager", "-hideBanner");
  EXPECT_TRUE(manager().isUserClosed());
}

}  // namespace
}  // namespace orvane
