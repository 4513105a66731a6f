/*
 * Drives the manager against a sandboxed MAX and a test clock. Each test installs a unit list
 * through start, may script how MAX answers a load, then runs or advances the environment so that
 * callbacks and reload timers fire. Results are read from three places: the tracked events, the
 * sandbox's record of MAX calls, and the delegate recorder's list of calls. The manager is a
 * shared instance, so tests reach it through start rather than build their own.
 */
#include "sdk/ads/max/OrvaneMAXNativeADManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/RespondsTo.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/vendors/max/MANativeAdLoader.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "testing/TestEnvironment.h"
#include "testing/support/MaxTestSupport.h"
#include "testing/support/NativeAdTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::ui::View;
using platform::vendors::max::MANativeAdView;
using platform::vendors::max::MaxLoadScript;
using platform::vendors::max::MaxNativeSandbox;
using platform::vendors::max::MaxSandbox;
using test::adUnit;

constexpr const char* kUnit = "nat-max";
constexpr const char* kDefaultScene = "DEFAULT_NATIVE_SCENE";

// Owns what the manager needs from outside: the configuration, a delegate and a container.
class MaxNativeTest : public test::OrvaneTest {
 protected:
  // The unit list is put in place before the manager is returned, since each load reads the
  // configuration again.
  OrvaneMAXNativeADManager& start(const Json& units) {
    test::loadAdConfig(env.dataDirectory() / "bundle", {{"NativeIds", units}});
    auto& manager = OrvaneMAXNativeADManager::sharedNativeADManager();
    manager.setDelegate(delegate);
    return manager;
  }
  // The IS entry comes first, so tests using this default also depend on the filter by ad type.
  OrvaneMAXNativeADManager& start() {
    return start(Json::array({adUnit("IS", "nat-is"), adUnit("MAX", kUnit)}));
  }

  // Counts load calls made to MAX, whether they fill, fail or are still waiting.
  static size_t nativeLoads() { return MaxSandbox::recorder().callsNamed("loadNativeAd").size(); }
  static std::vector<std::string> maxEventNames() {
    std::vector<std::string> names;
    for (const Json& event : MaxSandbox::trackedEvents()) names.push_back(event["name"]);
    return names;
  }

  // The manager keeps only a weak pointer, so the fixture has to own the recorder for callbacks to
  // arrive.
  std::shared_ptr<test::NativeDelegateRecorder> delegate =
      std::make_shared<test::NativeDelegateRecorder>();
  // The size matters to the pinning test, which expects the template to take exactly this frame.
  std::shared_ptr<View> container = std::make_shared<View>(platform::Rect{0, 0, 320, 250});
};

// Spelled out by hand instead of taken from the manager, so a changed key or value there shows up
// as a failing comparison.
Json baseSet(const std::string& unit, const std::string& scene) {
  return {{"w_ad_type", "native"},
          {"w_ad_unit_id", unit},
          {"w_ad_scene", scene},
          {"w_platform", "MAX"},
          {"w_network", "AppLovin"}};
}

TEST_F(MaxNativeTest, LoadTakesTheFirstMaxNativeUnitAndReportsTheFill) {
  MaxLoadScript script;
  script.revenue = 0.03;
  MaxSandbox::setLoadScript(kUnit, script);
  // Each entry tests one rule: the wrong type is skipped, an empty id is skipped, "nat-max" is
  // taken, and "nat-later" shows that the search stops at the first match.
  auto& manager = start(Json::array({adUnit("IS", "nat-is"), adUnit("MAX", ""),
                                     adUnit("MAX", kUnit), adUnit("MAX", "nat-later")}));
  manager.setCurrentScene("SCENE_HOME");
  manager.loadNativeAd();
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_request"),
            (std::vector<Json>{baseSet(kUnit, "SCENE_HOME")}));
  // The fill arrives only once the queue runs, so the request is visible here while the ad is not.
  EXPECT_FALSE(manager.isLoadNativeAd());
  env.runUntilIdle();
  EXPECT_TRUE(manager.isLoadNativeAd());
  Json success = baseSet(kUnit, "SCENE_HOME");
  success["w_revenue"] = 0.03;
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_success"), (std::vector<Json>{success}));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"load SCENE_HOME nat-max"}));
  // The manager passes null as the sender in its delegate calls.
  EXPECT_FALSE(delegate->anySender);
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("createNativeAdLoader").at(0).arguments,
            (Json{{"adUnitIdentifier", kUnit}}));
}

