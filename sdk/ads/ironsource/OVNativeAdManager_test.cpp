/*
 * Runs the native ad manager against a scripted LevelPlay sandbox, from the load request through
 * rendering, impression and click to destruction. A test sets a load script if it needs one, calls
 * loadNativeAd and then runs the queue so that the answer arrives. The results are checked in the
 * analytics events, the recorded delegate calls, the facade's reports and the view tree. The
 * fixture's container is shared by the rendering tests, and its size is the basis of the frame
 * numbers.
 */
#include "sdk/ads/ironsource/OVNativeAdManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/Window.h"
#include "platform/vendors/levelplay/LPMNativeAd.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/ads/ironsource/NativeAdView.h"
#include "testing/FakeSlice.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/MaxTestSupport.h"
#include "testing/support/NativeAdTestSupport.h"

namespace orvane {
namespace {

using platform::Rect;
using platform::ui::View;
using platform::vendors::levelplay::LevelPlayNativeLoadScript;
using platform::vendors::levelplay::LevelPlayNativeSandbox;
using platform::vendors::levelplay::LPMError;

using platform::vendors::thinkingdata::ThinkingDataSandbox;
using test::thinkingEvents;

// Written out here and not taken from the manager, so changing the manager's constant makes these
// tests fail.
constexpr const char* kDefaultScene = "DEFAULT_NATIVE_SCENE";

class IronSourceNativeTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    // The manager asks the application's windows for the top view controller, so a visible key
    // window with a root is needed before a load.
    window = std::make_shared<platform::ui::Window>();
    root = std::make_shared<platform::ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  // Sets the recorder on every access. The manager holds it only weakly, so the fixture's own
  // pointer is what keeps it alive during the test.
  OVNativeAdManager& manager() {
    auto& m = OVNativeAdManager::sharedInstance();
    m.setDelegate(delegate);
    return m;
  }
  // Counts load calls that reached LevelPlay, whether they filled or failed.
  static size_t loads() {
    return LevelPlayNativeSandbox::recorder().callsNamed("loadNativeAd").size();
  }
  // Null unless the container has exactly one subview and it is a NativeAdView. A non-null result
  // therefore also shows that no second view is left over.
  std::shared_ptr<NativeAdView> shownView() const {
    if (container->subviews().size() != 1) return nullptr;
    return std::dynamic_pointer_cast<NativeAdView>(container->subviews()[0]);
  }

  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<platform::ui::ViewController> root;
  std::shared_ptr<test::NativeDelegateRecorder> delegate =
      std::make_shared<test::NativeDelegateRecorder>();
  std::shared_ptr<View> container = std::make_shared<View>(Rect{{0, 0}, {320, 300}});
  test::FakeSlice<test::RecordingFacadeSlice> facade;
};

TEST_F(IronSourceNativeTest, LoadBuildsTheFixedPlacementAndReportsTheFill) {
  auto& m = manager();
  m.loadNativeAd();
  // Checked before the queue runs: the request event goes out within loadNativeAd, while the fill
  // event needs LevelPlay's queued answer.
  EXPECT_EQ(thinkingEvents("SDK_ad_fill_request"),
            (std::vector<Json>{{{"w_ad_scene", kDefaultScene},
                                {"w_ad_type", "native"},
                                {"w_ad_unit_id", "native_ironsource_default"}}}));
  auto ad = LevelPlayNativeSandbox::latestAd();
  ASSERT_NE(ad, nullptr);
  EXPECT_EQ(ad->placementName(), kDefaultScene);
  EXPECT_EQ(ad->viewController(), root);
  env.runUntilIdle();
  EXPECT_EQ(thinkingEvents("SDK_ad_fill_success"),
            (std::vector<Json>{{{"w_ad_scene", kDefaultScene},
                                {"w_ad_type", "native"},
                                {"w_ad_unit_id", "native-instance-1"},
                                {"w_network", "ironSource"},
                                {"w_ad_revenue", 0.01}}}));
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"load DEFAULT_NATIVE_SCENE native-instance-1"}));
  // The manager passes null as the sender in each of its callbacks, and this flag would show
  // anything else.
  EXPECT_FALSE(delegate->anySender);
}

