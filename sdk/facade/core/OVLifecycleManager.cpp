#include "sdk/facade/core/OVLifecycleManager.h"

#include <algorithm>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Bundle.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/facade/lifecycle/LifecycleSupport.h"
#include "sdk/facade/lifecycle/OVFacebookCallbackForwarder.h"
#include "sdk/facade/lifecycle/OVLifecycleCallbackManager.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"
#include "sdk/facade/lifecycle/OVLifecycleEventDispatcher.h"
#include "sdk/facade/lifecycle/OVLifecycleStateManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/OVLoginResponse.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagGeneral;
constexpr const char* kSplashManager = "OrvaneMAXSplashManager";
constexpr const char* kFacebookManager = "OVFacebookManager";

template <class... Args>
void logInfo(const char* format, const Args&... args) {
  KVLogUtils::info(kTag, format, args...);
}

std::shared_ptr<OVFirebaseManagerByName> firebaseManager() {
  return platform::ClassRegistry::instance<OVFirebaseManagerByName>("OVFirebaseManager");
}

void callSplashManager(const std::string& selector, const std::vector<Json>& args = {}) {
  platform::ClassRegistry& registry = platform::ClassRegistry::shared();
  if (!registry.responds(kSplashManager, selector)) {
    KVLogUtils::warning(kTag, "[OVLifecycleManager] OrvaneMAXSplashManager %@ 不可用", selector);
    return;
  }
  registry.call(kSplashManager, selector, args);
}

void handleAppDidBecomeActive() {
  KVEventReportManager::sharedManager().handleAppDidBecomeActive();
}

}  // namespace

std::string OVDetermineSDKChannel() {
  if (auto bundle = platform::Bundle::mainBundle()) {
    for (const char* key : {"OV.SDKChannel", "OVChannel", "CHANNEL_NAME", "QWChannel"}) {
      const std::optional<Json> value = bundle->objectForInfoDictionaryKey(key);
      if (value && value->is_string() && !value->get_ref<const std::string&>().empty()) {
        return value->get<std::string>();
      }
    }
  }
  const std::optional<std::string> fromEnvironment =
      platform::ProcessInfo::environmentValue("OV_SDK_CHANNEL");
  if (fromEnvironment && !fromEnvironment->empty()) return *fromEnvironment;
  return "Google";
}

OVLifecycleManager::OVLifecycleManager(Key) {}

OVLifecycleDelegateRegistry& OVLifecycleManager::delegateRegistry() {
  return OVLifecycleDelegateRegistry::sharedRegistry();
}
OVLifecycleStateManager& OVLifecycleManager::stateManager() {
  return OVLifecycleStateManager::sharedManager();
}
OVLifecycleEventDispatcher& OVLifecycleManager::eventDispatcher() {
  return OVLifecycleEventDispatcher::sharedDispatcher();
}
OVLifecycleCallbackManager& OVLifecycleManager::callbackManager() {
  return OVLifecycleCallbackManager::sharedManager();
}
OVFacebookCallbackForwarder& OVLifecycleManager::facebookForwarder() {
  return OVFacebookCallbackForwarder::sharedForwarder();
}

OVLifecycleManager::~OVLifecycleManager() {
  if (auto center = platform::NotificationCenter::existing()) {
    for (const auto& observer : notificationObservers_) center->removeObserver(observer);
  }
}

void OVLifecycleManager::didCreate() {
  if (auto firebase = firebaseManager()) firebase->initializeFirebaseIfNeeded();
  using App = platform::Application;
  using Handler = void (OVLifecycleManager::*)(App&);
  const std::pair<const char*, Handler> observed[] = {
      {App::kDidBecomeActiveNotification, &OVLifecycleManager::applicationDidBecomeActive},
      {App::kWillResignActiveNotification, &OVLifecycleManager::applicationWillResignActive},
      {App::kDidEnterBackgroundNotification, &OVLifecycleManager::applicationDidEnterBackground},
      {App::kWillEnterForegroundNotification, &OVLifecycleManager::applicationWillEnterForeground},
      {App::kWillTerminateNotification, &OVLifecycleManager::applicationWillTerminate},
      {App::kDidReceiveMemoryWarningNotification,
       &OVLifecycleManager::applicationDidReceiveMemoryWarning},
  };
  std::weak_ptr<OVLifecycleManager> weak = weak_from_this();
  for (const auto& [name, handler] : observed) {
    notificationObservers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        weak, name, nullptr, [weak, handler = handler](const platform::Notification&) {
          if (auto self = weak.lock()) ((*self).*handler)(App::sharedApplication());
        }));
  }
  logInfo("[OVLifecycleManager] 生命周期管理器初始化完成");
}

