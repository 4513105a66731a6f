/*
 * Checks how the facade shows, replaces and hides native ads, looking at the views on the top
 * controller, the managers' state and the callbacks the delegate heard. A show resolves the
 * position, puts a container on the view and has the active service's manager load into it; a
 * failed load or a hide takes the container down again. The scenes come from the strategy parsed
 * in SetUp, the service from useService, which has to be called before the show. Waits and loads
 * run on the simulated clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Device.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/vendors/levelplay/LPMNativeAd.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "sdk/ads/ironsource/OVNativeAdManager.h"
#include "sdk/ads/max/OrvaneMAXNativeADManager.h"
#include "sdk/ads/strategy/OVNativeStrategyParser.h"
#include "testing/support/FacadeAdsTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using platform::Rect;
using platform::ui::View;
using platform::vendors::levelplay::LevelPlayNativeLoadScript;
using platform::vendors::levelplay::LevelPlayNativeSandbox;
using platform::vendors::max::MaxLoadScript;
using platform::vendors::max::MaxSandbox;

constexpr const char* kMaxUnit = "nat-max";

// On an iPhone 14 (390 x 844, safe area 47 above and 34 below): 16 points from the sides and
// from the safe area, 250 high.
const Rect kPhoneTop{16, 47 + 16, 390 - 32, 250};
// Measured up from the bottom edge: 844 - 34 - 16 - 250 = 544, so the container spans 544 to 794
// and is 358 wide. The top one starts at 63.
const Rect kPhoneBottom{16, 844 - 34 - 16 - 250, 390 - 32, 250};

class OrvaneSDKPublicNativeTest : public test::FacadeAdsTest {
 protected:
  // The base fixture is set up first, since the configuration and the strategy build on it. A
  // failed parse ends the set-up with a fatal failure, and the test body is then not run.
  void SetUp() override {
    FacadeAdsTest::SetUp();
    configureAds({{"NativeIds", Json::array({test::adUnit("MAX", kMaxUnit)})}});
    ASSERT_TRUE(OVNativeStrategyParser::sharedParser().parseNativeStrategy({
        {"SCENE_N", {{"enabled", true}}},
        {"SCENE_OFF", {{"enabled", false}}},
        {"SCENE_TOP", {{"enabled", true}, {"position", "top"}}},
        {"SCENE_BOTTOM", {{"enabled", true}, {"position", "bottom"}}},
        {"SCENE_MIDDLE", {{"enabled", true}, {"position", "middle"}}},
        {"SCENE_NO_POSITION", {{"enabled", true}, {"position", ""}}},
        {"SCENE_WAIT", {{"enabled", true}, {"wait_time", 3}}},
    }));
  }

  // The containers the facade placed on the top controller's view, laid out.
  std::vector<std::shared_ptr<View>> containers() const {
    // The containers are placed by constraints, so their frames mean nothing until the view has
    // been laid out.
    auto view = root->view();
    view->layoutIfNeeded();
    return view->subviews();
  }
  // Answers a frame only when there is exactly one container. None and several both give nullopt,
  // so comparing the frame also checks the count.
  std::optional<Rect> onlyContainerFrame() const {
    const auto placed = containers();
    if (placed.size() != 1) return std::nullopt;
    return placed[0]->frame();
  }
};

// A "top" or "bottom" in the strategy overrules the caller. Anything else, such as "middle",
// leaves the caller's choice in force, and a caller's value outside the enumeration, here 7, ends
// at the bottom.
TEST_F(OrvaneSDKPublicNativeTest, TheContainerFollowsTheCallerUnlessTheStrategyNamesAPosition) {
  useService("IS");
  struct Case {
    const char* scene;
    OVNativeAdPosition given;
    Rect expected;
  } cases[] = {
      {"SCENE_N", OVNativeAdPositionTop, kPhoneTop},
      {"SCENE_N", OVNativeAdPositionBottom, kPhoneBottom},
      {"SCENE_N", static_cast<OVNativeAdPosition>(7), kPhoneBottom},
      {"SCENE_TOP", OVNativeAdPositionBottom, kPhoneTop},
      {"SCENE_BOTTOM", OVNativeAdPositionTop, kPhoneBottom},
      {"SCENE_MIDDLE", OVNativeAdPositionTop, kPhoneTop},
      {"SCENE_MIDDLE", OVNativeAdPositionBottom, kPhoneBottom},
      // No position in the settings: the reader's "bottom" default does not undo a top.
      {"SCENE_NO_POSITION", OVNativeAdPositionTop, kPhoneTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.given));
    // Nothing is hidden between the cases, though they change position. The container of the
    // previous request must be gone by itself, or onlyContainerFrame gives no frame.
    facade().showNative(c.scene, c.given);
    const auto frame = onlyContainerFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, c.expected);
    EXPECT_EQ(OVNativeAdManager::sharedInstance().currentScene(), c.scene);
  }
  const auto container = containers().at(0);
  EXPECT_FALSE(container->translatesAutoresizingMaskIntoConstraints());
  EXPECT_EQ(container->backgroundColor(), platform::ui::Color::clear());
  EXPECT_TRUE(container->clipsToBounds());
  EXPECT_EQ(container->cornerRadius(), 8);
  EXPECT_EQ(OVNativeAdManager::sharedInstance().containerView(), container)
      << "the manager renders into it";
}

TEST_F(OrvaneSDKPublicNativeTest, OnAPadTheContainerKeepsTheSameInsets) {
  // The profile is set before the new window and controller are made, so that they take the pad's
  // size. The expected frames are then 788 wide, at 40 for the top and 1180 - 20 - 16 - 250 = 894
  // for the bottom.
  platform::Device::Sandbox::setProfile(platform::DeviceProfile::pad());
  root = std::make_shared<platform::ui::ViewController>();
  window = std::make_shared<platform::ui::Window>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  useService("MAX");
  facade().showNative("SCENE_N", OVNativeAdPositionTop);
  EXPECT_EQ(onlyContainerFrame(), (Rect{16, 24 + 16, 820 - 32, 250}));
  env.runUntilIdle();  // loaded: the next request's load destroys this ad and its container
  facade().showNative("SCENE_N", OVNativeAdPositionBottom);
  EXPECT_EQ(onlyContainerFrame(), (Rect{16, 1180 - 20 - 16 - 250, 820 - 32, 250}));
}

TEST_F(OrvaneSDKPublicNativeTest, ANewRequestReplacesTheContainerOfItsPosition) {
  // The MAX ad takes its time, so the manager still has nothing to destroy at the next request.
  MaxLoadScript slow;
  slow.delay = 10s;
  MaxSandbox::setLoadScript(kMaxUnit, slow);
  useService("MAX");
  facade().showNative("SCENE_N", OVNativeAdPositionTop);
  const auto first = containers();
  ASSERT_EQ(first.size(), 1u);
  // The same position again: the facade itself must take the first container off the view, because
  // the manager has no loaded ad whose removal would do it.
  facade().showNative("SCENE_N", OVNativeAdPositionTop);
  const auto second = containers();
  ASSERT_EQ(second.size(), 1u) << "one container per position";
  EXPECT_NE(second[0], first[0]);
  EXPECT_EQ(first[0]->superview(), nullptr);
  // Containers are kept per position, so a request for the bottom leaves the one at the top in
  // place while its ad is still loading.
  facade().showNative("SCENE_N", OVNativeAdPositionBottom);
  EXPECT_EQ(containers().size(), 2u) << "the other position keeps its own";
}

TEST_F(OrvaneSDKPublicNativeTest, AFailedLoadTakesItsContainerDownAndIsStillHeard) {
  LevelPlayNativeLoadScript failing;
  failing.error = Error::withDescription("LevelPlay", 509, "No fill");
  LevelPlayNativeSandbox::setLoadScript(failing);
  useService("IS");
  facade().showNative("SCENE_N", OVNativeAdPositionBottom);
  // The load's failure arrives through the queue. The container goes, and the application still
  // hears the error with its domain and code.
  env.runUntilIdle();
  EXPECT_TRUE(containers().empty());
  EXPECT_EQ(delegate->take(), Lines{"nativeLoadFail SCENE_N LevelPlay 509 nil"});

  // MAX without a native unit fails within the load call: no container is left at all.
  configureAds({{"NativeIds", Json::array()}});
  useService("MAX");
  facade().showNative("SCENE_N", OVNativeAdPositionTop);
  env.runUntilIdle();
  EXPECT_TRUE(containers().empty());
  EXPECT_EQ(delegate->take(), Lines{"nativeLoadFail SCENE_N MAXNativeAdError 400 nil"});
}

TEST_F(OrvaneSDKPublicNativeTest, ALoadedAdReachesTheApplicationThroughTheFacade) {
  useService("MAX");
  facade().showNative("SCENE_N", OVNativeAdPositionTop);
  env.runUntilIdle();
  EXPECT_EQ(containers().size(), 1u);
  const Lines heard = delegate->take();
  ASSERT_FALSE(heard.empty());
  // Only the first callback is fixed here; others may follow a load without failing the test.
  EXPECT_EQ(heard[0], "nativeLoad SCENE_N");
  const auto managerDelegate = OrvaneMAXNativeADManager::sharedNativeADManager().delegate();
  ASSERT_NE(managerDelegate, nullptr);
  // The manager reports to an object of the facade's, which passes the callback on. Setting the
  // application's delegate directly on the manager would bypass that step.
  EXPECT_NE(managerDelegate, delegate) << "the facade stands between the manager and the shell";
}

TEST_F(OrvaneSDKPublicNativeTest, AWaitTimeDefersTheShowOnTheMainQueue) {
  useService("IS");
  facade().showNative("SCENE_WAIT", OVNativeAdPositionTop);
  EXPECT_TRUE(containers().empty());
  // The scene waits 3 s: at 2999 ms there is no container yet, and the next millisecond brings it.
  env.advance(2999ms);
  EXPECT_TRUE(containers().empty());
  env.advance(1ms);
  EXPECT_EQ(onlyContainerFrame(), kPhoneTop);

  // Hidden while it waits: it never comes.
  facade().hideNative("SCENE_WAIT");
  facade().showNative("SCENE_WAIT", OVNativeAdPositionTop);
  env.advance(1s);
  // Hidden 1 s into the 3 s wait. The clock then runs on to 6 s, past the moment the show was due,
  // to prove that the pending show was cancelled and not just delayed.
  facade().hideNative("SCENE_WAIT");
  env.advance(5s);
  EXPECT_TRUE(containers().empty());
  EXPECT_EQ(OVNativeAdManager::sharedInstance().containerView(), nullptr);
}

// The scene is checked before its strategy, and a missing service, an unsupported one and an empty
// scene each have their own code. A disabled or unknown scene is skipped silently. The service is
// compared exactly, so "max" is refused here although the start's normalisation would turn it into
// "MAX".
TEST_F(OrvaneSDKPublicNativeTest, RefusalsReachTheDelegateWithTheirCodes) {
  struct Case {
    const char* label;
    std::optional<std::string> service;
    const char* scene;
    Lines expected;
    const char* message;
  } cases[] = {
      {"empty scene", "IS", "", {"onNativeShowFail  1 2001"}, "场景值不能为空"},
      {"no service",
       std::nullopt,
       "SCENE_N",
       {"onNativeShowFail SCENE_N 1 2002"},
       "SDK类型配置为空"},
      {"empty service", "", "SCENE_N", {"onNativeShowFail SCENE_N 1 2002"}, "SDK类型配置为空"},
      {"unsupported",
       "admob",
       "SCENE_N",
       {"onNativeShowFail SCENE_N 1 2003"},
       "不支持的SDK类型: admob"},
      {"wrong case", "max", "SCENE_N", {"onNativeShowFail SCENE_N 1 2003"}, "不支持的SDK类型: max"},
      {"scene switched off", "IS", "SCENE_OFF", {}, nullptr},
      {"scene unknown", "IS", "SCENE_UNKNOWN", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    useService(c.service);
    facade().showNative(c.scene, OVNativeAdPositionBottom);
    env.runUntilIdle();
    EXPECT_EQ(delegate->take(), c.expected);
    EXPECT_TRUE(containers().empty());
    // Silent refusals carry no message, and there is no error of theirs to look at.
    if (c.message) {
      EXPECT_EQ(delegate->errors.back().domain, "OrvaneSDKPublic");
      EXPECT_EQ(delegate->errors.back().localizedDescription(), c.message);
    }
  }
  useService("IS");
  facade().setRemoveAd(OVRemoveAdTypeNative, true);
  facade().showNative("", OVNativeAdPositionTop);
  facade().showNative("SCENE_N", OVNativeAdPositionTop);
  facade().showNativeAd("native", std::make_shared<View>(), nullptr);
  env.runUntilIdle();
  EXPECT_TRUE(delegate->take().empty()) << "switched off: no callback at all";
  EXPECT_TRUE(containers().empty());
  EXPECT_EQ(LevelPlayNativeSandbox::recorder().callsNamed("loadNativeAd").size(), 0u);
}

TEST_F(OrvaneSDKPublicNativeTest, WithoutAControllerOnTopThereIsNoContainer) {
  // With the window and its root controller gone there is no view to place a container on. That
  // must not stop the request: the manager gets no container but is still asked to load.
  window.reset();
  root.reset();
  EXPECT_EQ(facade().createNativeContainerViewForPosition(OVNativeAdPositionTop), nullptr);
  useService("IS");
  facade().showNative("SCENE_N", OVNativeAdPositionTop);
  EXPECT_EQ(OVNativeAdManager::sharedInstance().containerView(), nullptr);
  EXPECT_EQ(LevelPlayNativeSandbox::recorder().callsNamed("loadNativeAd").size(), 1u)
      << "the ad still loads";
}

// An unsupported service still removes the container and reports it; a missing service or an empty
// scene refuses the hide and leaves the container where it was.
TEST_F(OrvaneSDKPublicNativeTest, HidingRemovesTheAdAndTellsTheDelegate) {
  struct Case {
    const char* label;
    std::optional<std::string> service;
    const char* scene;
    Lines expected;
    size_t containersLeft;
  } cases[] = {
      {"IronSource", "IS", "SCENE_N", {"onNativeRemoved SCENE_N"}, 0},
      {"MAX", "MAX", "SCENE_N", {"onNativeRemoved SCENE_N"}, 0},
      {"unsupported", "admob", "SCENE_N", {"onNativeRemoved SCENE_N"}, 0},
      {"no service", std::nullopt, "SCENE_N", {}, 1},
      {"empty scene", "IS", "", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The ad is shown through IronSource in each case and the service is changed only afterwards,
    // so the cases differ in the hide alone.
    useService("IS");
    facade().showNative("SCENE_N", OVNativeAdPositionTop);
    env.runUntilIdle();
    // Drops the callbacks of the load, so that the next take holds only what the hide caused.
    delegate->take();
    useService(c.service);
    facade().hideNative(c.scene);
    EXPECT_EQ(delegate->take(), c.expected);
    EXPECT_EQ(containers().size(), c.containersLeft);
    // A refused hide leaves its container behind. Creating one for the same position replaces it,
    // and the hide below then removes the new one, so the next case starts with an empty view.
    facade().createNativeContainerViewForPosition(OVNativeAdPositionTop);  // replaces any left
    useService("IS");
    facade().hideNative("SCENE_N");
    delegate->take();
  }
}

TEST_F(OrvaneSDKPublicNativeTest, TheCallersContainerFormOnlyLoads) {
  auto container = std::make_shared<View>();
  useService("IS");
  facade().showNativeAd("native", container, nullptr);
  facade().showNativeAd("", container, nullptr);
  facade().showNativeAd("native", nullptr, nullptr);
  // Three calls, one load: the empty placement and the null container are turned down before the
  // manager is asked.
  EXPECT_EQ(LevelPlayNativeSandbox::recorder().callsNamed("loadNativeAd").size(), 1u);
  useService("MAX");
  facade().showNativeAd("native", container, nullptr);
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("loadNativeAd").size(), 1u);
  useService("admob");
  facade().showNativeAd("native", container, nullptr);
  // Still the one load from the MAX call above; the unsupported service added none.
  EXPECT_EQ(MaxSandbox::recorder().callsNamed("loadNativeAd").size(), 1u);
  EXPECT_TRUE(container->subviews().empty()) << "the container is not passed on";
}

}  // namespace
}  // namespace orvane