// The same missing instance id turns into two different values: the label in the analytics event
// and "unknown" for the delegate.
TEST_F(IronSourceNativeTest, AdInfoWithoutFieldsFallsBackToTheLabelUnknownAndZero) {
  LevelPlayNativeLoadScript script;
  script.info = {};
  LevelPlayNativeSandbox::setLoadScript(script);
  auto& m = manager();
  m.setCurrentScene("SCENE_N");
  m.loadNativeAd();
  env.runUntilIdle();
  const Json fill = thinkingEvents("SDK_ad_fill_success").at(0);
  EXPECT_EQ(fill["w_ad_unit_id"], "native_ironsource_default");
  EXPECT_EQ(fill["w_network"], "");
  EXPECT_EQ(fill["w_ad_revenue"], 0);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"load SCENE_N unknown"}));
}

TEST_F(IronSourceNativeTest, FailureReportsTheErrorAndIsNotRetried) {
  LevelPlayNativeLoadScript script;
  script.error = LPMError(509, "No fill");
  LevelPlayNativeSandbox::setLoadScript(script);
  manager().loadNativeAd();
  env.runUntilIdle();
  // A minute without a second load shows that no retry timer was set.
  env.advance(std::chrono::minutes(1));
  EXPECT_EQ(loads(), 1u);
  const Json fail = thinkingEvents("SDK_ad_fill_fail").at(0);
  EXPECT_EQ(fail["w_error_code"], 509);
  EXPECT_EQ(fail["w_error_msg"], "No fill");
  EXPECT_EQ(fail["w_ad_unit_id"], "native_ironsource_default");
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"fail DEFAULT_NATIVE_SCENE 509"}));
}

TEST_F(IronSourceNativeTest, FailureMessageIsTheErrorsOwnTextElseTheFixedMessage) {
  // The first error carries no text at all and gets the fixed message. The second has its text in
  // the user info, which is the step before that.
  const std::vector<std::pair<Error, std::string>> cases = {
      {Error("LevelPlay", 1), "原生广告加载失败"},
      {Error::withDescription("LevelPlay", 2, "From the info"), "From the info"},
  };
  for (const auto& [error, expected] : cases) {
    SCOPED_TRACE(expected);
    // Drops the previous case's event, so that at(0) below belongs to this case.
    ThinkingDataSandbox::reset();
    LevelPlayNativeLoadScript script;
    script.error = error;
    LevelPlayNativeSandbox::setLoadScript(script);
    manager().loadNativeAd();
    env.runUntilIdle();
    EXPECT_EQ(thinkingEvents("SDK_ad_fill_fail").at(0)["w_error_msg"], expected);
  }
}

TEST_F(IronSourceNativeTest, RenderBeforeTheLoadShowsTheAdWhenItArrives) {
  LevelPlayNativeLoadScript script;
  // Without a delay the load stays pending until finishPendingLoad is called, which leaves time to
  // render first.
  script.delay = std::nullopt;
  LevelPlayNativeSandbox::setLoadScript(script);
  auto& m = manager();
  m.loadNativeAd();
  m.renderAdToContainer(container);
  EXPECT_EQ(thinkingEvents("SDK_ad_show_request"),
            (std::vector<Json>{{{"w_ad_scene", kDefaultScene}, {"w_ad_type", "native"}}}));
  // The ad object exists already, so its (still empty) view is placed at once.
  ASSERT_NE(shownView(), nullptr);
  EXPECT_FALSE(shownView()->adTitleView()->text().has_value());
  // Finishing the load calls didLoad, which renders into the waiting container again. That
  // shownView is still non-null proves that the empty view was replaced and not joined by a second
  // one.
  ASSERT_TRUE(LevelPlayNativeSandbox::latestAd()->finishPendingLoad());
  ASSERT_NE(shownView(), nullptr);
  EXPECT_EQ(shownView()->adTitleView()->text(), "Title");
}

// A show request is reported even though there is no ad to show yet. The call with null returns
// before reporting, so the count stays at 1.
TEST_F(IronSourceNativeTest, RenderWithoutAnAdWaitsForTheNextLoad) {
  auto& m = manager();
  m.renderAdToContainer(container);
  EXPECT_TRUE(container->subviews().empty());
  m.renderAdToContainer(nullptr);  // ignored: the container stays
  EXPECT_EQ(m.containerView(), container);
  EXPECT_EQ(thinkingEvents("SDK_ad_show_request").size(), 1u);
}