TEST_F(MaxNativeTest, NoMaxNativeUnitReportsCode400OnceAndNeverReloads) {
  auto& manager = start(Json::array({adUnit("IS", "nat-is")}));
  manager.loadNativeAd();
  // Thirty seconds is six times the reload delay, enough to expose a reload that should not exist.
  env.advance(30s);
  Json fail = baseSet("", kDefaultScene);
  fail["w_error_code"] = "400";
  fail["w_error_msg"] = "No MAX Native ad unit configured";
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_fail"), (std::vector<Json>{fail}));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"fail DEFAULT_NATIVE_SCENE 400"}));
  EXPECT_EQ(delegate->errors.at(0).domain, "MAXNativeAdError");
  EXPECT_EQ(delegate->errors.at(0).localizedDescription(), "No MAX Native ad unit configured");
  // With no unit the manager returns before it creates a loader.
  EXPECT_EQ(nativeLoads(), 0u);
  EXPECT_FALSE(manager.isReloadPending());
}

// Checks the delay to the millisecond. The count is still n at 4999 ms after failure n and becomes
// n + 1 at 5000 ms; three rounds after the first load therefore end at four loads.
TEST_F(MaxNativeTest, EachFailureReloadsFiveSecondsLaterForEver) {
  MaxSandbox::setLoadScript(kUnit, MaxLoadScript::failing(204, "No fill"));
  auto& manager = start();
  manager.loadNativeAd();
  env.runUntilIdle();
  for (size_t failures = 1; failures <= 3; ++failures) {
    SCOPED_TRACE(failures);
    EXPECT_EQ(nativeLoads(), failures);
    env.advance(4999ms);
    EXPECT_EQ(nativeLoads(), failures);
    // This step also delivers the new load's failure, which starts the next five-second wait for
    // the following round.
    env.advance(1ms);
  }
  EXPECT_EQ(nativeLoads(), 4u);
  const Json fail = test::thinkingEvents("SDK_ad_fill_fail").at(0);
  // A code from MAX stays a number, unlike the manager's own "400".
  EXPECT_EQ(fail["w_error_code"], 204);
  EXPECT_EQ(fail["w_error_msg"], "No fill");
  EXPECT_EQ(fail["w_ad_unit_id"], kUnit);
  EXPECT_EQ(delegate->errors.at(0).domain, "MAXNativeAdError");
  EXPECT_EQ(delegate->errors.at(0).code, 204);
}

TEST_F(MaxNativeTest, FailureWithoutMessageSaysUnknownError) {
  // Scripted without a message, so both the event and the delegate's error must show the fallback
  // text.
  MaxSandbox::setLoadScript(kUnit, MaxLoadScript::failing(-1));
  start().loadNativeAd();
  env.runUntilIdle();
  EXPECT_EQ(test::thinkingEvents("SDK_ad_fill_fail").at(0)["w_error_msg"], "Unknown error");
  EXPECT_EQ(delegate->errors.at(0).localizedDescription(), "Unknown error");
}

