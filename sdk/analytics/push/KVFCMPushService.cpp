#include "sdk/analytics/push/KVFCMPushService.h"

#include "platform/base/Description.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/Window.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"
#include "platform/vendors/firebase/FirebaseApp.h"
#include "sdk/analytics/push/OVPushEngagementManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

using platform::UserNotificationCenter;
using platform::dispatch::mainQueue;
using platform::vendors::firebase::FirebaseAnalytics;
using platform::vendors::firebase::FirebaseApp;
using platform::vendors::firebase::FirebaseMessaging;
namespace PresentationOption = platform::UserNotificationPresentationOption;

constexpr auto kTag = KVLogTagFirebase;
constexpr const char* kGoogleKeys[] = {"gcm.message_id", "google.c.a.e", "google.c.a.c_id",
                                       "google.c.a.c_l", "google.c.a.ts"};

std::string fingerprint(const std::optional<std::string>& token) {
  return KVLogUtils::tokenFingerprintForLogging(token);
}

Error pushError(int64_t code, const std::string& description) {
  return Error::withDescription(KVFCMPushService::kErrorDomain, code, description);
}

void track(const std::string& key, const Json& properties) {
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(key, properties);
}

// The common ThinkingData properties of a push event.
Json thinkingProperties(const KVFCMNotificationInfo& info, const char* source) {
  return Json{{"w_push_platform", "fcm"},
              {"w_push_source", source},
              {"w_push_title", info.title},
              {"w_push_body", info.body},
              {"w_has_custom_data", info.hasCustomData() ? 1 : 0}};
}

// The common Firebase parameters of a push event; campaign and template ids when the sender set
// them.
Json firebaseParameters(const KVFCMNotificationInfo& info, const Json& userInfo,
                        const char* source) {
  Json parameters{{"push_platform", "fcm"},
                  {"push_source", source},
                  {"push_title", info.title},
                  {"push_body", info.body},
                  {"has_custom_data", info.hasCustomData() ? 1 : 0}};
  for (const char* key : {"campaign_id", "template_id"}) {
    const std::string text = KVJSONUtils::textMember(userInfo, key).value_or("");
    if (!text.empty()) parameters[key] = text;
  }
  return parameters;
}

std::string titleOrPlaceholder(const KVFCMNotificationInfo& info) {
  return info.title.empty() ? std::string("无标题") : info.title;
}

}  // namespace

KVFCMPushService::KVFCMPushService(Key)
    : fcmQueue_(platform::dispatch::Queue::serial("com.orvanesdk.fcm")) {
  KVLogUtils::info(kTag, "KVFCMPushService initialized");
}

KVFCMPushService& KVFCMPushService::sharedInstance() { return ref(); }

void KVFCMPushService::initializeFirebaseMessagingWithCompletion(InitCompletion completion) {
  initializeFirebaseMessagingWithConfig(KVFCMPushConfig::defaultConfig(), std::move(completion));
}

void KVFCMPushService::initializeFirebaseMessagingWithTargetViewController(
    std::optional<std::string> targetClass, InitCompletion completion) {
  initializeFirebaseMessagingWithConfig(
      KVFCMPushConfig::configWithTargetViewControllerClass(std::move(targetClass)),
      std::move(completion));
}