TEST_F(IronSourceNativeTest, RenderAfterTheLoadFillsTheViewAndRegistersIt) {
  LevelPlayNativeLoadScript script;
  // In order: title, advertiser, body text, call to action and icon address, with no icon here.
  script.assets = {"Big Game", "Studio", "Play now", "Get", std::nullopt};
  LevelPlayNativeSandbox::setLoadScript(script);
  auto& m = manager();
  m.loadNativeAd();
  env.runUntilIdle();
  // Put there before rendering to see that the container is emptied first.
  auto stale = std::make_shared<View>();
  container->addSubview(stale);
  m.renderAdToContainer(container);
  auto view = shownView();
  ASSERT_NE(view, nullptr);  // the stale subview is gone
  EXPECT_EQ(view->adTitleView()->text(), "Big Game");
  EXPECT_EQ(view->adAdvertiserView()->text(), "Studio");
  EXPECT_EQ(view->adBodyView()->text(), "Play now");
  EXPECT_EQ(view->adCallToActionView()->titleForState(platform::ui::controlState::kNormal), "Get");
  EXPECT_FALSE(view->adCallToActionView()->isUserInteractionEnabled());
  EXPECT_EQ(view->nativeAdView()->registeredAd(), m.nativeAd());
  EXPECT_EQ(view->adTitleView()->font(), platform::ui::Font::boldSystemFontOfSize(16));
  EXPECT_EQ(view->adAdvertiserView()->font(), platform::ui::Font::systemFontOfSize(12));
  EXPECT_EQ(view->adBodyView()->numberOfLines(), 2);
  // The six assets sit inside LevelPlay's own ad view and not directly in the outer view.
  for (const auto& asset : std::vector<std::shared_ptr<View>>{
           view->adAppIcon(), view->adTitleView(), view->adAdvertiserView(), view->adBodyView(),
           view->adMediaView(), view->adCallToActionView()}) {
    EXPECT_EQ(asset->superview(), view->nativeAdView());
  }
}

// The numbers follow from the 320 by 300 container with gaps of 8. The icon ends at 8 + 40 = 48,
// so the title starts at x = 56 and the media at y = 56. The media is 320 - 16 = 304 wide and ends
// at 56 + 80 = 136, so the body starts at 144.
TEST_F(IronSourceNativeTest, ViewFramesFollowTheFixedSpacings) {
  auto& m = manager();
  m.loadNativeAd();
  env.runUntilIdle();
  m.renderAdToContainer(container);
  // The container is laid out first to give the ad view its frame, and the view then places its
  // assets within it.
  container->layoutIfNeeded();
  auto view = shownView();
  ASSERT_NE(view, nullptr);
  view->layoutIfNeeded();
  EXPECT_EQ(view->frame(), (Rect{{0, 0}, {320, 300}}));
  EXPECT_EQ(view->nativeAdView()->frame(), (Rect{{0, 0}, {320, 300}}));
  EXPECT_EQ(view->adAppIcon()->frame(), (Rect{{8, 8}, {40, 40}}));
  const Rect title = view->adTitleView()->frame();
  EXPECT_EQ(title.origin, (platform::Point{56, 8}));
  EXPECT_EQ(title.width(), 320 - 56 - 8);
  EXPECT_GT(title.height(), 0);
  const Rect advertiser = view->adAdvertiserView()->frame();
  // The text heights are not fixed numbers, so this position is worked out from the title's
  // measured bottom edge.
  EXPECT_EQ(advertiser.origin, (platform::Point{56, title.maxY() + 4}));
  EXPECT_EQ(view->adMediaView()->frame(), (Rect{{8, 56}, {304, 80}}));
  const Rect body = view->adBodyView()->frame();
  EXPECT_EQ(body.origin, (platform::Point{8, 144}));
  EXPECT_EQ(body.width(), 304);
  const Rect action = view->adCallToActionView()->frame();
  EXPECT_EQ(action.minY(), body.maxY() + 8);
  EXPECT_EQ(action.maxY(), 300 - 8);
  EXPECT_DOUBLE_EQ(action.midX(), 160);
}