bool OVLifecycleManager::firstDeliveryThisTurn(OVLifecycleEvent event) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (eventsThisTurn_.count(event)) {
    logInfo("[OVLifecycleManager] 同一轮已处理事件 %@，忽略重复投递",
            OVLifecycleEventDescription(event));
    return false;
  }
  if (eventsThisTurn_.empty()) {
    // The hook and the notification of one occurrence arrive in the same turn; the next turn
    // hears a new occurrence.
    std::weak_ptr<OVLifecycleManager> weak = weak_from_this();
    platform::dispatch::mainQueue().async([weak] {
      if (auto self = weak.lock()) self->eventsThisTurn_.clear();
    });
  }
  eventsThisTurn_.insert(event);
  return true;
}

void OVLifecycleManager::moveTo(OVLifecycleState state) { stateManager().transitionToState(state); }

void OVLifecycleManager::dispatch(OVLifecycleEvent event, const Json& userInfo) {
  eventDispatcher().dispatchLifecycleEvent(event, userInfo);
}

bool OVLifecycleManager::applicationDidFinishLaunching(platform::Application&,
                                                       const Json& launchOptions) {
  ORVANE_ASSERT_MAIN_THREAD();
  logInfo("[OVLifecycleManager] applicationDidFinishLaunching");
  logInfo("[OVLifecycleManager] 开始 SDK 启动流程");
  OVThinkingManager::sharedManager().thinkingConfig();
  OVUserProfileManager::sharedManager().configureWithSDKChannel(OVDetermineSDKChannel());
  OVUserProfileManager::sharedManager().updateLoginTimestampsOnAppLaunch();

  platform::ClassRegistry& registry = platform::ClassRegistry::shared();
  if (registry.responds("OVAdjustManager", "+sharedManager") &&
      registry.call("OVAdjustManager", "+sharedManager") &&
      registry.responds("OVAdjustManager", "-AdjustConfigInit")) {
    registry.call("OVAdjustManager", "-AdjustConfigInit");
    logInfo("Adjust SDK初始化完成");
  } else {
    KVLogUtils::warning(kTag, "AdjustManager 不可用，跳过初始化");
  }

  KVEventReportManager::sharedManager().handleAppDidFinishLaunching();
  if (auto firebase = firebaseManager()) firebase->reportAppVersionEventsOnLaunch();
  runSDKInitialisation(launchOptions);
  if (launchOptions.is_object()) {
    for (const auto& [key, value] : launchOptions.items()) savedInstanceState_[key] = value;
  }
  initFirebaseMessage(std::nullopt);
  callSplashManager("-setSplashAdDisable:", {Json(false)});

  const OVLifecycleState state = stateManager().getCurrentState();
  if (stateManager().isInitialized() && state != OVLifecycleStateUnknown &&
      state != OVLifecycleStateLaunching) {
    // A late launch call never moves the machine back.
    KVLogUtils::warning(kTag, "[OVLifecycleManager] 当前状态为 %@，跳过启动状态切换",
                        OVLifecycleStateDescription(state));
  } else {
    moveTo(OVLifecycleStateLaunching);
  }
  dispatch(OVLifecycleEventDidFinishLaunching, launchOptions);
  sdkInitialized_ = true;
  return true;
}