void KVFCMPushService::initializeFirebaseMessagingWithConfig(std::optional<KVFCMPushConfig> config,
                                                             const InitCompletion& completion) {
  KVLogUtils::info(kTag, "收到FCM初始化请求: %@",
                   config ? config->description() : std::string("(null)"));
  if (!config) {
    KVLogUtils::error(kTag, "FCM初始化失败: 配置为空");
    if (completion) {
      mainQueue().async([completion] {
        completion(KVFCMPushResult::failureWithCode(kErrorConfigMissing, "FCM配置不能为空"));
      });
    }
    return;
  }
  track("SDK_push_init", {{"w_push_platform", "fcm"},
                          {"w_show_in_foreground", config->showNotificationInForeground},
                          {"w_auto_handle_tap", config->autoHandleNotificationTap},
                          {"w_target_class", config->targetViewControllerClass.value_or("")}});
  KVLogUtils::info(
      kTag, "📊 推送初始化埋点: platform=fcm, show_in_foreground=%@, auto_handle_tap=%@",
      Json(config->showNotificationInForeground), Json(config->autoHandleNotificationTap));

  fcmQueue_.async([weak = weak_from_this(), config = *config, completion] {
    auto self = weak.lock();
    if (!self) return;
    self->currentConfig_ = config;
    if (self->fcmInitialized_) {
      KVLogUtils::info(kTag, "FCM已经初始化，更新配置后返回缓存结果");
      if (completion) {
        mainQueue().async([completion, token = self->cachedFCMToken_.value_or("")] {
          completion(KVFCMPushResult::successWithToken(token));
        });
      }
      return;
    }
    self->pendingInitCompletions_.push_back(completion);
    if (self->fcmInitializing_) {
      KVLogUtils::info(kTag, "FCM正在初始化，本次请求将复用进行中的初始化结果");
      return;
    }
    self->fcmInitializing_ = true;
    KVLogUtils::info(kTag, "开始初始化FCM推送服务: %@", config.description());
    self->performFCMInitializationWithConfig(config);
  });
}

void KVFCMPushService::performFCMInitializationWithConfig(const KVFCMPushConfig& config) {
  KVLogUtils::info(kTag, "开始FCM初始化");
  if (!FirebaseApp::defaultApp()) {
    FirebaseApp::configure();
    if (!FirebaseApp::defaultApp()) {
      // The real library stops the process here; a missing service file is a failure instead.
      const std::string reason = "Firebase App 配置失败: GoogleService-Info.plist 不可用";
      KVLogUtils::error(kTag, "FCM初始化异常: %@", reason);
      finishFCMInitializationOnQueueWithResult(
          KVFCMPushResult::failureWithCode(kErrorConfigureFailed, reason));
      return;
    }
    KVLogUtils::info(kTag, "Firebase App 配置完成");
  }
  FirebaseMessaging::messaging().setDelegate(
      std::static_pointer_cast<platform::vendors::firebase::FirebaseMessagingDelegate>(
          shared_from_this()));
  UserNotificationCenter::currentNotificationCenter().setDelegate(
      std::static_pointer_cast<platform::UserNotificationCenterDelegate>(shared_from_this()));
  FirebaseMessaging::messaging().tokenWithCompletion(
      [weak = weak_from_this(), config](const std::optional<std::string>& token,
                                        const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        self->fcmQueue_.async([weak, config, token, error] {
          auto self = weak.lock();
          if (!self) return;
          if (error || !token || token->empty()) {
            const Error failure = error.value_or(pushError(kErrorNoToken, "FCM令牌为空"));
            KVLogUtils::error(kTag, "FCM初始化失败: %@", failure.localizedDescription());
            self->finishFCMInitializationOnQueueWithResult(
                KVFCMPushResult::failureWithCode(failure.code, failure.localizedDescription()));
            return;
          }
          self->fcmInitialized_ = true;
          self->cachedFCMToken_ = token;
          KVLogUtils::info(kTag, "FCM初始化成功: %@", fingerprint(token));
          self->finishFCMInitializationOnQueueWithResult(KVFCMPushResult::successWithToken(*token));
        });
      });
}

void KVFCMPushService::finishFCMInitializationOnQueueWithResult(const KVFCMPushResult& result) {
  fcmQueue_.async([weak = weak_from_this(), result] {
    auto self = weak.lock();
    if (!self) return;
    auto waiters = std::move(self->pendingInitCompletions_);
    self->pendingInitCompletions_.clear();
    self->fcmInitializing_ = false;
    mainQueue().async([waiters = std::move(waiters), result] {
      for (const auto& waiter : waiters) {
        if (waiter) waiter(result);
      }
    });
  });
}

bool KVFCMPushService::isFCMInitialized() const {
  bool initialized = false;
  fcmQueue_.sync([&] { initialized = fcmInitialized_; });
  return initialized;
}