// One impression leads to four results: the show event, the native show event, the facade's report
// and the delegate call.
TEST_F(IronSourceNativeTest, ImpressionReportsTheShowEverywhere) {
  auto& m = manager();
  m.setCurrentScene("SCENE_I");
  m.loadNativeAd();
  env.runUntilIdle();
  ASSERT_TRUE(LevelPlayNativeSandbox::latestAd()->fireImpression());
  EXPECT_EQ(thinkingEvents("SDK_ad_show_success"),
            (std::vector<Json>{{{"w_ad_scene", "SCENE_I"},
                                {"w_ad_type", "native"},
                                {"w_ad_unit_id", "native-instance-1"},
                                {"w_network", "ironSource"},
                                {"w_ad_revenue", 0.01},
                                {"w_auctionId", "default"}}}));
  const Json show = thinkingEvents("AD_Native_show").at(0);
  EXPECT_EQ(show["w_scene"], "SCENE_I");
  // This event carries the revenue a thousand times larger: 0.01 becomes 10.
  EXPECT_DOUBLE_EQ(show["w_revenue"].get<double>(), 10.0);
  EXPECT_EQ(facade->reports, (std::vector<Json>{{{"name", "ad_native_show"},
                                                 {"parameters",
                                                  {{"ad_scene", "SCENE_I"},
                                                   {"ad_unit_id", "native-instance-1"},
                                                   {"ad_network", "ironSource"},
                                                   {"ad_revenue", 0.01},
                                                   {"auction_id", "auction-1"}}}}}));
  // The delegate's list begins with the load, so the show is its last entry.
  EXPECT_EQ(delegate->calls.back(), "show SCENE_I native-instance-1");
}

TEST_F(IronSourceNativeTest, ImpressionReportLeavesOutEmptyFieldsAndMakesAnAuctionId) {
  LevelPlayNativeLoadScript script;
  script.info = {};
  // Set to 0 on purpose: a revenue that is present but not positive must be left out just like a
  // missing one.
  script.info.revenue = 0;
  LevelPlayNativeSandbox::setLoadScript(script);
  manager().loadNativeAd();
  env.runUntilIdle();
  LevelPlayNativeSandbox::latestAd()->fireImpression();
  const Json parameters = facade->reports.at(0)["parameters"];
  EXPECT_EQ(parameters["ad_scene"], kDefaultScene);
  EXPECT_FALSE(parameters.contains("ad_unit_id"));
  EXPECT_FALSE(parameters.contains("ad_network"));
  EXPECT_FALSE(parameters.contains("ad_revenue"));
  // The id is generated, so only its being there can be checked.
  EXPECT_FALSE(parameters["auction_id"].get<std::string>().empty());
}

TEST_F(IronSourceNativeTest, ClickReportsAndTellsTheDelegate) {
  manager().loadNativeAd();
  env.runUntilIdle();
  ASSERT_TRUE(LevelPlayNativeSandbox::latestAd()->fireClick());
  EXPECT_EQ(thinkingEvents("SDK_ad_show_click"),
            (std::vector<Json>{{{"w_ad_scene", kDefaultScene},
                                {"w_ad_type", "native"},
                                {"w_ad_unit_id", "native-instance-1"},
                                {"w_network", "ironSource"},
                                {"w_ad_revenue", 0.01}}}));
  EXPECT_EQ(delegate->calls.back(), "click DEFAULT_NATIVE_SCENE native-instance-1");
}

TEST_F(IronSourceNativeTest, NewLoadWhileShownDestroysTheAdAndRemovesTheContainer) {
  auto& m = manager();
  // Gives the container a parent, without which its removal could not be seen.
  auto screen = std::make_shared<View>(Rect{{0, 0}, {400, 800}});
  screen->addSubview(container);
  m.loadNativeAd();
  env.runUntilIdle();
  m.renderAdToContainer(container);
  // Holding the first ad keeps it alive after the manager drops it. Its destroyed flag can then be
  // read, and the second ad cannot reuse its address.
  auto first = m.nativeAd();
  m.loadNativeAd();
  EXPECT_TRUE(first->isDestroyed());
  EXPECT_EQ(container->superview(), nullptr);
  EXPECT_EQ(m.containerView(), nullptr);
  EXPECT_NE(m.nativeAd(), first);
  EXPECT_EQ(loads(), 2u);
}

