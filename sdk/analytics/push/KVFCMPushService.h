#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/vendors/firebase/FirebaseMessaging.h"
#include "sdk/analytics/push/KVFCMNotificationInfo.h"
#include "sdk/analytics/push/KVFCMPushConfig.h"
#include "sdk/analytics/push/KVFCMPushResult.h"
#include "sdk/foundation/byname/KVFCMPushServiceByName.h"

namespace orvane {

namespace platform {
namespace ui {
class ViewController;
}
}  // namespace platform

// What a background fetch for a remote notification brought (UIBackgroundFetchResult).
using KVBackgroundFetchResult = platform::BackgroundFetchResult;

// Connects the application to Firebase Cloud Messaging and the system's notification centre:
// initialisation and the registration token, permission, recognising Firebase messages, showing
// them in the foreground, taps and their navigation, topics. Every step is reported to
// ThinkingData and Firebase Analytics.
//
// Initialisation state, the waiter list, the config, the callbacks and the token cache belong to
// "com.orvanesdk.fcm"; completions and navigation run on the main queue.
class KVFCMPushService : public std::enable_shared_from_this<KVFCMPushService>,
                         public KVFCMPushServiceByName,
                         public platform::vendors::firebase::FirebaseMessagingDelegate,
                         public platform::UserNotificationCenterDelegate,
                         public platform::SharedInstance<KVFCMPushService> {
 public:
  using InitCompletion = std::function<void(const KVFCMPushResult&)>;
  using PermissionCompletion = std::function<void(bool granted, const std::optional<Error>&)>;
  using PermissionCheckCompletion = std::function<void(bool granted)>;
  using NotificationCallback = std::function<void(const Json& userInfo)>;
  using TokenCallback = std::function<void(const std::optional<std::string>& token)>;
  using FetchCompletion = std::function<void(KVBackgroundFetchResult)>;
  using TopicCompletion = std::function<void(const std::optional<Error>&)>;

  static constexpr const char* kErrorDomain = "KVFCMPushService";
  static constexpr int64_t kErrorConfigMissing = -1;
  static constexpr int64_t kErrorNotInitialized = -2;
  static constexpr int64_t kErrorNoToken = -3;
  static constexpr int64_t kErrorConfigureFailed = -4;

  explicit KVFCMPushService(Key);
  static KVFCMPushService& sharedInstance();
  static KVFCMPushService& sharedService() { return sharedInstance(); }

  // initializeFirebaseMessagingWithCompletion:
  void initializeFirebaseMessagingWithCompletion(InitCompletion completion);
  // initializeFirebaseMessagingWithTargetViewController:completion:
  void initializeFirebaseMessagingWithTargetViewController(std::optional<std::string> targetClass,
                                                           InitCompletion completion);
  // initializeFirebaseMessagingWithConfig:completion:
  void initializeFirebaseMessagingWithConfig(std::optional<KVFCMPushConfig> config,
                                             const InitCompletion& completion);

  bool isFCMInitialized() const;
  std::optional<std::string> getCurrentFCMToken() const;
  void getFCMTokenWithCompletion(const InitCompletion& completion);  // getFCMTokenWithCompletion:

  // requestNotificationPermissionWithCompletion:
  void requestNotificationPermissionWithCompletion(const PermissionCompletion& completion);
  // checkNotificationPermissionWithCompletion:
  void checkNotificationPermissionWithCompletion(const PermissionCheckCompletion& completion);

  void setNotificationReceivedCallback(NotificationCallback callback);
  void setTokenRefreshCallback(TokenCallback callback);

  // handleRemoteNotification:fetchCompletionHandler:
  void handleRemoteNotification(const Json& userInfo, const FetchCompletion& completion);
  void setAPNSToken(const std::optional<std::string>& deviceToken);  // setAPNSToken:
  void handleAPNSRegistrationFailure(const Error& error);  // handleAPNSRegistrationFailure:

  // handleNotificationTap: / handleNotificationTap:viewController:
  void handleNotificationTap(const Json& userInfo);
  void handleNotificationTap(const Json& userInfo,
                             std::shared_ptr<platform::ui::ViewController> viewController) override;

  void subscribeToTopic(const std::string& topic, TopicCompletion completion);
  void unsubscribeFromTopic(const std::string& topic, TopicCompletion completion);
  void setUserProperty(const std::string& value,
                       const std::string& key);  // setUserProperty:forKey:
  void setAutoInitEnabled(bool enabled);

  // Whether a payload came from Firebase: Google's keys, a "/topics/" sender, or a flag.
  bool isFCMNotification(const Json& userInfo) const override;  // isFCMNotification:

  // Firebase Messaging delegate.
  void didReceiveRegistrationToken(platform::vendors::firebase::FirebaseMessaging& messaging,
                                   const std::optional<std::string>& fcmToken) override;
  // Notification-centre delegate.
  void willPresentNotification(platform::UserNotificationCenter& center,
                               const platform::UserNotification& notification,
                               PresentationCompletion completion) override;
  void didReceiveNotificationResponse(platform::UserNotificationCenter& center,
                                      const platform::UserNotificationResponse& response,
                                      ResponseCompletion completion) override;

 private:
  void performFCMInitializationWithConfig(const KVFCMPushConfig& config);
  void finishFCMInitializationOnQueueWithResult(const KVFCMPushResult& result);
  void processNotificationTap(const Json& userInfo,
                              std::shared_ptr<platform::ui::ViewController> presenter);
  void navigateToTarget(const std::string& targetClass,
                        std::shared_ptr<platform::ui::ViewController> presenter);
  KVFCMPushConfig configSnapshot() const;
  NotificationCallback notificationCallbackSnapshot() const;
  void changeTopic(const std::string& topic, bool subscribe, const TopicCompletion& completion);

  platform::dispatch::Queue fcmQueue_;
  bool fcmInitialized_ = false;
  bool fcmInitializing_ = false;
  KVFCMPushConfig currentConfig_ = KVFCMPushConfig::defaultConfig();
  NotificationCallback notificationReceivedCallback_;
  TokenCallback tokenRefreshCallback_;
  std::optional<std::string> cachedFCMToken_;
  std::vector<InitCompletion> pendingInitCompletions_;
};

}  // namespace orvane