std::optional<std::string> KVFCMPushService::getCurrentFCMToken() const {
  std::optional<std::string> token;
  fcmQueue_.sync([&] { token = cachedFCMToken_; });
  return token;
}

KVFCMPushConfig KVFCMPushService::configSnapshot() const {
  KVFCMPushConfig config;
  fcmQueue_.sync([&] { config = currentConfig_; });
  return config;
}

KVFCMPushService::NotificationCallback KVFCMPushService::notificationCallbackSnapshot() const {
  NotificationCallback callback;
  fcmQueue_.sync([&] { callback = notificationReceivedCallback_; });
  return callback;
}

void KVFCMPushService::getFCMTokenWithCompletion(const InitCompletion& completion) {
  if (!isFCMInitialized()) {
    if (completion) {
      mainQueue().async([completion] {
        completion(KVFCMPushResult::failureWithCode(kErrorNotInitialized, "FCM未初始化"));
      });
    }
    return;
  }
  fcmQueue_.async([weak = weak_from_this(), completion] {
    FirebaseMessaging::messaging().tokenWithCompletion([weak, completion](
                                                           const std::optional<std::string>& token,
                                                           const std::optional<Error>& error) {
      auto self = weak.lock();
      if (!self) return;
      self->fcmQueue_.async([weak, completion, token, error] {
        auto self = weak.lock();
        if (!self) return;
        KVFCMPushResult result;
        if (error || !token || token->empty()) {
          const Error failure = error.value_or(pushError(kErrorNoToken, "FCM令牌为空"));
          KVLogUtils::error(kTag, "获取FCM令牌失败: %@", failure.localizedDescription());
          result = KVFCMPushResult::failureWithCode(failure.code, failure.localizedDescription());
        } else {
          self->cachedFCMToken_ = token;
          KVLogUtils::info(kTag, "获取FCM令牌成功: %@", fingerprint(token));
          result = KVFCMPushResult::successWithToken(*token);
        }
        if (completion) mainQueue().async([completion, result] { completion(result); });
      });
    });
  });
}

void KVFCMPushService::requestNotificationPermissionWithCompletion(
    const PermissionCompletion& completion) {
  mainQueue().async([completion] {
    platform::RemoteNotifications::registerForRemoteNotifications();
    namespace Option = platform::UserNotificationAuthorizationOption;
    UserNotificationCenter::currentNotificationCenter().requestAuthorizationWithOptions(
        Option::Alert | Option::Sound | Option::Badge,
        [completion](bool granted, const std::optional<Error>& error) {
          const std::string errorText =
              error ? error->localizedDescription() : std::string("(null)");
          KVLogUtils::info(kTag, "通知权限请求结果: granted=%@, error=%@", Json(granted),
                           errorText);
          Json properties{{"w_push_platform", "fcm"}, {"w_permission_granted", granted}};
          if (error) {
            properties["w_error_code"] = error->code;
            properties["w_error_message"] = error->localizedDescription();
          }
          track("SDK_push_permission", properties);
          KVLogUtils::info(kTag, "📊 推送权限埋点: platform=fcm, granted=%@, error=%@",
                           Json(granted),
                           error ? error->localizedDescription() : std::string("无错误"));
          FirebaseAnalytics::logEventWithName(
              granted ? "push_permission_granted" : "push_permission_denied",
              {{"push_platform", "fcm"}});
          OVUserProfileManager::sharedManager().updatePushPermissionGranted(granted);
          OVPushEngagementManager::sharedManager().updateNotificationOptIn(granted);
          if (completion) {
            mainQueue().async([completion, granted, error] { completion(granted, error); });
          }
        });
  });
}