TEST_F(IronSourceNativeTest, DestroyDropsTheAdAndTheContainer) {
  auto& m = manager();
  auto screen = std::make_shared<View>(Rect{{0, 0}, {400, 800}});
  screen->addSubview(container);
  m.loadNativeAd();
  env.runUntilIdle();
  m.renderAdToContainer(container);
  // Keeps the ad alive after the manager lets go, so that its state can still be checked.
  auto ad = m.nativeAd();
  m.destroyNativeAd();
  EXPECT_TRUE(ad->isDestroyed());
  EXPECT_EQ(m.nativeAd(), nullptr);
  EXPECT_EQ(container->superview(), nullptr);
  // loadNativeAd also begins by destroying, but at that time there was no ad, so only the explicit
  // call reaches LevelPlay.
  EXPECT_EQ(LevelPlayNativeSandbox::recorder().callsNamed("destroyNativeAd").size(), 1u);
}

// The icon comes over a real local connection, so the test must wait for it instead of only
// emptying the queue once.
TEST_F(IronSourceNativeTest, IconIsFetchedFromItsAddressAndSetOnTheMainQueue) {
  test::HttpTestServer server;
  ASSERT_TRUE(server.start());
  server.on("GET", "/icon.png",
            test::Response::raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nPNG!"));
  LevelPlayNativeLoadScript script;
  script.assets.iconURL = server.baseURL() + "/icon.png";
  LevelPlayNativeSandbox::setLoadScript(script);
  auto& m = manager();
  m.loadNativeAd();
  env.runUntilIdle();
  m.renderAdToContainer(container);
  auto view = shownView();
  ASSERT_NE(view, nullptr);
  // Keeps running the queue until the image is set, and fails if that does not happen in time.
  EXPECT_TRUE(env.runUntil([&] { return view->adAppIcon()->image().has_value(); }));
  EXPECT_EQ(server.requestsTo("/icon.png").size(), 1u);
}

TEST_F(IronSourceNativeTest, IconFetchFailureLeavesTheIconEmpty) {
  test::HttpTestServer server;
  ASSERT_TRUE(server.start());
  server.on("GET", "/icon.png", test::Response::dropped());
  LevelPlayNativeLoadScript script;
  script.assets.iconURL = server.baseURL() + "/icon.png";
  LevelPlayNativeSandbox::setLoadScript(script);
  auto& m = manager();
  m.loadNativeAd();
  env.runUntilIdle();
  m.renderAdToContainer(container);
  auto view = shownView();
  ASSERT_NE(view, nullptr);
  // The request must have reached the server first, otherwise an empty icon would only mean that
  // nothing had been tried yet.
  ASSERT_TRUE(server.waitForRequests(1, std::chrono::seconds(10)));
  // The condition is never true, so this simply runs the queue for 200 ms and gives the failed
  // fetch time to be handled.
  env.runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_FALSE(view->adAppIcon()->image().has_value());
}

TEST_F(IronSourceNativeTest, ByNameTheStartUpWakesTheManager) {
  platform::ui::registerClasses(platform::ClassRegistry::shared());
  ads::registerClasses(platform::ClassRegistry::shared());
  auto& registry = platform::ClassRegistry::shared();
  EXPECT_TRUE(registry.responds("OVNativeAdManager", "+sharedInstance"));
  EXPECT_TRUE(registry.responds("OVNativeAdManager", "-initWithNativead"));
  EXPECT_TRUE(registry.responds("OVNativeAdManager", "-setDelegate:"));
  // Goes through the registry and not through manager(), so no delegate is set and the load works
  // without one.
  registry.call("OVNativeAdManager", "+sharedInstance", {});
  registry.call("OVNativeAdManager", "-initWithNativead", {});
  // The load call reaches LevelPlay within -initWithNativead, so the queue does not have to run
  // first.
  EXPECT_EQ(loads(), 1u);
}

}  // namespace
}  // namespace orvane
