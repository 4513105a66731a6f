#include "shell/AppController.h"

#include <cmath>
#include <limits>

#include "platform/base/Clock.h"
#include "platform/base/RespondsTo.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Application.h"
#include "platform/system/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "shell/AppDelegate.h"
#include "shell/RootViewController.h"
#include "shell/SDKWrapper.h"
#include "shell/ScriptMessages.h"

namespace orvane::shell {

namespace {

// points × scale in double precision, truncated toward zero (a fraction of a pixel is dropped).
int32_t pixels(double points, float scale) {
  const double product = points * static_cast<double>(scale);
  if (!std::isfinite(product) || product <= 0) return 0;
  if (product >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(product);
}

}  // namespace

AppController::AppController(std::shared_ptr<SDKFacade> facade) : facade_(std::move(facade)) {}

AppController::~AppController() = default;

bool AppController::respondsToSelector(std::string_view selector) const {
  static const platform::RespondsTo application{
      "application:didFinishLaunchingWithOptions:",
      "applicationWillResignActive:",
      "applicationDidBecomeActive:",
      "applicationDidEnterBackground:",
      "applicationWillEnterForeground:",
      "applicationWillTerminate:",
      "applicationDidReceiveMemoryWarning:",
      "applicationProtectedDataWillBecomeUnavailable:",
      "applicationProtectedDataDidBecomeAvailable:",
      "application:didReceiveRemoteNotification:",
      "application:didReceiveLocalNotification:",
      "application:openURL:options:",
      "application:continueUserActivity:restorationHandler:",
      "application:configurationForConnectingSceneSession:options:",
      "application:didRegisterForRemoteNotificationsWithDeviceToken:",
      "application:didFailToRegisterForRemoteNotificationsWithError:",
  };
  // Every ad-delegate method but the store page's.
  static const platform::RespondsTo ads{
      "ovAdManager:didLoadAd:adType:",
      "ovAdManager:didFailToLoadAd:adType:error:",
      "ovAdManager:willShowAd:adType:",
      "ovAdManager:didShowAd:adType:",
      "ovAdManager:didFailToShowAd:adType:error:",
      "ovAdManager:didClickAd:adType:",
      "ovAdManager:didCloseAd:adType:",
      "ovAdManager:didStartRewardedVideo:",
      "ovAdManager:didCompleteRewardedVideo:reward:",
      "ovAdManager:didShowRewardedVideoForScene:adId:",
      "ovAdManager:didCloseRewardedVideoForScene:adId:isUserRewarded:",
      "ovAdManager:didFailToShowRewardedVideoForScene:error:",
      "ovAdManager:didLoadInterstitialForScene:adId:",
      "ovAdManager:didFailToLoadInterstitialForScene:error:",
      "ovAdManager:willShowInterstitialForScene:adId:",
      "ovAdManager:didShowInterstitialForScene:adId:",
      "ovAdManager:didFailToShowInterstitialForScene:error:",
      "ovAdManager:didClickInterstitialForScene:adId:",
      "ovAdManager:didCloseInterstitialForScene:adId:",
      "ovAdManager:didChangeBannerSize:size:",
      "ovAdManager:didLoadBannerForScene:adId:",
      "ovAdManager:didFailToLoadBannerForScene:error:",
      "ovAdManager:willShowBannerForScene:adId:",
      "ovAdManager:didShowBannerForScene:adId:",
      "ovAdManager:didFailToShowBannerForScene:error:",
      "ovAdManager:didClickBannerForScene:adId:",
      "ovAdManager:didRemoveBannerForScene:adId:",
      "ovAdManager:didChangeBannerSizeForScene:adId:size:",
      "ovAdManager:didShowSplashAdForScene:adId:",
      "ovAdManager:didCloseSplashAdForScene:adId:isUserClicked:",
      "ovAdManager:didFailToShowSplashAdForScene:error:",
      "ovAdManager:didLoadNativeForScene:adId:",
      "ovAdManager:didFailToLoadNativeForScene:error:",
      "ovAdManager:willShowNativeForScene:adId:",
      "ovAdManager:didShowNativeForScene:adId:",
      "ovAdManager:didFailToShowNativeForScene:error:",
      "ovAdManager:didClickNativeForScene:adId:",
      "ovAdManager:didHideNativeForScene:adId:",
      "onNativeShow:position:",
      "onNativeShowFail:position:error:",
      "onNativeRemoved:",
      "onNativeClick:",
      "ovComplianceManagerDidStartComplianceCheck:",
      "ovComplianceManager:didCompleteComplianceCheck:",
      "ovComplianceManager:didFailComplianceCheck:",
      "ovComplianceManagerWillRequestATTPermission:",
      "ovComplianceManager:didUpdateATTStatus:",
      "ovComplianceManagerWillShowGDPRConsent:",
      "ovComplianceManager:didUpdateGDPRConsent:consentString:",
      "ovComplianceManagerWillShowCCPAPrivacyForm:",
      "ovComplianceManager:didUpdateCCPAOptOut:",
      "ovFacebookLoginSuccess:",
      "ovFacebookLoginError:",
      "ovFacebookLoginCancel",
      "ovFacebookShareComplete:message:",
      "ovFacebookUserInfoSuccess:",
      "ovFacebookUserInfoError:",
      "ovAdManager:didBeginInAppPurchase:",
      "ovAdManager:didSuccessInAppPurchase:transactionId:",
      "ovAdManager:didFailInAppPurchase:error:",
      "ovAdManager:didBeginRestoreInAppPurchase:",
      "ovAdManager:didSuccessRestoreInAppPurchase:transactionId:",
      "ovAdManager:didFailRestoreInAppPurchase:error:",
      "ovAdManager:didReceiveProductList:",
      "ovAdManager:didFailToReceiveProductList:",
  };
  return application(selector) || ads(selector);
}

bool AppController::didFinishLaunchingWithOptions(platform::Application& application,
                                                  const Json& launchOptions) {
  ORVANE_ASSERT_MAIN_THREAD();
  // The service classes hear of the launch before anything else exists.
  SDKWrapper::getInstance().didFinishLaunchingWithOptions(application, launchOptions);
  KVLogUtils::info(KVLogTagGeneral, "[AppController] launch: service classes told");

  const float scale = static_cast<float>(platform::Screen::mainScreen().scale());
  const platform::Rect bounds = platform::Screen::mainScreen().bounds();
  window_ = std::make_shared<platform::ui::Window>(bounds);

  engineApplication_ = std::make_unique<AppDelegate>(pixels(bounds.size.width, scale),
                                                     pixels(bounds.size.height, scale));
  engineApplication_->setMultitouch(true);

  viewController_ = std::make_shared<RootViewController>();
  viewController_->setAutomaticallyAdjustsScrollViewInsets(false);
  viewController_->setExtendedLayoutIncludesOpaqueBars(false);
  viewController_->setEdgesForExtendedLayout(platform::ui::kRectEdgeAll);
  window_->setRootViewController(viewController_);
  KVLogUtils::info(KVLogTagGeneral, "[AppController] launch: window and engine (%d x %d pixels)",
                   engineApplication_->width(), engineApplication_->height());

  facade_->setLogEnabled(true);
  facade_->setAdDelegate(weak_from_this());
  facade_->applicationDidFinishLaunching(application, launchOptions);

  window_->makeKeyAndVisible();
  application.setStatusBarHidden(true);
  // The start hook runs on a later turn of the main queue.
  engineApplication_->start();
  KVLogUtils::info(KVLogTagGeneral,
                   "[AppController] launch: SDK started, window key, engine started");
  return true;
}

void AppController::applicationWillResignActive(platform::Application& application) {
  KVLogUtils::info(KVLogTagGeneral, "[AppController] applicationWillResignActive");
  lastResignTime_ = platform::Clock::nowSeconds();
  if (engineApplication_) engineApplication_->onPause();
  facade_->applicationWillResignActive(application);
  SDKWrapper::getInstance().applicationWillResignActive(application);
}

void AppController::applicationDidBecomeActive(platform::Application& application) {
  facade_->applicationDidBecomeActive(application);
  KVLogUtils::info(KVLogTagGeneral, "[AppController] applicationDidBecomeActive");
  if (lastResignTime_ > 0) {
    KVLogUtils::info(KVLogTagGeneral, "[AppController] back after %.1f s",
                     platform::Clock::nowSeconds() - lastResignTime_);
  }
  if (engineApplication_) engineApplication_->onResume();
  SDKWrapper::getInstance().applicationDidBecomeActive(application);
}

void AppController::applicationDidEnterBackground(platform::Application& application) {
  facade_->applicationDidEnterBackground(application);
  if (platform::Screen::mainScreen().brightness() > 0) {
    KVLogUtils::info(KVLogTagGeneral, "[AppController] applicationDidEnterBackground: home button");
  } else {
    KVLogUtils::info(KVLogTagGeneral,
                     "[AppController] applicationDidEnterBackground: screen locked");
  }
  SDKWrapper::getInstance().applicationDidEnterBackground(application);
}

void AppController::applicationWillEnterForeground(platform::Application& application) {
  facade_->applicationWillEnterForeground(application);
  SDKWrapper::getInstance().applicationWillEnterForeground(application);
}

void AppController::applicationWillTerminate(platform::Application& application) {
  facade_->applicationWillTerminate(application);
  SDKWrapper::getInstance().applicationWillTerminate(application);
}

void AppController::applicationDidReceiveMemoryWarning(platform::Application& application) {
  facade_->applicationDidReceiveMemoryWarning(application);
}

void AppController::applicationProtectedDataWillBecomeUnavailable(platform::Application&) {
  KVLogUtils::info(KVLogTagGeneral, "[AppController] protected data will become unavailable");
}

void AppController::applicationProtectedDataDidBecomeAvailable(platform::Application&) {
  KVLogUtils::info(KVLogTagGeneral, "[AppController] protected data did become available");
}

void AppController::didReceiveRemoteNotification(platform::Application& application,
                                                 const Json& userInfo) {
  facade_->applicationDidReceiveRemoteNotification(application, userInfo);
}

void AppController::didReceiveLocalNotification(platform::Application& application,
                                                const platform::LocalNotification& notification) {
  facade_->applicationDidReceiveLocalNotification(application, notification);
}

bool AppController::openURL(platform::Application& application, const platform::URL& url,
                            const Json& options) {
  facade_->applicationOpenURL(application, url, options);
  return true;
}

bool AppController::continueUserActivity(platform::Application& application,
                                         const platform::UserActivity& userActivity,
                                         RestorationHandler restorationHandler) {
  return facade_->applicationContinueUserActivity(application, userActivity,
                                                  std::move(restorationHandler));
}

std::optional<platform::SceneConfiguration> AppController::configurationForConnectingSceneSession(
    platform::Application&, const platform::SceneSession& session,
    const platform::SceneConnectionOptions&) {
  return platform::SceneConfiguration{kSceneConfigurationName, session.role,
                                      kSceneDelegateClassName};
}

void AppController::didRegisterForRemoteNotificationsWithDeviceToken(
    const std::string& deviceToken) {
  facade_->didRegisterForRemoteNotificationsWithDeviceToken(
      platform::Application::sharedApplication(), deviceToken);
}

void AppController::didFailToRegisterForRemoteNotificationsWithError(const Error& error) {
  facade_->didFailToRegisterForRemoteNotificationsWithError(
      platform::Application::sharedApplication(), error);
}

void AppController::senDcosJsString(const std::string& message) {
  KVLogUtils::info(KVLogTagGeneral, "senDcosJsString---%@", ScriptMessages::loggable(message));
  ScriptMessages::post(ScriptMessages::Channel::Message, message);
}

void AppController::senDcosJsString2(const std::string& message) {
  ScriptMessages::post(ScriptMessages::Channel::Message, message);
}

void AppController::sendUserMsg(const std::string& message) {
  KVLogUtils::info(KVLogTagGeneral, "sendUserMsg---%@", ScriptMessages::loggable(message));
  ScriptMessages::post(ScriptMessages::Channel::User, message);
}

}  // namespace orvane::shell