void KVFCMPushService::checkNotificationPermissionWithCompletion(
    const PermissionCheckCompletion& completion) {
  UserNotificationCenter::currentNotificationCenter().getNotificationSettingsWithCompletionHandler(
      [completion](const platform::UserNotificationSettings& settings) {
        using Status = platform::UserNotificationAuthorizationStatus;
        const auto status = settings.authorizationStatus;
        KVLogUtils::info(kTag, "当前通知权限状态: %ld", static_cast<int64_t>(status));
        const bool granted = status == Status::Authorized || status == Status::Provisional ||
                             status == Status::Ephemeral;
        OVUserProfileManager::sharedManager().updatePushPermissionGranted(granted);
        OVPushEngagementManager::sharedManager().updateNotificationOptIn(granted);
        if (completion) mainQueue().async([completion, granted] { completion(granted); });
      });
}

void KVFCMPushService::setNotificationReceivedCallback(NotificationCallback callback) {
  KVLogUtils::info(kTag, "设置通知接收回调: %@", callback ? "已设置" : "已清除");
  fcmQueue_.async([weak = weak_from_this(), callback = std::move(callback)] {
    if (auto self = weak.lock()) self->notificationReceivedCallback_ = callback;
  });
}

void KVFCMPushService::setTokenRefreshCallback(TokenCallback callback) {
  KVLogUtils::info(kTag, "设置令牌刷新回调: %@", callback ? "已设置" : "已清除");
  fcmQueue_.async([weak = weak_from_this(), callback = std::move(callback)] {
    if (auto self = weak.lock()) self->tokenRefreshCallback_ = callback;
  });
}

void KVFCMPushService::handleRemoteNotification(const Json& userInfo,
                                                const FetchCompletion& completion) {
  if (!isFCMNotification(userInfo)) {
    KVLogUtils::info(kTag, "忽略非FCM远程通知: %@", userInfo);
    if (completion) completion(KVBackgroundFetchResult::NoData);
    return;
  }
  KVLogUtils::info(kTag, "处理远程通知: %@", userInfo);
  const auto info = KVFCMNotificationInfo::infoWithUserInfo(userInfo, "Remote");
  track("SDK_push_received", thinkingProperties(info, "remote"));
  KVLogUtils::info(kTag, "📊 推送接收埋点: platform=fcm, source=remote, title=%@",
                   titleOrPlaceholder(info));
  FirebaseAnalytics::logEventWithName("push_received",
                                      firebaseParameters(info, userInfo, "remote"));
  if (auto callback = notificationCallbackSnapshot()) callback(userInfo);
  if (auto handler = configSnapshot().customDataHandler; handler && info.hasCustomData()) {
    handler(info.customData);
  }
  if (completion) completion(KVBackgroundFetchResult::NewData);
}

void KVFCMPushService::setAPNSToken(const std::optional<std::string>& deviceToken) {
  if (!deviceToken || deviceToken->empty()) {
    KVLogUtils::error(kTag, "APNs Token为空");
    return;
  }
  KVLogUtils::info(kTag, "设置APNs Token");
  FirebaseMessaging::messaging().setAPNSToken(deviceToken);
}

void KVFCMPushService::handleAPNSRegistrationFailure(const Error& error) {
  KVLogUtils::error(kTag, "APNs注册失败: %@", error.localizedDescription());
}

void KVFCMPushService::handleNotificationTap(const Json& userInfo) {
  processNotificationTap(userInfo, nullptr);
}

void KVFCMPushService::handleNotificationTap(
    const Json& userInfo, std::shared_ptr<platform::ui::ViewController> viewController) {
  processNotificationTap(userInfo, std::move(viewController));
}

