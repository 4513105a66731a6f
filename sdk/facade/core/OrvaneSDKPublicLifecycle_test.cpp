#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Application.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"
#include "sdk/analytics/AnalyticsClasses.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane {
namespace {

class OrvaneSDKPublicLifecycleTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    test::writeBundleConfig(env.dataDirectory() / "bundle", {{"sdk_app_id", "app-9"}});
    OrvaneSDKPublic::sharedInstance().setLogEnabled(true);
  }

  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  static platform::Application& app() { return platform::Application::sharedApplication(); }

  bool logged(const std::string& fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
};

TEST_F(OrvaneSDKPublicLifecycleTest, TheLogSwitchTurnsTheLoggerOnAndOff) {
  EXPECT_TRUE(facade().isLogEnabled());
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelInfo);
  EXPECT_TRUE(logged("📝 外部接口已开启日志输出"));

  KVLogUtils::addLogMonitor([](const std::string&) {});
  facade().setLogEnabled(false);
  EXPECT_FALSE(facade().isLogEnabled());
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelNone);
  // Off, the logger writes nothing more, its own line included.
  EXPECT_FALSE(logged("📝 外部接口已关闭日志输出"));
}

TEST_F(OrvaneSDKPublicLifecycleTest, EveryHookWritesItsLine) {
  EXPECT_TRUE(facade().applicationDidFinishLaunching(app(), Json::object()));
  facade().applicationDidBecomeActive(app());
  facade().applicationWillResignActive(app());
  facade().applicationDidEnterBackground(app());
  facade().applicationWillEnterForeground(app());
  facade().applicationWillTerminate(app());
  facade().applicationDidReceiveMemoryWarning(app());
  facade().applicationDidReceiveRemoteNotification(app(), Json::object());
  facade().applicationDidReceiveLocalNotification(app(), {});
  EXPECT_FALSE(
      facade().applicationOpenURL(app(), *platform::URL::withString("game://level/2"), {}));
  platform::UserActivity activity;
  activity.activityType = "com.example.handoff";
  EXPECT_FALSE(facade().applicationContinueUserActivity(app(), activity, [] {}));
  for (const char* line :
       {"[OrvaneSDKPublic] applicationDidFinishLaunching:withOptions:",
        "[OrvaneSDKPublic] applicationDidBecomeActive:",
        "[OrvaneSDKPublic] applicationWillResignActive:",
        "[OrvaneSDKPublic] applicationDidEnterBackground:",
        "[OrvaneSDKPublic] applicationWillEnterForeground:",
        "[OrvaneSDKPublic] applicationWillTerminate:",
        "[OrvaneSDKPublic] applicationDidReceiveMemoryWarning:",
        "[OrvaneSDKPublic] applicationDidReceiveRemoteNotification:userInfo:",
        "[OrvaneSDKPublic] applicationDidReceiveLocalNotification:notification:",
        "[OrvaneSDKPublic] applicationOpenURL: game://level",
        "[OrvaneSDKPublic] applicationContinueUserActivity: com.example.handoff"}) {
    EXPECT_TRUE(logged(line)) << line;
  }
}

TEST_F(OrvaneSDKPublicLifecycleTest, ThePushRegistrationReachesTheFirebaseManager) {
  analytics::registerClasses(platform::ClassRegistry::shared());
  facade().didRegisterForRemoteNotificationsWithDeviceToken(app(), "apns-device-token");
  env.runUntilIdle();
  EXPECT_EQ(platform::vendors::firebase::FirebaseMessagingSandbox::APNSToken(),
            "apns-device-token");
  EXPECT_TRUE(logged("设置APNs Token"));

  facade().didFailToRegisterForRemoteNotificationsWithError(
      app(), Error{"NSCocoaErrorDomain", 3010, "no push service"});
  EXPECT_TRUE(logged("[OrvaneSDKPublic] 远程通知注册失败: no push service"));
  EXPECT_TRUE(logged("APNs注册失败: no push service"));
}

TEST_F(OrvaneSDKPublicLifecycleTest, WithoutTheFirebaseManagerTheHooksOnlyLog) {
  facade().didRegisterForRemoteNotificationsWithDeviceToken(app(), "apns-device-token");
  facade().didFailToRegisterForRemoteNotificationsWithError(app(), Error{"D", 1, "none"});
  EXPECT_TRUE(
      logged("[OrvaneSDKPublic] application:didRegisterForRemoteNotificationsWithDeviceToken:"));
  EXPECT_TRUE(logged("[OrvaneSDKPublic] 远程通知注册失败: none"));
  EXPECT_EQ(platform::vendors::firebase::FirebaseMessagingSandbox::APNSToken(), std::nullopt);
}

}  // namespace
}  // namespace orvane
