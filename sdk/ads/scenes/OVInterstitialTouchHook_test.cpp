/*
 * Sends touches through the sandbox and checks, on the test clock, what the hook stores and when.
 * Where call order matters, a counting implementation is put in place before the hook, so that the
 * hook takes it as the former one. The hook can only be installed while the application class is
 * registered, which SetUp() sees to.
 */
#include "sdk/ads/scenes/OVInterstitialTouchHook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationClass.h"
#include "platform/ui/TouchSandbox.h"
#include "platform/ui/ViewControllerClass.h"
#include "sdk/ads/AdsClasses.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::ClassRegistry;
using platform::ui::ApplicationClass;
using platform::ui::Event;
using platform::ui::Touch;
using platform::ui::TouchPhase;
using platform::ui::TouchSandbox;
using std::chrono::seconds;

class OVInterstitialTouchHookTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    test::OrvaneTest::SetUp();
    platform::ui::registerClasses(ClassRegistry::shared());
  }

  static std::optional<Json> lastTouch() {
    // The raw object tells a time that was never stored from a stored number, which the plain
    // double does not show.
    return platform::UserDefaults::standardUserDefaults().objectForKey(
        "OVInterstitialLastTouchTime");
  }
  static double lastTouchSeconds() {
    return platform::UserDefaults::standardUserDefaults().doubleForKey(
        "OVInterstitialLastTouchTime");
  }
  static double now() { return platform::Clock::nowSeconds(); }

  // The application's former sendEvent: records each event and whether the touch was stored
  // before it ran.
  void keepFormerImplementation() {
    // Must run before the hook is installed; afterwards this exchange would replace the hook
    // itself.
    auto application = ClassRegistry::instance<ApplicationClass>(ApplicationClass::kClassName);
    ASSERT_TRUE(application);
    application->exchangeSendEventImplementation([this](const Event&) {
      ++formerCalls;
      storedBeforeFormer.push_back(lastTouch().has_value());
    });
  }

  int formerCalls = 0;
  std::vector<bool> storedBeforeFormer;
};

TEST_F(OVInterstitialTouchHookTest, TheAdsRegistrationInstallsItOncePerRun) {
  keepFormerImplementation();
  ads::registerClasses(ClassRegistry::shared());
  // The second registration must not wrap the wrapper, or each touch would go through the hook
  // twice.
  ads::registerClasses(ClassRegistry::shared());
  EXPECT_TRUE(OVInterstitialTouchHook::isInstalled());
  // Seven seconds on, the stored time must be that of the touch, not of the installation.
  env.advance(seconds(7));
  TouchSandbox::touch(TouchPhase::Began, {10, 10});
  EXPECT_EQ(formerCalls, 1) << "one hook, the former implementation once";
  EXPECT_EQ(storedBeforeFormer, std::vector<bool>{false}) << "the former runs first";
  EXPECT_DOUBLE_EQ(lastTouchSeconds(), now());

  env.restart(seconds(1));
  EXPECT_FALSE(OVInterstitialTouchHook::isInstalled()) << "a new run starts without it";
  // The new run needs the application class registered before the ads classes, whose registration
  // installs the hook.
  platform::ui::registerClasses(ClassRegistry::shared());
  ads::registerClasses(ClassRegistry::shared());
  EXPECT_TRUE(OVInterstitialTouchHook::isInstalled());
  TouchSandbox::touch(TouchPhase::Ended, {10, 10});
  EXPECT_DOUBLE_EQ(lastTouchSeconds(), now());
}

TEST_F(OVInterstitialTouchHookTest, TheFirstNonStationaryTouchCounts) {
  keepFormerImplementation();
  OVInterstitialTouchHook::install();
  TouchSandbox::send(
      Event{platform::ui::EventType::Touches, 0, {Touch{1, TouchPhase::Stationary, {1, 1}}}});
  EXPECT_FALSE(lastTouch()) << "a finger that did not move";
  EXPECT_EQ(formerCalls, 1) << "the event still reaches the application";
  TouchSandbox::send(Event{platform::ui::EventType::Motion, 0, {}});
  EXPECT_FALSE(lastTouch()) << "no touches";
  for (TouchPhase phase :
       {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
    // A new second for each phase keeps a time left by the previous one from passing the check.
    // The stationary touch comes first in the event, so the hook must go on to the second.
    env.advance(seconds(1));
    TouchSandbox::send(Event{platform::ui::EventType::Touches,
                             0,
                             {Touch{1, TouchPhase::Stationary, {1, 1}}, Touch{2, phase, {2, 2}}}});
    EXPECT_DOUBLE_EQ(lastTouchSeconds(), now()) << static_cast<int>(phase);
  }
}

TEST_F(OVInterstitialTouchHookTest, WithoutTheApplicationClassNothingIsReplaced) {
  // SetUp() registered the application class, so it is taken out again to make the lookup fail.
  ClassRegistry::shared().clear();
  OVInterstitialTouchHook::install();
  EXPECT_FALSE(OVInterstitialTouchHook::isInstalled());
  platform::ui::registerClasses(ClassRegistry::shared());
  // The failed attempt left the installed flag unset, so this call is free to install.
  OVInterstitialTouchHook::install();
  EXPECT_TRUE(OVInterstitialTouchHook::isInstalled()) << "a later registration installs it";
  TouchSandbox::tap({5, 5});
  EXPECT_TRUE(lastTouch());
}

}  // namespace
}  // namespace orvane
