#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/analytics/push/KVFCMPushService.h"
#include "sdk/analytics/push/KVFCMService.h"

namespace orvane {

// Server-configured buy-side events: event name -> the values that fire it, in the order first
// configured.
using OVFirebaseEventConfig = std::vector<std::pair<std::string, std::vector<std::string>>>;

// "name:v1&v2;name2:v3" as the startup switches carry it; bad pieces are skipped with a warning.
OVFirebaseEventConfig OVParseFirebaseEventConfig(const std::optional<std::string>& value);
// A Firebase-safe event name: letters, digits and "_", starting with a letter ("ov_" put in
// front otherwise), at most 40 characters. None for a blank name.
std::optional<std::string> OVSanitizeFirebaseEventName(const std::string& name);

// Configures Firebase, logs Analytics events and user properties, reports the app version and
// upgrades, logs the configured level-win and purchase events, and passes messaging calls through
// to the push services. Callable from any thread.
class OVFirebaseManager : public std::enable_shared_from_this<OVFirebaseManager>,
                          public platform::SharedInstance<OVFirebaseManager> {
 public:
  using Completion = std::function<void(const std::optional<Error>&)>;

  static constexpr const char* kErrorDomain = "OVFirebaseManager";
  static constexpr int64_t kErrorEmptyName = -1;
  static constexpr int64_t kErrorNotInitialized = -2;
  static constexpr const char* kLastReportedVersionKey =
      "com.orvanesdk.firebase.last_reported_version";

  explicit OVFirebaseManager(Key);
  static OVFirebaseManager& shareFirebaseManager();
  static OVFirebaseManager& sharedInstance() { return shareFirebaseManager(); }

  void initializeFirebaseIfNeeded();
  void reportAppVersionEventsOnLaunch();

  void logEvent(const std::string& name, const Json& parameters);  // logEvent:parameters:
  void logEvent(const std::string& name, const Json& parameters,
                const Completion& completion);  // logEvent:parameters:completion:
  void setUserProperty(const std::optional<std::string>& value,
                       const std::string& name);             // setUserProperty:forName:
  void setUserId(const std::optional<std::string>& userId);  // setUserId:

  // reportConfiguredFirebaseEventForLevelWin:
  void reportConfiguredFirebaseEventForLevelWin(int64_t level);
  // reportConfiguredFirebaseEventForPurchaseProductId:
  void reportConfiguredFirebaseEventForPurchaseProductId(
      const std::optional<std::string>& productId);

  // Messaging, passed through to KVFCMPushService.
  void setAPNSToken(const std::optional<std::string>& deviceToken);
  void handleAPNSRegistrationFailure(const Error& error);
  void handleRemoteNotification(const Json& userInfo, KVFCMPushService::FetchCompletion completion);
  bool isFCMInitialized() const;
  void initializeFirebaseMessagingWithCompletion(KVFCMPushService::InitCompletion completion);
  void initializeFirebaseMessagingWithTargetViewController(
      std::optional<std::string> targetClass, KVFCMPushService::InitCompletion completion);
  void initializeFirebaseMessagingWithConfig(std::optional<KVFCMPushConfig> config,
                                             KVFCMPushService::InitCompletion completion);
  std::optional<std::string> getCurrentFCMToken() const;
  void getFCMTokenWithCompletion(KVFCMPushService::InitCompletion completion);
  void requestNotificationPermissionWithCompletion(
      KVFCMPushService::PermissionCompletion completion);
  void checkNotificationPermissionWithCompletion(
      KVFCMPushService::PermissionCheckCompletion completion);
  void setNotificationReceivedCallback(KVFCMPushService::NotificationCallback callback);
  void setTokenRefreshCallback(KVFCMPushService::TokenCallback callback);
  void handleNotificationTap(const Json& userInfo);
  void handleNotificationTap(const Json& userInfo,
                             std::shared_ptr<platform::ui::ViewController> viewController);
  void subscribeToTopic(const std::string& topic, KVFCMPushService::TopicCompletion completion);
  void unsubscribeFromTopic(const std::string& topic, KVFCMPushService::TopicCompletion completion);
  // The messaging service's property call, which only logs.
  void setUserPropertyForKey(const std::string& value,
                             const std::string& key);  // setUserProperty:forKey:
  void setAutoInitEnabled(bool enabled);
  bool isFCMNotification(const Json& userInfo) const;

  // Token upload, passed through to KVFCMService.
  // uploadFCMTokenWithAppId:uuid:fcmToken:success:failure:
  std::shared_ptr<KVNetworkTask> uploadFCMTokenWithAppId(const std::optional<std::string>& appId,
                                                         const std::optional<std::string>& uuid,
                                                         const std::optional<std::string>& fcmToken,
                                                         KVFCMService::Success success,
                                                         KVFCMService::Failure failure);
  // uploadFCMTokenWithRequest:success:failure:
  std::shared_ptr<KVNetworkTask> uploadFCMTokenWithRequest(
      const std::optional<KVFCMRequest>& request, KVFCMService::Success success,
      KVFCMService::Failure failure);

  // firebaseRegisterForRemoteNotificationsApplication:
  void firebaseRegisterForRemoteNotificationsApplication();

 private:
  static bool isFirebaseConfigured();
};

}  // namespace orvane
