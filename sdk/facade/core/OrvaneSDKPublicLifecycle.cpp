// The application life-cycle hooks the shell calls.
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/QueueAssert.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/facade/core/OVLifecycleManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/facade/lifecycle/LifecycleSupport.h"
#include "sdk/foundation/byname/OVFirebaseManagerByName.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagGeneral;

void hookLine(const char* hook) { KVLogUtils::info(kTag, "[OrvaneSDKPublic] %s", hook); }

std::shared_ptr<OVFirebaseManagerByName> firebaseManager() {
  return platform::ClassRegistry::instance<OVFirebaseManagerByName>("OVFirebaseManager");
}

KVEventReportManager& eventPipeline() { return KVEventReportManager::sharedManager(); }

}  // namespace

bool OrvaneSDKPublic::applicationDidFinishLaunching(platform::Application& application,
                                                    const Json& launchOptions) {
  ORVANE_ASSERT_MAIN_THREAD();
  hookLine("applicationDidFinishLaunching:withOptions:");
  eventPipeline().handleAppDidFinishLaunching();
  return lifecycleManager().applicationDidFinishLaunching(application, launchOptions);
}

void OrvaneSDKPublic::applicationDidBecomeActive(platform::Application& application) {
  hookLine("applicationDidBecomeActive:");
  eventPipeline().handleAppDidBecomeActive();
  lifecycleManager().applicationDidBecomeActive(application);
}

void OrvaneSDKPublic::applicationWillResignActive(platform::Application& application) {
  hookLine("applicationWillResignActive:");
  lifecycleManager().applicationWillResignActive(application);
}

void OrvaneSDKPublic::applicationDidEnterBackground(platform::Application& application) {
  hookLine("applicationDidEnterBackground:");
  eventPipeline().handleAppDidEnterBackground();
  lifecycleManager().applicationDidEnterBackground(application);
}

void OrvaneSDKPublic::applicationWillEnterForeground(platform::Application& application) {
  hookLine("applicationWillEnterForeground:");
  lifecycleManager().applicationWillEnterForeground(application);
}

void OrvaneSDKPublic::applicationWillTerminate(platform::Application& application) {
  hookLine("applicationWillTerminate:");
  eventPipeline().handleAppWillTerminate();
  lifecycleManager().applicationWillTerminate(application);
}

void OrvaneSDKPublic::applicationDidReceiveMemoryWarning(platform::Application& application) {
  hookLine("applicationDidReceiveMemoryWarning:");
  lifecycleManager().applicationDidReceiveMemoryWarning(application);
}

void OrvaneSDKPublic::applicationDidReceiveRemoteNotification(platform::Application& application,
                                                              const Json& userInfo) {
  hookLine("applicationDidReceiveRemoteNotification:userInfo:");
  lifecycleManager().applicationDidReceiveRemoteNotification(application, userInfo);
}

void OrvaneSDKPublic::applicationDidReceiveLocalNotification(
    platform::Application& application, const platform::LocalNotification& notification) {
  hookLine("applicationDidReceiveLocalNotification:notification:");
  lifecycleManager().applicationDidReceiveLocalNotification(application, notification);
}

bool OrvaneSDKPublic::applicationOpenURL(platform::Application& application,
                                         const platform::URL& url, const Json& options) {
  // Return URLs carry tokens: scheme and host only.
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] applicationOpenURL: %@", lifecycle::loggableURL(url));
  return lifecycleManager().applicationOpenURL(application, url, options);
}

bool OrvaneSDKPublic::applicationContinueUserActivity(
    platform::Application& application, const platform::UserActivity& userActivity,
    const platform::ApplicationDelegate::RestorationHandler& restorationHandler) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] applicationContinueUserActivity: %@",
                   userActivity.activityType);
  return lifecycleManager().applicationContinueUserActivity(application, userActivity,
                                                            restorationHandler);
}

void OrvaneSDKPublic::didRegisterForRemoteNotificationsWithDeviceToken(
    platform::Application&, const std::string& deviceToken) {
  hookLine("application:didRegisterForRemoteNotificationsWithDeviceToken:");
  if (auto manager = firebaseManager()) manager->setAPNSToken(deviceToken);
}

void OrvaneSDKPublic::didFailToRegisterForRemoteNotificationsWithError(platform::Application&,
                                                                       const Error& error) {
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] 远程通知注册失败: %@", error.localizedDescription());
  if (auto manager = firebaseManager()) manager->handleAPNSRegistrationFailure(error);
}

void OrvaneSDKPublic::IninSDK() { IninSDKWithCompletion(nullptr); }

void OrvaneSDKPublic::IninSDKWithCompletion(Completion completion) {
  sharedInstance().initializeSDKWithCompletion(
      [completion = std::move(completion)](bool success, const std::optional<Error>& error) {
        if (success) {
          KVLogUtils::info(kTag, "✅ OrvaneSDK 快速启动成功");
        } else {
          KVLogUtils::error(kTag, "❌ OrvaneSDK 快速启动失败: %@",
                            error ? error->localizedDescription() : std::string());
        }
        if (completion) completion(success, error);
      });
}

}  // namespace orvane
