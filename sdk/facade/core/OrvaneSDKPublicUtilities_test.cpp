/*
 * Checks how the shared facade hands network changes to its callbacks, when it starts and stops
 * the monitor, and which view controller it finds on top. The network tests register recorders,
 * force a simulated path, and run the environment until idle so that the queued deliveries happen
 * before anything is compared. Recorders append to one list in the fixture, which makes the order
 * of delivery visible. Starting the monitor produces reports of its own, so the tests clear that
 * list before the change they want to observe.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/PathMonitor.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/net/OVNetworkMonitor.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::InterfaceType;
using platform::Path;
using platform::PathMonitor;
using platform::ui::NavigationController;
using platform::ui::TabBarController;
using platform::ui::ViewController;
using Lines = std::vector<std::string>;

class OrvaneSDKPublicUtilitiesTest : public test::OrvaneTest {
 protected:
  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  // Needs both the facade's hook and the monitor's reachability identifier, so it turns false as
  // soon as either is gone.
  static bool monitorRunning() {
    auto& monitor = OVNetworkMonitor::sharedManager();
    return monitor.networkStatusChanged() && monitor.reachabilityCallbackIdentifier();
  }

  // Status 1 heard by recorder "a" becomes "a:1". Off the main thread a suffix is added, so an
  // exact comparison also fails when the delivery thread is wrong. The lambda keeps a plain
  // pointer to the fixture and must not run after the test ends.
  OrvaneSDKPublic::NetworkStatusCallback recorder(const std::string& name) {
    return [this, name](int64_t status) {
      heard.push_back(name + ":" + std::to_string(status) +
                      (platform::dispatch::isMainThread() ? "" : " off main"));
    };
  }

  Lines heard;
};

TEST_F(OrvaneSDKPublicUtilitiesTest, CallbacksRunAfterTheNotificationInOrder) {
  // The notification name and key are spelled out instead of taken from the facade's constants, so
  // a change to either string shows up here.
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "OVNetworkStatusDidChangeNotification", nullptr, [this](const platform::Notification& note) {
        heard.push_back("note:" + note.userInfo["OVNetworkStatusUserInfoKey"].dump());
      });
  facade().startNetworkMonitoringWithCallback(recorder("a"));
  facade().startNetworkMonitoringWithCallback(recorder("b"));
  env.runUntilIdle();
  heard.clear();  // the first report of the wifi path
  EXPECT_EQ(OrvaneSDKPublic::currentNetworkStatus(), 2);

  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Cellular));
  env.runUntilIdle();
  EXPECT_EQ(heard, (Lines{"note:1", "a:1", "b:1"}));
  EXPECT_EQ(OrvaneSDKPublic::currentNetworkStatus(), 1);
  // The notification center is shared and the observer points into this fixture, so it has to be
  // removed before the fixture goes away.
  platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(OrvaneSDKPublicUtilitiesTest, StopForgetsTheHostsCallbacksAndAStartBeginsAgain) {
  facade().addNetworkMonitoringCallback(recorder("a"));
  env.runUntilIdle();
  EXPECT_TRUE(monitorRunning());
  facade().stopNetworkMonitoring();
  EXPECT_FALSE(monitorRunning()) << "no callback is left";
  heard.clear();
  // Forced while nothing is registered: the stopped monitor must not deliver this change to the
  // forgotten callback.
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  env.runUntilIdle();
  EXPECT_TRUE(heard.empty());

  facade().addNetworkMonitoringCallback(recorder("b"));
  env.runUntilIdle();
  EXPECT_TRUE(monitorRunning());
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
  env.runUntilIdle();
  // An assertion that ends the test, because calling back() on an empty vector is undefined.
  ASSERT_FALSE(heard.empty());
  // Compares the last line alone, since the restarted monitor may have delivered earlier reports
  // to "b" as well.
  EXPECT_EQ(heard.back(), "b:2");
  // rfind with position 0 can match at the start of the line and nowhere else, so npos means the
  // line does not begin with "a:".
  for (const auto& line : heard) EXPECT_EQ(line.rfind("a:", 0), std::string::npos) << line;
}

TEST_F(OrvaneSDKPublicUtilitiesTest, EachHostCallbackIsRemovedByItsToken) {
  const auto a = facade().addNetworkMonitoringCallback(recorder("a"));
  const auto b = facade().addNetworkMonitoringCallback(recorder("b"));
  const auto c = facade().addNetworkMonitoringCallback(recorder("c"));
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_EQ(facade().addNetworkMonitoringCallback(nullptr), 0u) << "no callback, no token";
  env.runUntilIdle();
  facade().removeNetworkMonitoringCallback(b);
  // Repeated and zero tokens match no entry, so "a" and "c" must both still be heard below.
  facade().removeNetworkMonitoringCallback(b);  // gone already: nothing
  facade().removeNetworkMonitoringCallback(0);
  heard.clear();
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Cellular));
  env.runUntilIdle();
  EXPECT_EQ(heard, (Lines{"a:1", "c:1"}));

  facade().removeNetworkMonitoringCallback(a);
  // "c" is still registered, so removing "a" must leave the monitor on; removing "c" empties the
  // list and stops it.
  EXPECT_TRUE(monitorRunning());
  facade().removeNetworkMonitoringCallback(c);
  EXPECT_FALSE(monitorRunning()) << "the last one stops the monitor";
  EXPECT_EQ(facade().networkCallbackCount(), 0u);
}

TEST_F(OrvaneSDKPublicUtilitiesTest, TheSDKsOwnCallbacksOutliveTheHostsStop) {
  facade().startNetworkMonitoringWithCallback(recorder("sdk"));
  facade().addNetworkMonitoringCallback(recorder("host"));
  facade().setupAutoLoginNetworkMonitorIfNeeded();
  env.runUntilIdle();
  // Three entries: "sdk", "host" and the one that the auto-login set-up registers.
  EXPECT_EQ(facade().networkCallbackCount(), 3u);

  facade().stopNetworkMonitoring();
  EXPECT_EQ(facade().networkCallbackCount(), 2u) << "the auto-login restart stays";
  EXPECT_TRUE(monitorRunning());
  heard.clear();
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Cellular));
  env.runUntilIdle();
  // The auto-login entry does not write to this list, so its survival shows in the count of 2
  // above and not here.
  EXPECT_EQ(heard, (Lines{"sdk:1"}));
}

// The lookup is followed through a presented tab bar, its selected navigation stack and the
// controller pushed there, after the cases of no window and of a bare root.
TEST_F(OrvaneSDKPublicUtilitiesTest, TheControllerOnTopFollowsPresentationsStacksAndTabs) {
  EXPECT_EQ(OrvaneSDKPublic::topMostViewController(), nullptr) << "no window";
  auto root = std::make_shared<ViewController>();
  auto window = std::make_shared<platform::ui::Window>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  EXPECT_EQ(OrvaneSDKPublic::topMostViewController(), root);

  auto pushed = std::make_shared<ViewController>();
  auto navigation =
      NavigationController::withRootViewController(std::make_shared<ViewController>());
  navigation->pushViewController(pushed, false);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({std::make_shared<ViewController>(), navigation});
  // Index 1 is the navigation controller, as the plain controller sits at 0. The search then runs
  // from root to the presented tabs, to navigation, to pushed.
  tabs->setSelectedIndex(1);
  root->presentViewController(tabs, false);
  env.runUntilIdle();
  EXPECT_EQ(OrvaneSDKPublic::topMostViewController(), pushed);
  // Starting midway gives the same answer, because topFrom needs no window.
  EXPECT_EQ(OrvaneSDKPublic::topFrom(navigation), pushed);
  EXPECT_EQ(OrvaneSDKPublic::topFrom(nullptr), nullptr);
}

}  // namespace
}  // namespace orvane