void KVFCMPushService::processNotificationTap(
    const Json& userInfo, std::shared_ptr<platform::ui::ViewController> presenter) {
  if (!isFCMNotification(userInfo)) {
    KVLogUtils::info(kTag, "忽略非FCM通知点击: %@", userInfo);
    return;
  }
  KVLogUtils::info(kTag, "处理通知点击: %@", userInfo);
  const auto config = configSnapshot();
  const auto info = KVFCMNotificationInfo::infoWithUserInfo(userInfo, "Tap");
  Json properties = thinkingProperties(info, "tap");
  properties["w_auto_handle"] = config.autoHandleNotificationTap;
  track("SDK_push_click", properties);
  KVLogUtils::info(kTag, "📊 推送点击埋点: platform=fcm, title=%@, auto_handle=%@",
                   titleOrPlaceholder(info), Json(config.autoHandleNotificationTap));
  auto& engagement = OVPushEngagementManager::sharedManager();
  // Read before this tap is recorded: the event tells how long the player had stayed away.
  Json parameters = firebaseParameters(info, userInfo, "tap");
  parameters["days_since_last_open"] = engagement.daysSinceLastPushOpen();
  parameters["engagement_level"] = engagement.engagementLevelString();
  FirebaseAnalytics::logEventWithName("push_click", parameters);
  engagement.recordPushClick();
  if (auto callback = notificationCallbackSnapshot()) callback(userInfo);

  if (!config.autoHandleNotificationTap || !config.targetViewControllerClass ||
      config.targetViewControllerClass->empty()) {
    return;
  }
  mainQueue().async([weak = weak_from_this(), target = *config.targetViewControllerClass,
                     presenter = std::move(presenter)] {
    if (auto self = weak.lock()) self->navigateToTarget(target, presenter);
  });
}

void KVFCMPushService::navigateToTarget(const std::string& targetClass,
                                        std::shared_ptr<platform::ui::ViewController> presenter) {
  auto& engagement = OVPushEngagementManager::sharedManager();
  FirebaseAnalytics::logEventWithName(
      "push_deep_link_arrive",
      {{"push_platform", "fcm"}, {"engagement_level", engagement.engagementLevelString()}});
  engagement.recordPushDeepLinkArrive();

  const bool given = presenter != nullptr;
  if (!presenter) {
    const auto windows = platform::ui::ApplicationWindows::windows();
    if (!windows.empty()) presenter = windows.front()->rootViewController();
  }
  auto target = platform::ui::ViewControllerClass::makeNamed(targetClass);
  if (!presenter || !target) {
    KVLogUtils::warning(kTag, "导航到目标页面失败: %@", targetClass);
    return;
  }
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(presenter);
  if (!navigation) navigation = presenter->navigationController();
  if (navigation) {
    navigation->pushViewController(target, true);
  } else {
    presenter->presentViewController(target, true);
  }
  KVLogUtils::info(kTag, given ? "在指定视图控制器上导航到目标页面: %@" : "导航到目标页面: %@",
                   targetClass);
}

void KVFCMPushService::subscribeToTopic(const std::string& topic, TopicCompletion completion) {
  changeTopic(topic, true, std::move(completion));
}

void KVFCMPushService::unsubscribeFromTopic(const std::string& topic, TopicCompletion completion) {
  changeTopic(topic, false, std::move(completion));
}

void KVFCMPushService::changeTopic(const std::string& topic, bool subscribe,
                                   const TopicCompletion& completion) {
  if (!isFCMInitialized()) {
    if (completion) {
      mainQueue().async(
          [completion] { completion(pushError(kErrorNotInitialized, "FCM未初始化")); });
    }
    return;
  }
  KVLogUtils::info(kTag, subscribe ? "订阅主题: %@" : "取消订阅主题: %@", topic);
  auto answer = [topic, subscribe, completion](const std::optional<Error>& error) {
    if (error) {
      KVLogUtils::error(kTag, subscribe ? "订阅主题失败: %@" : "取消订阅主题失败: %@",
                        error->localizedDescription());
    } else {
      KVLogUtils::info(kTag, subscribe ? "订阅主题成功: %@" : "取消订阅主题成功: %@", topic);
    }
    if (completion) mainQueue().async([completion, error] { completion(error); });
  };
  if (subscribe) {
    FirebaseMessaging::messaging().subscribeToTopic(topic, answer);
  } else {
    FirebaseMessaging::messaging().unsubscribeFromTopic(topic, answer);
  }
}

void KVFCMPushService::setUserProperty(const std::string& value, const std::string& key) {
  KVLogUtils::info(kTag, "设置用户属性: %@=%@", key, value);
  KVLogUtils::info(kTag, "用户属性设置完成: %@=%@", key, value);
}

