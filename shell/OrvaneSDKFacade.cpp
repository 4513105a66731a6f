#include "shell/OrvaneSDKFacade.h"

#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::shell {

namespace {

// Until the SDK's facade object joins the build, each of its calls writes its log line and does
// nothing more.
class LoggingFacade : public SDKFacade {
 public:
  void setLogEnabled(bool) override { line("setLogEnabled:"); }
  void setAdDelegate(std::weak_ptr<OVAdDelegate>) override { line("setAdDelegate:"); }
  bool applicationDidFinishLaunching(platform::Application&, const Json&) override {
    line("applicationDidFinishLaunching:withOptions:");
    return true;
  }
  void applicationDidBecomeActive(platform::Application&) override {
    line("applicationDidBecomeActive:");
  }
  void applicationWillResignActive(platform::Application&) override {
    line("applicationWillResignActive:");
  }
  void applicationDidEnterBackground(platform::Application&) override {
    line("applicationDidEnterBackground:");
  }
  void applicationWillEnterForeground(platform::Application&) override {
    line("applicationWillEnterForeground:");
  }
  void applicationWillTerminate(platform::Application&) override {
    line("applicationWillTerminate:");
  }
  void applicationDidReceiveMemoryWarning(platform::Application&) override {
    line("applicationDidReceiveMemoryWarning:");
  }
  void applicationDidReceiveRemoteNotification(platform::Application&, const Json&) override {
    line("applicationDidReceiveRemoteNotification:userInfo:");
  }
  void applicationDidReceiveLocalNotification(platform::Application&,
                                              const platform::LocalNotification&) override {
    line("applicationDidReceiveLocalNotification:notification:");
  }
  bool applicationOpenURL(platform::Application&, const platform::URL&, const Json&) override {
    line("applicationOpenURL:url:options:");
    return false;
  }
  bool applicationContinueUserActivity(platform::Application&, const platform::UserActivity&,
                                       platform::ApplicationDelegate::RestorationHandler) override {
    line("applicationContinueUserActivity:userActivity:restorationHandler:");
    return false;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application&,
                                                        const std::string&) override {
    line("application:didRegisterForRemoteNotificationsWithDeviceToken:");
  }
  void didFailToRegisterForRemoteNotificationsWithError(platform::Application&,
                                                        const Error&) override {
    line("application:didFailToRegisterForRemoteNotificationsWithError:");
  }

 private:
  static void line(const char* call) {
    KVLogUtils::info(KVLogTagGeneral, "[OrvaneSDKPublic] %s", call);
  }
};

}  // namespace

std::shared_ptr<SDKFacade> makeOrvaneSDKFacade() { return std::make_shared<LoggingFacade>(); }

}  // namespace orvane::shell