void OVLifecycleManager::runSDKInitialisation(const Json& launchOptions) {
  std::weak_ptr<OVLifecycleManager> weak = weak_from_this();
  OrvaneSDKPublic::IninSDKWithCompletion(
      [weak, launchOptions](bool success, const std::optional<Error>& error) {
        if (auto self = weak.lock()) self->sdkInitialisationFinished(success, error, launchOptions);
      });
}

void OVLifecycleManager::sdkInitialisationFinished(bool success, const std::optional<Error>& error,
                                                   const Json& launchOptions) {
  if (success) {
    logInfo("[OVLifecycleManager] SDK 初始化成功");
    initializeFirebaseIfNeeded();
    logInfo("[OVLifecycleManager] Firebase 已就绪");
  } else {
    logInfo("[OVLifecycleManager] SDK 初始化失败: %@",
            error ? error->localizedDescription() : std::string("未知错误"));
    initializeFirebaseIfNeeded();
    logInfo("[OVLifecycleManager] Firebase 已就绪");
    // Analytics set up again, so that a failed start still reports.
    OVThinkingManager::sharedManager().thinkingConfig();
    OVUserProfileManager::sharedManager().configureWithSDKChannel(OVDetermineSDKChannel());
    OVUserProfileManager::sharedManager().updateLoginTimestampsOnAppLaunch();
  }
  initializeFacebook(launchOptions);
}

void OVLifecycleManager::initializeFacebook(const Json& launchOptions) {
  const std::optional<Json> answer = platform::ClassRegistry::shared().call(
      kFacebookManager, "+initializeWithApplication:launchOptions:",
      {launchOptions.is_object() ? launchOptions : Json::object()});
  if (!answer) {
    KVLogUtils::warning(kTag,
                        "[OVLifecycleManager] OVFacebookManager 不可用，跳过 Facebook 初始化");
  } else if (answer->is_boolean() && answer->get<bool>()) {
    logInfo("[OVLifecycleManager] Facebook SDK 初始化成功");
  } else {
    logInfo("[OVLifecycleManager] Facebook SDK 初始化失败");
  }
}

void OVLifecycleManager::applicationDidBecomeActive(platform::Application&) {
  logInfo("[OVLifecycleManager] applicationDidBecomeActive");
  if (!firstDeliveryThisTurn(OVLifecycleEventDidBecomeActive)) return;
  handleAppDidBecomeActive();
  moveTo(OVLifecycleStateActive);
  dispatch(OVLifecycleEventDidBecomeActive);
  callSplashManager("-showSplash");
}

void OVLifecycleManager::applicationWillResignActive(platform::Application&) {
  logInfo("[OVLifecycleManager] applicationWillResignActive");
  if (!firstDeliveryThisTurn(OVLifecycleEventWillResignActive)) return;
  moveTo(OVLifecycleStateInactive);
  dispatch(OVLifecycleEventWillResignActive);
}

void OVLifecycleManager::applicationDidEnterBackground(platform::Application&) {
  logInfo("[OVLifecycleManager] applicationDidEnterBackground");
  if (!firstDeliveryThisTurn(OVLifecycleEventDidEnterBackground)) return;
  moveTo(OVLifecycleStateBackground);
  dispatch(OVLifecycleEventDidEnterBackground);
  KVEventReportManager::sharedManager().handleAppDidEnterBackground();
}

void OVLifecycleManager::applicationWillEnterForeground(platform::Application&) {
  logInfo("[OVLifecycleManager] applicationWillEnterForeground");
  if (!firstDeliveryThisTurn(OVLifecycleEventWillEnterForeground)) return;
  moveTo(OVLifecycleStateForeground);
  dispatch(OVLifecycleEventWillEnterForeground);
}

void OVLifecycleManager::applicationWillTerminate(platform::Application&) {
  logInfo("[OVLifecycleManager] applicationWillTerminate");
  if (!firstDeliveryThisTurn(OVLifecycleEventWillTerminate)) return;
  moveTo(OVLifecycleStateTerminating);
  dispatch(OVLifecycleEventWillTerminate);
  KVEventReportManager::sharedManager().handleAppWillTerminate();
  savedInstanceState_ = Json::object();
  currentViewController_.reset();
}