// Timeline: the load at 0 s fails and plans a reload for 5 s. The load at 2 s cancels that one,
// fails and plans its own for 7 s. So the count is 2 at 5 s, 3 at 7 s and 4 at 12 s; two chains
// would already give 3 at 5 s.
TEST_F(MaxNativeTest, ALoadWhileAReloadWaitsKeepsOneReloadChain) {
  MaxSandbox::setLoadScript(kUnit, MaxLoadScript::failing(-1009, "offline"));
  auto& manager = start();
  manager.loadNativeAd();
  env.runUntilIdle();
  env.advance(2s);
  manager.loadNativeAd();  // replaces the waiting reload
  env.runUntilIdle();
  EXPECT_EQ(nativeLoads(), 2u);
  env.advance(3s);  // the first failure's reload would have come now
  EXPECT_EQ(nativeLoads(), 2u);
  env.advance(2s);
  EXPECT_EQ(nativeLoads(), 3u);
  env.advance(5s);
  EXPECT_EQ(nativeLoads(), 4u);
}

// Covers both places that read the flag: the reload due after 5 s gives up when it fires, and the
// direct call afterwards is refused. The count stays at the first load.
TEST_F(MaxNativeTest, UserClosedRefusesLoadsAndStopsTheReload) {
  MaxSandbox::setLoadScript(kUnit, MaxLoadScript::failing(204));
  auto& manager = start();
  manager.loadNativeAd();
  env.runUntilIdle();
  manager.setUserClosed(true);
  env.advance(10s);
  manager.loadNativeAd();
  EXPECT_EQ(nativeLoads(), 1u);
}

TEST_F(MaxNativeTest, ContainerHandedOverBeforeTheLoadGetsTheAdWhenItArrives) {
  MaxLoadScript held;
  // No delay value means the load stays open until finishPendingLoad, which leaves room to hand
  // over the container first.
  held.delay = std::nullopt;
  MaxSandbox::setLoadScript(kUnit, held);
  auto& manager = start();
  manager.setCurrentScene("SCENE_A");
  manager.loadNativeAd();
  manager.renderAdToContainer(container);
  // The unit is empty because no ad is held yet when the request is tracked.
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request"),
            (std::vector<Json>{baseSet("", "SCENE_A")}));
  EXPECT_TRUE(container->subviews().empty());
  // The load callback runs inside this call and renders at once, so the template can be checked
  // without running the queue.
  ASSERT_TRUE(MaxNativeSandbox::latestLoader(kUnit)->finishPendingLoad());
  ASSERT_EQ(container->subviews().size(), 1u);
  auto templateView = std::dynamic_pointer_cast<MANativeAdView>(container->subviews().at(0));
  ASSERT_NE(templateView, nullptr);
  EXPECT_EQ(templateView, manager.nativeAdView());
  EXPECT_EQ(templateView->renderedAdUnitIdentifier(), kUnit);
  // The load is announced before the show, although one callback causes both.
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"load SCENE_A nat-max", "show SCENE_A nat-max"}));
}

// Checks the pins themselves and then the layout they give: inset 0 on four edges of a 320 by 250
// container makes a 320 by 250 template.
TEST_F(MaxNativeTest, TemplateIsPinnedToTheContainersEdges) {
  auto& manager = start();
  manager.loadNativeAd();
  env.runUntilIdle();
  manager.renderAdToContainer(container);
  auto view = manager.nativeAdView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
  ASSERT_TRUE(view->pins().has_value());
  for (const auto& edge :
       {view->pins()->top, view->pins()->leading, view->pins()->trailing, view->pins()->bottom}) {
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(edge->inset, 0);
    EXPECT_EQ(edge->anchor, platform::ui::PinAnchor::Superview);
  }
  // Four edges already settle the size, so no width or height is pinned.
  EXPECT_FALSE(view->pins()->width.has_value());
  EXPECT_FALSE(view->pins()->height.has_value());
  container->layoutIfNeeded();
  EXPECT_EQ(view->frame(), (platform::Rect{0, 0, 320, 250}));
}

