#include "shell/OrvaneSDKFacade.h"

#include "sdk/facade/core/OrvaneSDKPublic.h"

namespace orvane::shell {

namespace {

// Every call on the facade's shared instance, looked up at the call: the facade is made on its
// first use (the launch's setLogEnabled:) and lives for the process.
class OrvaneSDKFacade : public SDKFacade {
 public:
  void setLogEnabled(bool enabled) override { sdk().setLogEnabled(enabled); }
  void setAdDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    sdk().setAdDelegate(delegate.lock());
  }
  bool applicationDidFinishLaunching(platform::Application& application,
                                     const Json& launchOptions) override {
    return sdk().applicationDidFinishLaunching(application, launchOptions);
  }
  void applicationDidBecomeActive(platform::Application& application) override {
    sdk().applicationDidBecomeActive(application);
  }
  void applicationWillResignActive(platform::Application& application) override {
    sdk().applicationWillResignActive(application);
  }
  void applicationDidEnterBackground(platform::Application& application) override {
    sdk().applicationDidEnterBackground(application);
  }
  void applicationWillEnterForeground(platform::Application& application) override {
    sdk().applicationWillEnterForeground(application);
  }
  void applicationWillTerminate(platform::Application& application) override {
    sdk().applicationWillTerminate(application);
  }
  void applicationDidReceiveMemoryWarning(platform::Application& application) override {
    sdk().applicationDidReceiveMemoryWarning(application);
  }
  void applicationDidReceiveRemoteNotification(platform::Application& application,
                                               const Json& userInfo) override {
    sdk().applicationDidReceiveRemoteNotification(application, userInfo);
  }
  void applicationDidReceiveLocalNotification(
      platform::Application& application,
      const platform::LocalNotification& notification) override {
    sdk().applicationDidReceiveLocalNotification(application, notification);
  }
  bool applicationOpenURL(platform::Application& application, const platform::URL& url,
                          const Json& options) override {
    return sdk().applicationOpenURL(application, url, options);
  }
  bool applicationContinueUserActivity(
      platform::Application& application, const platform::UserActivity& userActivity,
      platform::ApplicationDelegate::RestorationHandler restorationHandler) override {
    return sdk().applicationContinueUserActivity(application, userActivity,
                                                 std::move(restorationHandler));
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application& application,
                                                        const std::string& deviceToken) override {
    sdk().didRegisterForRemoteNotificationsWithDeviceToken(application, deviceToken);
  }
  void didFailToRegisterForRemoteNotificationsWithError(platform::Application& application,
                                                        const Error& error) override {
    sdk().didFailToRegisterForRemoteNotificationsWithError(application, error);
  }

 private:
  static OrvaneSDKPublic& sdk() { return OrvaneSDKPublic::sharedInstance(); }
};

}  // namespace

std::shared_ptr<SDKFacade> makeOrvaneSDKFacade() { return std::make_shared<OrvaneSDKFacade>(); }

}  // namespace orvane::shell