void OVLifecycleManager::applicationDidReceiveMemoryWarning(platform::Application&) {
  KVLogUtils::warning(kTag, "[OVLifecycleManager] applicationDidReceiveMemoryWarning");
  if (!firstDeliveryThisTurn(OVLifecycleEventDidReceiveMemoryWarning)) return;
  dispatch(OVLifecycleEventDidReceiveMemoryWarning);
}

void OVLifecycleManager::applicationDidReceiveRemoteNotification(platform::Application&,
                                                                 const Json& userInfo) {
  logInfo("[OVLifecycleManager] applicationDidReceiveRemoteNotification: %@", userInfo);
  dispatch(OVLifecycleEventDidReceiveRemoteNotification, userInfo);
  if (isFCMNotification(userInfo)) {
    logInfo("[OVLifecycleManager] Firebase 推送点击由系统回调处理");
  }
}

void OVLifecycleManager::applicationDidReceiveLocalNotification(
    platform::Application&, const platform::LocalNotification& notification) {
  logInfo("[OVLifecycleManager] applicationDidReceiveLocalNotification: %@",
          notification.alertBody.value_or(""));
  dispatch(OVLifecycleEventDidReceiveLocalNotification, notification.userInfo);
}

bool OVLifecycleManager::applicationOpenURL(platform::Application&, const platform::URL& url,
                                            const Json& options) {
  logInfo("[OVLifecycleManager] applicationOpenURL: %@", lifecycle::loggableURL(url));
  Json userInfo = Json::object();
  userInfo["url"] = url.absoluteString();
  if (!options.is_null()) userInfo["options"] = options;
  dispatch(OVLifecycleEventOpenURL, userInfo);
  if (!platform::ClassRegistry::shared().call(
          kFacebookManager, "+handleOpenURL:url:options:", {Json(url.absoluteString()), options})) {
    KVLogUtils::warning(kTag, "[OVLifecycleManager] OVFacebookManager 不可用，跳过 URL 处理");
  }
  return facebookForwarder().handleOpenURL(url, options);
}

bool OVLifecycleManager::applicationContinueUserActivity(
    platform::Application&, const platform::UserActivity& userActivity,
    const platform::ApplicationDelegate::RestorationHandler& restorationHandler) {
  logInfo("[OVLifecycleManager] applicationContinueUserActivity: %@", userActivity.activityType);
  dispatch(
      OVLifecycleEventContinueUserActivity,
      Json{{"activityType", userActivity.activityType},
           {"webpageURL", userActivity.webpageURL ? userActivity.webpageURL->absoluteString() : ""},
           {"userInfo",
            userActivity.userInfo.is_object() ? userActivity.userInfo : Json::object()}});
  return facebookForwarder().handleContinueUserActivity(userActivity, restorationHandler);
}

void OVLifecycleManager::registerSDKListener(
    const std::shared_ptr<platform::ui::ViewController>& viewController,
    const std::shared_ptr<OVSDKCallbackDelegate>& delegate) {
  if (!viewController || !delegate) {
    KVLogUtils::error(kTag, "[OVLifecycleManager] 注册监听失败: 视图控制器和代理不能为空");
    return;
  }
  currentViewController_ = viewController;
  delegateRegistry().registerSDKCallbackDelegate(delegate);
  logInfo("[OVLifecycleManager] SDK 监听注册成功");
  sdkInitialized_ = true;
}

void OVLifecycleManager::onResume(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  if (!viewController) {
    KVLogUtils::warning(kTag, "[OVLifecycleManager] onResume: 视图控制器为空");
    return;
  }
  logInfo("[OVLifecycleManager] onResume");
  currentViewController_ = viewController;
  moveTo(OVLifecycleStateActive);
  dispatch(OVLifecycleEventDidBecomeActive);
}

void OVLifecycleManager::onPause(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  if (!viewController) {
    KVLogUtils::warning(kTag, "[OVLifecycleManager] onPause: 视图控制器为空");
    return;
  }
  logInfo("[OVLifecycleManager] onPause");
  moveTo(OVLifecycleStateInactive);
  dispatch(OVLifecycleEventWillResignActive);
}