void KVFCMPushService::setAutoInitEnabled(bool enabled) {
  const char* text = enabled ? "启用" : "禁用";
  KVLogUtils::info(kTag, "设置自动初始化: %@", text);
  FirebaseMessaging::messaging().setAutoInitEnabled(enabled);
  KVLogUtils::info(kTag, "Firebase Messaging 自动初始化设置完成: %@", text);
}

bool KVFCMPushService::isFCMNotification(const Json& userInfo) const {
  if (!userInfo.is_object()) return false;
  bool result = false;
  for (const char* key : kGoogleKeys) result = result || userInfo.contains(key);
  if (!result) {
    const auto from = KVJSONUtils::stringMember(userInfo, "from");
    result = from && from->rfind("/topics/", 0) == 0;
  }
  for (const char* key : {"fcm_notification", "from_fcm"}) {
    const Json* flag = KVJSONUtils::member(userInfo, key);
    result = result || (flag && flag->is_boolean() && flag->get<bool>());
  }
  KVLogUtils::debug(kTag, "检查FCM通知: %@ (结果: %@)", userInfo, result ? "是" : "否");
  return result;
}

void KVFCMPushService::didReceiveRegistrationToken(FirebaseMessaging& /*messaging*/,
                                                   const std::optional<std::string>& fcmToken) {
  KVLogUtils::info(kTag, "FCM令牌刷新: %@", fingerprint(fcmToken));
  const std::string token = fcmToken.value_or("");
  track("SDK_push_token_refresh", {{"w_push_platform", "fcm"},
                                   {"w_token_length", static_cast<int64_t>(token.size())},
                                   {"w_token_prefix", token.substr(0, 10)}});
  KVLogUtils::info(kTag, "📊 FCM令牌刷新埋点: platform=fcm, token_length=%@,fcmtoken=%@",
                   Json(static_cast<int64_t>(token.size())), fingerprint(fcmToken));
  OVUserProfileManager::sharedManager().appendPushIdentifier(token);
  fcmQueue_.async([weak = weak_from_this(), fcmToken] {
    auto self = weak.lock();
    if (!self) return;
    self->cachedFCMToken_ = fcmToken;
    if (auto callback = self->tokenRefreshCallback_) {
      mainQueue().async([callback, fcmToken] { callback(fcmToken); });
    }
  });
}

void KVFCMPushService::willPresentNotification(platform::UserNotificationCenter& /*center*/,
                                               const platform::UserNotification& notification,
                                               PresentationCompletion completion) {
  const Json& userInfo = notification.content.userInfo;
  KVLogUtils::info(kTag, "前台收到通知: %@", userInfo);
  constexpr auto kShown =
      PresentationOption::Banner | PresentationOption::Sound | PresentationOption::Badge;
  if (!isFCMNotification(userInfo)) {
    if (completion) completion(kShown);
    return;
  }
  auto info = KVFCMNotificationInfo::infoWithUserInfo(userInfo, "Foreground");
  // The system has the title and body even when the payload's own members are missing.
  if (info.title.empty()) info.title = notification.content.title;
  if (info.body.empty()) info.body = notification.content.body;
  const bool willShow = configSnapshot().showNotificationInForeground;
  Json properties = thinkingProperties(info, "foreground");
  properties["w_will_show"] = willShow;
  track("SDK_push_show", properties);
  KVLogUtils::info(kTag, "📊 推送前台展示埋点: platform=fcm, title=%@, will_show=%@",
                   titleOrPlaceholder(info), Json(willShow));
  Json parameters = firebaseParameters(info, userInfo, "foreground");
  parameters["will_show"] = willShow ? 1 : 0;
  FirebaseAnalytics::logEventWithName("push_show", parameters);
  if (auto callback = notificationCallbackSnapshot()) callback(userInfo);
  if (completion) completion(willShow ? kShown : PresentationOption::None);
}

void KVFCMPushService::didReceiveNotificationResponse(
    platform::UserNotificationCenter& /*center*/,
    const platform::UserNotificationResponse& response, ResponseCompletion completion) {
  handleNotificationTap(response.notification.content.userInfo);
  if (completion) completion();
}

}  // namespace orvane