TEST_F(MaxNativeTest, RenderingOneAdTwiceReportsItsShowOnceAndTellsTheDelegateTwice) {
  MaxLoadScript script;
  script.networkName = "Mintegral";
  script.revenue = 0.02;
  MaxSandbox::setLoadScript(kUnit, script);
  auto& manager = start();
  manager.setCurrentScene("SCENE_A");
  manager.loadNativeAd();
  env.runUntilIdle();
  manager.renderAdToContainer(container);
  auto second = std::make_shared<View>(platform::Rect{0, 0, 300, 100});
  // The same loaded ad in another container: the show events must not repeat, but the request and
  // the delegate call do.
  manager.renderAdToContainer(second);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_success"),
            (std::vector<Json>{baseSet(kUnit, "SCENE_A")}));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_completed"),
            (std::vector<Json>{baseSet(kUnit, "SCENE_A")}));
  const auto nativeShows = test::thinkingEvents("AD_Native_show");
  ASSERT_EQ(nativeShows.size(), 1u);
  EXPECT_EQ(nativeShows[0]["w_scene"], "SCENE_A");
  // The native show event carries revenue multiplied by a thousand, 0.02 becoming 20.0, while the
  // AppLovin event keeps 0.02.
  EXPECT_DOUBLE_EQ(nativeShows[0]["w_revenue"].get<double>(), 20.0);
  const Json parameters = {{"ad_type", "native"},
                           {"ad_unit_id", kUnit},
                           {"ad_scene", "SCENE_A"},
                           {"ad_network", "Mintegral"},
                           {"ad_revenue", 0.02}};
  EXPECT_EQ(MaxSandbox::trackedEvents(),
            (std::vector<Json>{{{"name", "ad_view"}, {"parameters", parameters}}}));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request").size(), 2u);
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"load SCENE_A nat-max", "show SCENE_A nat-max",
                                      "show SCENE_A nat-max"}));
  // The template moved to the newer container.
  EXPECT_TRUE(container->subviews().empty());
  EXPECT_EQ(second->subviews().size(), 1u);
}

// Both ads share one unit id, so the second report depends on the show record being cleared
// between loads, not on a differing id.
TEST_F(MaxNativeTest, ANewLoadedAdReportsItsShowAgain) {
  auto& manager = start();
  manager.loadNativeAd();
  env.runUntilIdle();
  manager.renderAdToContainer(container);
  manager.loadNativeAd();
  env.runUntilIdle();
  // The container has to be handed over again, because loading over a held ad lets go of it.
  manager.renderAdToContainer(container);
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_success").size(), 2u);
  EXPECT_EQ(maxEventNames(), (std::vector<std::string>{"ad_view", "ad_view"}));
}

// No load is made, which shows that the request and failure are reported without an ad and with an
// empty unit.
TEST_F(MaxNativeTest, NoContainerReportsRequestAndFail4002) {
  auto& manager = start();
  manager.renderAdToContainer(nullptr);
  Json fail = baseSet("", kDefaultScene);
  fail["w_error_code"] = "4002";
  fail["w_error_msg"] = "Container view is nil";
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_request"),
            (std::vector<Json>{baseSet("", kDefaultScene)}));
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail"), (std::vector<Json>{fail}));
  EXPECT_EQ(manager.containerView(), nullptr);
}

TEST_F(MaxNativeTest, MissingTemplateFailsTheRenderWith4001) {
  auto& manager = start();
  manager.loadNativeAd();
  env.runUntilIdle();
  // Switched off after the fill, so the ad and the container both exist and the template is the
  // only thing missing. The failure thus still names the unit.
  MaxNativeSandbox::setTemplateAvailable(false);
  manager.renderAdToContainer(container);
  Json fail = baseSet(kUnit, kDefaultScene);
  fail["w_error_code"] = "4001";
  fail["w_error_msg"] = "Native ad or container unavailable";
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_fail"), (std::vector<Json>{fail}));
  EXPECT_TRUE(container->subviews().empty());
  EXPECT_TRUE(test::thinkingEvents("SDK_ad_show_success").empty());
}