void OVLifecycleManager::onNewIntent(const std::optional<Json>& userInfo) {
  if (!userInfo || userInfo->is_null()) {
    KVLogUtils::warning(kTag, "[OVLifecycleManager] onNewIntent: 用户信息为空");
    return;
  }
  logInfo("[OVLifecycleManager] onNewIntent");
  if (userInfo->is_object() && userInfo->contains("messageId")) {
    const Json& id = (*userInfo)["messageId"];
    callbackManager().triggerPushMessageClick(
        id.is_string() ? std::optional<std::string>(id.get<std::string>())
                       : std::optional<std::string>(id.dump()));
  }
}

void OVLifecycleManager::onActivityResult(int64_t requestCode, int64_t resultCode,
                                          const Json& data) {
  logInfo("[OVLifecycleManager] onActivityResult: requestCode=%@ resultCode=%@", requestCode,
          resultCode);
  if (requestCode == kPurchaseRequestCode) {
    callbackManager().triggerPurchaseResult(resultCode, data);
  } else if (requestCode == kFacebookLoginRequestCode) {
    // The Facebook login result goes to the delegates of "FacebookLogin".
    callbackManager().handleFacebookLoginResult(data);
  } else {
    logInfo("[OVLifecycleManager] 未知的请求码: %@", requestCode);
  }
}

void OVLifecycleManager::onRequestPermissionsResult(int64_t requestCode,
                                                    const std::vector<std::string>& permissions,
                                                    const std::vector<bool>& grantResults) {
  logInfo("[OVLifecycleManager] onRequestPermissionsResult: requestCode=%@", requestCode);
  const size_t pairs = std::min(permissions.size(), grantResults.size());
  for (size_t i = 0; i < pairs; ++i) {
    logInfo("[OVLifecycleManager] 权限 %@ %@", permissions[i],
            std::string(grantResults[i] ? "已授权" : "被拒绝"));
  }
}

void OVLifecycleManager::registerSDKListenerWithViewController(
    const std::shared_ptr<platform::ui::ViewController>& viewController,
    const std::shared_ptr<OVSDKCallbackDelegate>& delegate) {
  sharedManager().registerSDKListener(viewController, delegate);
}

void OVLifecycleManager::onResumeWithViewController(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  sharedManager().onResume(viewController);
}

void OVLifecycleManager::onPauseWithViewController(
    const std::shared_ptr<platform::ui::ViewController>& viewController) {
  sharedManager().onPause(viewController);
}

void OVLifecycleManager::onNewIntentWithUserInfo(const std::optional<Json>& userInfo) {
  sharedManager().onNewIntent(userInfo);
}

void OVLifecycleManager::onActivityResultWithRequestCode(int64_t requestCode, int64_t resultCode,
                                                         const Json& data) {
  sharedManager().onActivityResult(requestCode, resultCode, data);
}

void OVLifecycleManager::onRequestPermissionsResultWithRequestCode(
    int64_t requestCode, const std::vector<std::string>& permissions,
    const std::vector<bool>& grantResults) {
  sharedManager().onRequestPermissionsResult(requestCode, permissions, grantResults);
}

bool OVLifecycleManager::isActive() const { return stateManager().isActive(); }
bool OVLifecycleManager::isForeground() const { return stateManager().isForeground(); }
bool OVLifecycleManager::isBackground() const { return stateManager().isBackground(); }

void OVLifecycleManager::addLifecycleEventListener(
    const std::shared_ptr<OVLifecycleEventListener>& listener) {
  eventDispatcher().addLifecycleEventListener(listener);
}

void OVLifecycleManager::removeLifecycleEventListener(
    const std::shared_ptr<OVLifecycleEventListener>& listener) {
  eventDispatcher().removeLifecycleEventListener(listener);
}

OVLifecycleState OVLifecycleManager::currentLifecycleState() const {
  return stateManager().currentState();
}

OVLifecycleState OVLifecycleManager::previousLifecycleState() const {
  return stateManager().previousState();
}

