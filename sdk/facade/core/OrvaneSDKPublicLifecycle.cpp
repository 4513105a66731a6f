// The facade's log switch and the application life-cycle hooks the shell calls.
#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/QueueAssert.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/byname/OVFirebaseManagerByName.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagGeneral;

void hookLine(const char* hook) { KVLogUtils::info(kTag, "[OrvaneSDKPublic] %s", hook); }

std::shared_ptr<OVFirebaseManagerByName> firebaseManager() {
  return platform::ClassRegistry::instance<OVFirebaseManagerByName>("OVFirebaseManager");
}

}  // namespace

void OrvaneSDKPublic::setLogEnabled(bool enabled) {
  logEnabled_ = enabled;
  KVLogUtils::enableLog(enabled);
  if (!enabled) KVLogUtils::removeLogMonitor();
  KVLogUtils::info(KVLogTagGeneral,
                   enabled ? "📝 外部接口已开启日志输出" : "📝 外部接口已关闭日志输出");
}

bool OrvaneSDKPublic::applicationDidFinishLaunching(platform::Application&, const Json&) {
  ORVANE_ASSERT_MAIN_THREAD();
  hookLine("applicationDidFinishLaunching:withOptions:");
  return true;
}

void OrvaneSDKPublic::applicationDidBecomeActive(platform::Application&) {
  hookLine("applicationDidBecomeActive:");
}

void OrvaneSDKPublic::applicationWillResignActive(platform::Application&) {
  hookLine("applicationWillResignActive:");
}

void OrvaneSDKPublic::applicationDidEnterBackground(platform::Application&) {
  hookLine("applicationDidEnterBackground:");
}

void OrvaneSDKPublic::applicationWillEnterForeground(platform::Application&) {
  hookLine("applicationWillEnterForeground:");
}

void OrvaneSDKPublic::applicationWillTerminate(platform::Application&) {
  hookLine("applicationWillTerminate:");
}

void OrvaneSDKPublic::applicationDidReceiveMemoryWarning(platform::Application&) {
  hookLine("applicationDidReceiveMemoryWarning:");
}

void OrvaneSDKPublic::applicationDidReceiveRemoteNotification(platform::Application&, const Json&) {
  hookLine("applicationDidReceiveRemoteNotification:userInfo:");
}

void OrvaneSDKPublic::applicationDidReceiveLocalNotification(platform::Application&,
                                                             const platform::LocalNotification&) {
  hookLine("applicationDidReceiveLocalNotification:notification:");
}

bool OrvaneSDKPublic::applicationOpenURL(platform::Application&, const platform::URL& url,
                                         const Json&) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] applicationOpenURL: %@", url.absoluteString());
  return false;
}

bool OrvaneSDKPublic::applicationContinueUserActivity(
    platform::Application&, const platform::UserActivity& userActivity,
    const platform::ApplicationDelegate::RestorationHandler&) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] applicationContinueUserActivity: %@",
                   userActivity.activityType);
  return false;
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

}  // namespace orvane