// The ad is clicked without being rendered, so "ad_clicked" is the only AppLovin event, with no
// "ad_view" before it.
TEST_F(MaxNativeTest, ClickReportsToBothServicesAndTheDelegate) {
  auto& manager = start();
  manager.setCurrentScene("SCENE_C");
  manager.loadNativeAd();
  env.runUntilIdle();
  ASSERT_TRUE(MaxNativeSandbox::latestLoader(kUnit)->fireClick());
  EXPECT_EQ(test::thinkingEvents("SDK_ad_show_click"),
            (std::vector<Json>{baseSet(kUnit, "SCENE_C")}));
  EXPECT_EQ(maxEventNames(), (std::vector<std::string>{"ad_clicked"}));
  EXPECT_EQ(delegate->calls.back(), "click SCENE_C nat-max");
}

TEST_F(MaxNativeTest, SecondLoadWhileShownTakesTheAdAndContainerOffTheScreen) {
  auto& manager = start();
  auto screen = std::make_shared<View>(platform::Rect{0, 0, 400, 800});
  // The container needs a parent here, or its removal from the screen could not be seen.
  screen->addSubview(container);
  manager.loadNativeAd();
  env.runUntilIdle();
  manager.renderAdToContainer(container);
  // This reference keeps the template alive after the manager drops it, so its superview can be
  // checked.
  auto shown = manager.nativeAdView();
  manager.loadNativeAd();
  EXPECT_EQ(container->superview(), nullptr);
  EXPECT_EQ(shown->superview(), nullptr);
  EXPECT_EQ(manager.containerView(), nullptr);
  // The queue has not run since the second load, so the old ad is gone and the new one has not
  // arrived.
  EXPECT_FALSE(manager.isLoadNativeAd());
  EXPECT_EQ(nativeLoads(), 2u);
}

// Separates what belongs to one ad from what belongs to the manager: view, flags and show record
// are cleared, while scene and delegate must serve the next load.
TEST_F(MaxNativeTest, DestroyClearsTheAdButKeepsSceneAndDelegate) {
  auto& manager = start();
  manager.setCurrentScene("SCENE_D");
  manager.loadNativeAd();
  env.runUntilIdle();
  manager.renderAdToContainer(container);
  manager.destroyNativeAd();
  EXPECT_FALSE(manager.isLoadNativeAd());
  EXPECT_FALSE(manager.hasShowAd());
  EXPECT_TRUE(manager.lastRenderedAdUnitId().empty());
  EXPECT_EQ(manager.nativeAdView(), nullptr);
  EXPECT_TRUE(container->subviews().empty());
  EXPECT_EQ(manager.currentScene(), "SCENE_D");
  EXPECT_EQ(manager.delegate(), delegate);
}

// Starts with the root alone, where there is nothing to follow, then adds one presented controller
// that must become the answer.
TEST_F(MaxNativeTest, TopMostControllerFollowsPresentations) {
  auto window = std::make_shared<platform::ui::Window>();
  auto root = std::make_shared<platform::ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  EXPECT_EQ(OrvaneMAXNativeADManager::topMostViewController(), root);
  auto presented = std::make_shared<platform::ui::ViewController>();
  root->presentViewController(presented, false, nullptr);
  env.runUntilIdle();
  EXPECT_EQ(OrvaneMAXNativeADManager::topMostViewController(), presented);
}

// Reaches the manager by class and selector strings, so renaming either breaks this test. The
// classes must be registered before the lookup, and start supplies the unit that the load needs.
TEST_F(MaxNativeTest, ByNameTheManagerTakesTheDelegateAndStartsLoading) {
  test::registerAdClasses();
  start();
  auto& registry = platform::ClassRegistry::shared();
  EXPECT_TRUE(registry.responds("OrvaneMAXNativeADManager", "-setDelegate:"));
  EXPECT_TRUE(registry.responds("OrvaneMAXNativeADManager", "-initWithNativead"));
  registry.call("OrvaneMAXNativeADManager", "-initWithNativead", {});
  EXPECT_EQ(nativeLoads(), 1u);
}

}  // namespace
}  // namespace orvane