void OVLifecycleManager::forwardFacebookLoginSuccess(const Json& userInfo) {
  OVLoginResponse response;
  response.success = true;
  response.userInfo = userInfo;
  facebookForwarder().forwardLoginSuccess(Json{{"success", response.success},
                                               {"message", response.message},
                                               {"userInfo", response.userInfo},
                                               {"loginTime", response.loginTime}});
}

void OVLifecycleManager::forwardFacebookLoginError(const Error& error) {
  facebookForwarder().forwardLoginFailure(error);
}

void OVLifecycleManager::forwardFacebookLoginCancel() { facebookForwarder().forwardLoginCancel(); }

void OVLifecycleManager::forwardFacebookUserInfoSuccess(const Json& userInfo) {
  facebookForwarder().forwardGenericCallback("userInfoSuccess", userInfo);
}

void OVLifecycleManager::forwardFacebookUserInfoError(const Error& error) {
  facebookForwarder().forwardGenericCallback("userInfoError",
                                             Json{{"domain", error.domain},
                                                  {"code", error.code},
                                                  {"message", error.localizedDescription()}});
}

void OVLifecycleManager::forwardFacebookShareComplete(bool success,
                                                      const std::optional<std::string>& message) {
  if (success) {
    facebookForwarder().forwardShareSuccess(
        Json{{"success", 1}, {"message", message.value_or("")}});
    return;
  }
  const std::string text = message && !message->empty() ? *message : std::string("分享失败");
  facebookForwarder().forwardShareFailure(
      Error::withDescription(kShareErrorDomain, kShareErrorCode, text));
}

void OVLifecycleManager::initializeFirebaseIfNeeded() {
  if (auto firebase = firebaseManager()) firebase->initializeFirebaseIfNeeded();
  logInfo("[OVLifecycleManager] initializeFirebaseIfNeeded");
}

bool OVLifecycleManager::isFCMInitialized() const {
  auto firebase = firebaseManager();
  return firebase && firebase->isFCMInitialized();
}

std::optional<std::string> OVLifecycleManager::getCurrentFCMToken() const {
  auto firebase = firebaseManager();
  return firebase ? firebase->getCurrentFCMToken() : std::nullopt;
}

bool OVLifecycleManager::isFCMNotification(const Json& userInfo) const {
  auto firebase = firebaseManager();
  return firebase && firebase->isFCMNotification(userInfo);
}

void OVLifecycleManager::handleNotificationTap(const Json& userInfo) {
  if (auto firebase = firebaseManager()) firebase->handleNotificationTap(userInfo);
}

void OVLifecycleManager::initFirebaseMessage(
    const std::optional<std::string>& targetViewControllerClass) {
  logInfo("[OVLifecycleManager] initFirebaseMessage");
  initializeFirebaseIfNeeded();
  auto firebase = firebaseManager();
  if (!firebase) return;
  std::weak_ptr<OVLifecycleManager> weak = weak_from_this();
  auto completion = [weak](const OVFirebaseManagerByName::MessagingResult& result) {
    auto self = weak.lock();
    if (!self) return;
    if (!result.success) {
      logInfo("[OVLifecycleManager] Firebase 消息初始化失败: %@",
              result.errorMessage.empty() ? std::string("未知错误") : result.errorMessage);
      return;
    }
    logInfo("[OVLifecycleManager] Firebase 消息初始化成功");
    if (self->hasRequestedFirebaseNotificationPermission_) return;
    self->hasRequestedFirebaseNotificationPermission_ = true;
    if (auto manager = firebaseManager()) {
      manager->requestNotificationPermissionWithCompletion(
          [](bool granted, const std::optional<Error>& error) {
            logInfo("[OVLifecycleManager] 通知权限: granted=%@ error=%@", granted,
                    error ? error->localizedDescription() : std::string("无"));
          });
    }
  };
  if (targetViewControllerClass) {
    firebase->initializeFirebaseMessagingWithTargetViewController(*targetViewControllerClass,
                                                                  completion);
  } else {
    firebase->initializeFirebaseMessagingWithCompletion(completion);
  }
}

}  // namespace orvane
