#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/RemoteNotifications.h"

namespace orvane {

namespace platform::ui {
class ViewController;
}

// What the facade's lifecycle machinery, its push hooks and its analytics operations call of the
// analytics area's Firebase manager, found by the class name "OVFirebaseManager"; the registered
// getter stands for its `shareFirebaseManager`. A missing class means Firebase is not part of
// this build, and the caller goes on without it. Callable from any thread.
struct OVFirebaseManagerByName {
  // The outcome of starting Firebase messaging or of fetching its token.
  struct MessagingResult {
    bool success = false;
    int64_t errorCode = 0;
    std::string errorMessage;
    std::string fcmToken;
  };
  using MessagingCompletion = std::function<void(const MessagingResult&)>;
  using EventCompletion = std::function<void(const std::optional<Error>&)>;
  using PermissionCompletion = std::function<void(bool granted, const std::optional<Error>&)>;
  using FetchCompletion = std::function<void(platform::BackgroundFetchResult)>;

  virtual ~OVFirebaseManagerByName() = default;

  // Launch: configure Firebase once, then the version events.
  virtual void initializeFirebaseIfNeeded() = 0;
  virtual void reportAppVersionEventsOnLaunch() = 0;

  // Analytics. The completion gets no error on the main queue once the event is logged, or at
  // once the manager's own error.
  virtual void logEvent(const std::string& name,
                        const Json& parameters) = 0;  // logEvent:parameters:
  virtual void logEvent(const std::string& name, const Json& parameters,
                        EventCompletion completion) = 0;  // logEvent:parameters:completion:
  virtual void setUserProperty(const std::optional<std::string>& value,
                               const std::string& name) = 0;             // setUserProperty:forName:
  virtual void setUserId(const std::optional<std::string>& userId) = 0;  // setUserId:
  // reportConfiguredFirebaseEventForLevelWin:
  virtual void reportConfiguredFirebaseEventForLevelWin(int64_t level) = 0;

  // Push registration, as the application delegate hears of it.
  virtual void setAPNSToken(const std::optional<std::string>& deviceToken) = 0;  // setAPNSToken:
  // handleAPNSRegistrationFailure:
  virtual void handleAPNSRegistrationFailure(const Error& error) = 0;
  // handleRemoteNotification:fetchCompletionHandler:
  virtual void handleRemoteNotification(const Json& userInfo, FetchCompletion completion) = 0;

  // Messaging. `targetClass` is the class name of the view controller a tap opens.
  virtual bool isFCMInitialized() const = 0;
  // initializeFirebaseMessagingWithCompletion:
  virtual void initializeFirebaseMessagingWithCompletion(MessagingCompletion completion) = 0;
  // initializeFirebaseMessagingWithTargetViewController:completion:
  virtual void initializeFirebaseMessagingWithTargetViewController(
      std::optional<std::string> targetClass, MessagingCompletion completion) = 0;
  virtual std::optional<std::string> getCurrentFCMToken() const = 0;
  // getFCMTokenWithCompletion:
  virtual void getFCMTokenWithCompletion(MessagingCompletion completion) = 0;
  // requestNotificationPermissionWithCompletion:
  virtual void requestNotificationPermissionWithCompletion(PermissionCompletion completion) = 0;
  virtual void handleNotificationTap(const Json& userInfo) = 0;  // handleNotificationTap:
  virtual void handleNotificationTap(
      const Json& userInfo,
      std::shared_ptr<platform::ui::ViewController>
          viewController) = 0;  // handleNotificationTap:viewController:
  virtual bool isFCMNotification(const Json& userInfo) const = 0;  // isFCMNotification:
};

}  // namespace orvane
