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

  OrvaneSDKPublic::NetworkStatusCallback recorder(const std::string& name) {
    return [this, name](int64_t status) {
      heard.push_back(name + ":" + std::to_string(status) +
                      (platform::dispatch::isMainThread() ? "" : " off main"));
    };
  }

  Lines heard;
};

TEST_F(OrvaneSDKPublicUtilitiesTest, CallbacksRunAfterTheNotificationInOrder) {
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
  platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(OrvaneSDKPublicUtilitiesTest, StopForgetsTheCallbacksAndAStartBeginsAgain) {
  facade().startNetworkMonitoringWithCallback(recorder("a"));
  env.runUntilIdle();
  facade().stopNetworkMonitoring();
  heard.clear();
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  env.runUntilIdle();
  EXPECT_TRUE(heard.empty());

  facade().startNetworkMonitoringWithCallback(recorder("b"));
  env.runUntilIdle();
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
  env.runUntilIdle();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), "b:2");
  for (const auto& line : heard) EXPECT_EQ(line.rfind("a:", 0), std::string::npos) << line;
}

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
  tabs->setSelectedIndex(1);
  root->presentViewController(tabs, false);
  env.runUntilIdle();
  EXPECT_EQ(OrvaneSDKPublic::topMostViewController(), pushed);
  EXPECT_EQ(OrvaneSDKPublic::topFrom(navigation), pushed);
  EXPECT_EQ(OrvaneSDKPublic::topFrom(nullptr), nullptr);
}

}  // namespace
}  // namespace orvane
