#include "sdk/analytics/push/OVFirebaseClasses.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "sdk/analytics/push/KVFCMPushService.h"
#include "sdk/analytics/push/OVFirebaseManager.h"
#include "sdk/foundation/byname/KVFCMPushServiceByName.h"
#include "sdk/foundation/byname/OVFirebaseManagerByName.h"

namespace orvane::analytics::push {

namespace {

using MessagingResult = OVFirebaseManagerByName::MessagingResult;

KVFCMPushService::InitCompletion relayed(OVFirebaseManagerByName::MessagingCompletion completion) {
  if (!completion) return nullptr;
  return [completion = std::move(completion)](const KVFCMPushResult& result) {
    completion(
        MessagingResult{result.success, result.errorCode, result.errorMessage, result.fcmToken});
  };
}

// The manager's slice. The push results are records of this area, so the slice carries its own
// copy of them, and this relay stands between the two.
class FirebaseManagerSlice final : public OVFirebaseManagerByName {
 public:
  explicit FirebaseManagerSlice(std::shared_ptr<OVFirebaseManager> manager)
      : manager_(std::move(manager)) {}

  void initializeFirebaseIfNeeded() override { manager_->initializeFirebaseIfNeeded(); }
  void reportAppVersionEventsOnLaunch() override { manager_->reportAppVersionEventsOnLaunch(); }

  void logEvent(const std::string& name, const Json& parameters) override {
    manager_->logEvent(name, parameters);
  }
  void logEvent(const std::string& name, const Json& parameters,
                EventCompletion completion) override {
    manager_->logEvent(name, parameters, std::move(completion));
  }
  void setUserProperty(const std::optional<std::string>& value, const std::string& name) override {
    manager_->setUserProperty(value, name);
  }
  void setUserId(const std::optional<std::string>& userId) override { manager_->setUserId(userId); }
  void reportConfiguredFirebaseEventForLevelWin(int64_t level) override {
    manager_->reportConfiguredFirebaseEventForLevelWin(level);
  }

  void setAPNSToken(const std::optional<std::string>& deviceToken) override {
    manager_->setAPNSToken(deviceToken);
  }
  void handleAPNSRegistrationFailure(const Error& error) override {
    manager_->handleAPNSRegistrationFailure(error);
  }
  void handleRemoteNotification(const Json& userInfo, FetchCompletion completion) override {
    manager_->handleRemoteNotification(userInfo, std::move(completion));
  }

  bool isFCMInitialized() const override { return manager_->isFCMInitialized(); }
  void initializeFirebaseMessagingWithCompletion(MessagingCompletion completion) override {
    manager_->initializeFirebaseMessagingWithCompletion(relayed(std::move(completion)));
  }
  void initializeFirebaseMessagingWithTargetViewController(
      std::optional<std::string> targetClass, MessagingCompletion completion) override {
    manager_->initializeFirebaseMessagingWithTargetViewController(std::move(targetClass),
                                                                  relayed(std::move(completion)));
  }
  std::optional<std::string> getCurrentFCMToken() const override {
    return manager_->getCurrentFCMToken();
  }
  void getFCMTokenWithCompletion(MessagingCompletion completion) override {
    manager_->getFCMTokenWithCompletion(relayed(std::move(completion)));
  }
  void requestNotificationPermissionWithCompletion(PermissionCompletion completion) override {
    manager_->requestNotificationPermissionWithCompletion(std::move(completion));
  }
  void handleNotificationTap(const Json& userInfo) override {
    manager_->handleNotificationTap(userInfo);
  }
  void handleNotificationTap(
      const Json& userInfo, std::shared_ptr<platform::ui::ViewController> viewController) override {
    manager_->handleNotificationTap(userInfo, std::move(viewController));
  }
  bool isFCMNotification(const Json& userInfo) const override {
    return manager_->isFCMNotification(userInfo);
  }

 private:
  std::shared_ptr<OVFirebaseManager> manager_;
};

}  // namespace

void registerFirebaseClasses(platform::ClassRegistry& registry) {
  // A lookup while the process is going down finds nothing rather than re-creating a service.
  registry.registerInstance<OVFirebaseManagerByName>(
      "OVFirebaseManager",
      []() -> std::shared_ptr<OVFirebaseManagerByName> {
        auto manager = OVFirebaseManager::sharedUnlessTearingDown();
        if (!manager) return nullptr;
        return std::make_shared<FirebaseManagerSlice>(std::move(manager));
      },
      {"+shareFirebaseManager",
       "-initializeFirebaseIfNeeded",
       "-reportAppVersionEventsOnLaunch",
       "-logEvent:parameters:",
       "-logEvent:parameters:completion:",
       "-setUserProperty:forName:",
       "-setUserId:",
       "-reportConfiguredFirebaseEventForLevelWin:",
       "-setAPNSToken:",
       "-handleAPNSRegistrationFailure:",
       "-handleRemoteNotification:fetchCompletionHandler:",
       "-isFCMInitialized",
       "-initializeFirebaseMessagingWithCompletion:",
       "-initializeFirebaseMessagingWithTargetViewController:completion:",
       "-getCurrentFCMToken",
       "-getFCMTokenWithCompletion:",
       "-requestNotificationPermissionWithCompletion:",
       "-handleNotificationTap:",
       "-handleNotificationTap:viewController:",
       "-isFCMNotification:"});
  registry.registerInstance<KVFCMPushServiceByName>(
      "KVFCMPushService",
      []() -> std::shared_ptr<KVFCMPushServiceByName> {
        return KVFCMPushService::sharedUnlessTearingDown();
      },
      {"+sharedService", "-handleNotificationTap:viewController:", "-isFCMNotification:"});
}

}  // namespace orvane::analytics::push
