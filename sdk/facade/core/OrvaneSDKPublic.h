#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/Timer.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/Geometry.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/URL.h"
#include "platform/system/UserActivity.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "sdk/account/login/KVLoginRequest.h"
#include "sdk/account/login/KVLoginResponse.h"
#include "sdk/ads/scenes/OVBannerSceneType.h"
#include "sdk/ads/scenes/OVInterstitialScenes.h"
#include "sdk/ads/strategy/KVAdStrategyResponse.h"
#include "sdk/analytics/services/OVAdjustAttributionInfo.h"
#include "sdk/analytics/services/OVAdjustDelegate.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"
#include "sdk/facade/OVLoginStateCode.h"
#include "sdk/facade/byname/OrvaneMAXManagerByName.h"
#include "sdk/facade/core/OVAttributionInitState.h"
#include "sdk/facade/core/OVBannerScene.h"
#include "sdk/facade/core/OVNativeAdForwarder.h"
#include "sdk/facade/core/OVNativeAdPosition.h"
#include "sdk/facade/core/OVRemoveAdType.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/device/KVVibrateConfig.h"

namespace orvane {

namespace platform::ui {
class ViewController;
}

class OVLifecycleManager;
class OVPassthroughWindow;
class RealTimeLogWindow;
namespace platform::ui {
class Button;
class GestureRecognizer;
}  // namespace platform::ui

// The one object of the SDK the application talks to. It owns the SDK's start-up state (the
// initialised flags, the chosen mediation service, the attribution gate, the latest login
// outcome, the remove-ads switches) and hands the application's delegate to every manager that
// calls back. Lower areas reach it by the name "OrvaneSDKPublic" (OrvaneSDKPublicByName).
//
// Created on first use, safe from any thread, and kept for the life of the process. Its fields
// are touched from the main queue (login outcomes and notifications hop there first), except the
// attribution gate's, which live on "com.orvane.attribution.init" (the gate's once-flags too:
// the main-queue start routines test and set them there); the delegate and the chosen service,
// which lower areas read from anywhere, sit behind a mutex, and the network callbacks behind one
// of their own.
class OrvaneSDKPublic : public std::enable_shared_from_this<OrvaneSDKPublic>,
                        public platform::SharedInstance<OrvaneSDKPublic>,
                        public OrvaneSDKPublicByName,
                        public OVAdjustDelegate {
 public:
  static constexpr const char* kErrorDomain = "OrvaneSDKPublic";
  static constexpr const char* kForceSilentLoginNotification = "KVForceSilentLoginNotification";
  static constexpr const char* kAttributionQueueLabel = "com.orvane.attribution.init";
  static constexpr const char* kNetworkStatusDidChangeNotification =
      "OVNetworkStatusDidChangeNotification";
  static constexpr const char* kNetworkStatusUserInfoKey = "OVNetworkStatusUserInfoKey";
  static constexpr const char* kSource = "OrvaneSDKPublic";
  // The login flow's attempts, one second apart.
  static constexpr int64_t kMaxLoginAttempts = 5;
  // How long a forced silent login keeps others out, in seconds.
  static constexpr double kSilentLoginWindowSeconds = 30;
  // How long the MAX start may take before the tracking step goes on without it, in seconds.
  static constexpr double kMAXStartTimeoutSeconds = 15;

  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;

  explicit OrvaneSDKPublic(Key);
  static OrvaneSDKPublic& sharedInstance();
  // The creation steps: utilities, consent manager, the forced-login observer, the remove-ads
  // switches, the configuration file, the product prefetch.
  void didCreate();

  bool isSDKInitialized() const { return sdkInitialized_.load(); }
  // Set by the initialisation's delayed step.
  void setSDKInitialized(bool initialized) { sdkInitialized_ = initialized; }
  bool isComplianceCompleted() const { return complianceCompleted_.load(); }
  // "1.0.0", whatever the configuration says.
  std::string sdkVersion() const { return "1.0.0"; }
  void setDebugModeEnabled(bool enabled);  // setDebugModeEnabled:
  bool isDebugModeEnabled() const { return debugModeEnabled_.load(); }

  // Keeps the delegate weakly and hands it to every manager that calls back, in a fixed order
  // (see kAdDelegateReceivers); none clears it everywhere. Main thread.
  void setAdDelegate(const std::shared_ptr<OVAdDelegate>& delegate);  // setAdDelegate:
  std::shared_ptr<OVAdDelegate> adDelegate() const;

  // The master log switch: the logger on (INFO, VERBOSE in a debug build) or off, with its line.
  void setLogEnabled(bool enabled);  // setLogEnabled:
  bool isLogEnabled() const { return logEnabled_.load(); }

  // The application's life cycle, as the shell forwards it. Each writes its line, then hands the
  // event on to the event pipeline (launch, activation, background, termination) and to the
  // lifecycle manager (OVLifecycleManager). The two push
  // registration hooks hand the device token and the failure to the Firebase manager (by name).
  // Main thread.
  bool applicationDidFinishLaunching(platform::Application& application,
                                     const Json& launchOptions);  // …:withOptions:
  void applicationDidBecomeActive(platform::Application& application);
  void applicationWillResignActive(platform::Application& application);
  void applicationDidEnterBackground(platform::Application& application);
  void applicationWillEnterForeground(platform::Application& application);
  void applicationWillTerminate(platform::Application& application);
  void applicationDidReceiveMemoryWarning(platform::Application& application);
  void applicationDidReceiveRemoteNotification(
      platform::Application& application,
      const Json& userInfo);  // applicationDidReceiveRemoteNotification:userInfo:
  void applicationDidReceiveLocalNotification(
      platform::Application& application,
      const platform::LocalNotification&
          notification);  // applicationDidReceiveLocalNotification:notification:
  // The lifecycle manager's answer (the Facebook forwarder's).
  bool applicationOpenURL(platform::Application& application, const platform::URL& url,
                          const Json& options);  // applicationOpenURL:url:options:
  // applicationContinueUserActivity:userActivity:restorationHandler:
  bool applicationContinueUserActivity(
      platform::Application& application, const platform::UserActivity& userActivity,
      const platform::ApplicationDelegate::RestorationHandler& restorationHandler);
  // application:didRegisterForRemoteNotificationsWithDeviceToken:
  void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application& application,
                                                        const std::string& deviceToken);
  // application:didFailToRegisterForRemoteNotificationsWithError:
  void didFailToRegisterForRemoteNotificationsWithError(platform::Application& application,
                                                        const Error& error);

  // The mediation service chosen at start-up ("IS" or "MAX"); none before the choice.
  std::optional<std::string> activeSDKType() const override;

  // The device's network state (KVDeviceInfoService), with "network_available" and
  // "network_status".
  Json getNetworkInfo() const override;
  // One event to the in-house pipeline: "event_name" and "event_time" (now in milliseconds) are
  // added unless the parameters hold them; an empty name sends nothing.
  void reportEventWithName(const std::string& name,
                           const Json& parameters) override;  // reportEventWithName:parameters:

  // The consent manager, found by the name "OVComplianceManager" at creation; null while that
  // area is not there.
  std::shared_ptr<OVAdDelegateReceiverByName> complianceManager() const;

  // SDK initialisation and the auto-login flow (OrvaneSDKPublicInit.cpp, OrvaneSDKPublicLogin.cpp).
  // Configures the API client, then one second later marks the SDK initialised, sends
  // "sdk_init" (when the ad-load tracking switch is on), runs the auto-login flow and completes;
  // once initialised it completes at once. Main thread.
  void initializeSDKWithCompletion(Completion completion);  // initializeSDKWithCompletion:
  // The same on the shared instance with a logging wrapper; the second then calls `completion`
  // (when given) with the outcome.
  static void IninSDK();
  static void IninSDKWithCompletion(Completion completion);  // IninSDKWithCompletion:
  // The configured signing key, else the deployment's fallback key.
  static std::string resolvedServerSignKey(const std::string& configuredKey);
  // The login with the device identity (deferred while offline), whatever its outcome followed
  // by the strategy requests. From another thread it hops to the main queue.
  void executeAutoLoginAndStrategyFlow() override;
  // The stored "loginDeviceUuid", trimmed, which then replaces a different keychain identity;
  // else the keychain identity (made when there is none).
  std::optional<std::string> resolvedLoginDeviceUUIDForAutoLogin();
  bool canStartAutoLoginNow() const;
  void setupAutoLoginNetworkMonitorIfNeeded();
  void deferAutoLoginUntilNetworkReachable();
  // attemptLoginWithUUID:retryCount:maxRetries:openId:[allowDeviceConflictRecovery:]
  void attemptLoginWithUUID(const std::optional<std::string>& uuid, int64_t retryCount,
                            int64_t maxRetries, const std::optional<std::string>& openId,
                            bool allowDeviceConflictRecovery = true);
  // Lowers the token-refresh gate (with the source, "OrvaneSDKPublic" when empty), then the
  // strategy requests.
  void finishLoginRefreshAndExecuteStrategyAPIsWithSource(
      const std::string& source);  // finishLoginRefreshAndExecuteStrategyAPIsWithSource:
  // updateLatestLoginInfo:error:
  void updateLatestLoginInfo(const Json& info, const std::optional<Error>& error);
  void updateLatestLoginStateCode(int64_t code);  // updateLatestLoginStateCode:
  // The latest login-flow record (null before the first outcome) and state code. Main thread.
  Json latestLoginInfo() const;
  int64_t latestLoginStateCode() const;
  bool isSilentLoginInProgress() const;
  bool isPendingAutoLoginWhenReachable() const;

  // The attribution gate (OrvaneSDKPublicAttribution.cpp).
  OVAttributionInitState attributionInitState() const;
  double attributionGateTimeoutSeconds() const;
  std::optional<std::string> latestNonAppLovinNetwork() const;
  // The leeway of the gate's armed time-out timer; none while no timer is armed.
  std::optional<platform::dispatch::Duration> attributionTimerLeeway() const;
  static std::string stringFromAttributionState(int64_t state) {
    return orvane::stringFromAttributionState(state);
  }
  static bool isAppLovinNetwork(const std::optional<std::string>& network);  // isAppLovinNetwork:
  // The time-out of "sdk_config_ismax_attr_gate" in the stored strategies: always in [3, 10].
  double resolveAttributionGateTimeoutSeconds() const;
  static double attributionGateTimeoutFromValue(const std::optional<Json>& raw);
  void resetAttributionStateToIdle();
  bool enterAttributionWaitingState();
  void handleAttributionUpdate(const OVAdjustAttributionInfo& attribution,
                               const std::string& source);  // handleAttributionUpdate:source:
  void startAppLovinAttributionTimerWithTimeout(
      double seconds);  // startAppLovinAttributionTimerWithTimeout:
  void stopAppLovinAttributionTimer();
  void initializeMAXForApplovinAttribution();
  // initializeFallbackIronSourceWithTrackingSDKType:attributionLate:
  void initializeFallbackIronSourceWithTrackingSDKType(const std::optional<std::string>& sdkType,
                                                       bool attributionLate);
  // OVAdjustDelegate.
  void onAdjustCallBack(bool hasAttribution) override;
  void onAdjustAttributionChanged(const OVAdjustAttributionInfo& attribution) override;

  // The mediation start-up (OrvaneSDKPublicMediation.cpp).
  // Runs the consent sequence until it has succeeded once; the completion on the main queue
  // (at once when it has).
  void initializeComplianceWithCompletion(Completion completion);  // initializeComplianceWith…
  void setupInterstitialSceneManager();
  // The consent service's form for a player who may have missed it; `then` runs once, whatever
  // happens. Main queue.
  void showManualExistingUserUMPThen(std::function<void()> then);  // showManualExistingUserUMPThen:
  // A type as the start-up takes it: the stored one for none, "IS&MAX" for none stored, trimmed
  // and upper-cased.
  static std::string normalizedSDKType(const std::optional<std::string>& sdkType);
  // The MAX terms-and-privacy flow from the information list's "ConsentFlowInfo".
  static OVMAXTermsAndPrivacyPolicyFlowSettings termsAndPrivacyPolicyFlowSettings();
  std::optional<std::string> lastSceneManagerSDKType() const;
  bool hasSetupInterstitialSceneManager() const { return hasSetupInterstitialSceneManager_; }

  // Network fan-out and the controller on top (OrvaneSDKPublicUtilities.cpp).
  // Every registered callback hears each status change on the main queue, after
  // "OVNetworkStatusDidChangeNotification".
  void startNetworkMonitoringWithCallback(
      NetworkStatusCallback callback) override;  // startNetworkMonitoringWithCallback:
  void stopNetworkMonitoring();
  static int64_t currentNetworkStatus();
  static std::shared_ptr<platform::ui::ViewController> topMostViewController();
  static std::shared_ptr<platform::ui::ViewController> topFrom(
      const std::shared_ptr<platform::ui::ViewController>& viewController);  // _topFrom:

  // Strategy fetch and start-up switches.
  // The ad strategies for the current user (the stored login UUID, else the keychain's, made
  // when there is none); their answer carries the start-up switches and leads on to the
  // mediation start-up, as does a failed request (with the stored type).
  void executeStrategyAPIs() override;
  // Stores the start-up switches the strategies carry and starts the mediation choice.
  void applySDKStartupConfigurationFromAdStrategy();
  // The same, once the SDK is initialised; a warning before.
  void applySDKStartupConfiguration();
  void applyDefaultSDKStartupConfiguration();

  // Purchases. Each checks its argument, makes sure the manager reports to the ad delegate, and
  // hands over; outcomes reach the ad delegate or the caller's blocks. Main thread.
  static constexpr const char* kPurchaseErrorDomain = "OVInAppPurchase";
  static constexpr int64_t kEmptyTransactionIdCode = 1001;
  static constexpr int64_t kEmptyProductIdCode = 1002;
  using AcknowledgeSuccess = std::function<void(const std::string& originalTransactionId)>;
  using OrdersSuccess = std::function<void(const Json& orders)>;
  using PurchaseFailure = std::function<void(const Error& error)>;
  // An empty id fails to the ad delegate with kEmptyProductIdCode, so that the game's purchase
  // view comes down.
  void launchInAppPurchase(const std::string& productId);   // launchInAppPurchase:
  void restoreInAppPurchase(const std::string& productId);  // restoreInAppPurchase: ("" = all)
  void requestProductsList();
  std::string prefetchedSubscriptionProductsJSON();
  // acknowledgeInAppPurchaseWithOriginalTransactionId:successCallback:failureCallback: — an empty
  // id calls `failure` at once with kEmptyTransactionIdCode.
  void acknowledgeInAppPurchaseWithOriginalTransactionId(const std::string& originalTransactionId,
                                                         AcknowledgeSuccess success,
                                                         PurchaseFailure failure);
  // fetchUnacknowledgedOrdersWithSuccessCallback:failureCallback:
  void fetchUnacknowledgedOrdersWithSuccessCallback(OrdersSuccess success, PurchaseFailure failure);

  // The login device identity. The class forms log (the identity only as its fingerprint); the
  // instance forms do the same without logging.
  static std::optional<std::string> getOrCreateLoginUUIDStatic();  // +getOrCreateLoginUUID
  static void clearLoginUUIDStatic();                              // +clearLoginUUID
  static bool hasLoginUUIDStatic();                                // +hasLoginUUID
  std::optional<std::string> getOrCreateLoginUUID();
  void clearLoginUUID();
  bool hasLoginUUID();

  // Starts the mediation service the type names: "IS", "MAX", or the attribution gate for
  // "IS&MAX"; any other type starts nothing. Main queue (it hops there).
  void initializeAdPlatformWithSDKType(
      const std::optional<std::string>& sdkType);  // initializeAdPlatformWithSDKType:
  // The remove-ads switches from storage; filled with them.
  void loadAdBanStatusFromDisk();
  // "KVForceSilentLoginNotification": one login attempt, and none other for 30 seconds.
  void handleForceSilentLoginNotification(
      const platform::Notification& notification);  // handleForceSilentLoginNotification:

  // The classes setAdDelegate hands the delegate to, in order, before the consent manager.
  static constexpr const char* kAdDelegateReceivers[] = {
      "OVInterstitialManager",    "OrvaneMAXInterstitialManager",
      "OVBannerManager",          "OrvaneMAXBannerManager",
      "OVRewardedVideoManager",   "OrvaneMAXRewardedVideoManager",
      "OrvaneMAXNativeADManager", "OVNativeAdManager",
      "OVInAppPurchaseManager",   "OVProductManager",
      "OVInAppVerifyManager",
  };
  static constexpr const char* kComplianceManagerClass = "OVComplianceManager";

  // Login operations.
  // Each outcome is stored as the latest login-flow record and state code before the caller
  // hears of it. Main thread; completions on the main queue unless said otherwise.
  static constexpr const char* kSDKErrorDomain = "OrvaneSDK";
  // Success flag, the login-flow record (null when none), the error record.
  using LoginCompletion =
      std::function<void(bool success, const Json& info, const std::optional<Error>& error)>;
  // What the shell's account binding hears: the success flag and the login-flow record.
  using AppleSignInCompletion = std::function<void(bool success, const Json& userInfo)>;
  // The login with the device identity, whatever `iosUuid` says (it only reaches the event
  // pipeline). An empty app id fails at once, before returning.
  void loginWithAppId(
      const std::optional<std::string>& appId, const std::optional<std::string>& iosUuid,
      const std::optional<std::string>& countryCode,
      const LoginCompletion& completion);  // loginWithAppId:iosUuid:countryCode:completion:
  // The login dialog manager's dialog; with the login switch off it fails at once.
  void showLoginDialogWithCompletion(
      const LoginCompletion& completion);  // showLoginDialogWithCompletion:
  // Sign in with Apple to bind an account; a device that already has one gets the device-bound
  // card instead. With the login switch off or without the login area it fails at once.
  void startAppleSignInWithCompletion(
      AppleSignInCompletion completion);          // startAppleSignInWithCompletion:
  void setLoginDialogLanguageType(int64_t type);  // setLoginDialogLanguageType:
  // The forced dialog language of a type: 1 "zh-Hans" … 6 "pt"; none (the system's) otherwise.
  static std::optional<std::string> loginDialogLanguageCode(int64_t type);
  Json getLatestLoginInfo() const;
  int64_t getLoginStateCode() const;
  // Forgets the latest outcome (state code 0) and the stored login.
  void logout();

  // Requests to the API server on the application's behalf, for the given user or else the
  // logged-in one. Argument errors come back at once on the caller's thread, service outcomes on
  // the main queue. Any thread; a completion may be empty.
  using AdStrategyCompletion =
      std::function<void(bool success, const std::optional<KVAdStrategyResponse>& response,
                         const std::optional<Error>& error)>;
  // The strategies re-keyed for the game: an array with one dictionary per scene.
  using GameStrategyCompletion =
      std::function<void(bool success, const Json& strategies, const std::optional<Error>& error)>;
  // The server's message.
  using FCMTokenCompletion = std::function<void(
      bool success, const std::optional<std::string>& message, const std::optional<Error>& error)>;
  void getAdStrategyWithAppId(
      const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
      const AdStrategyCompletion& completion);  // getAdStrategyWithAppId:uuid:completion:
  void getGameStrategyWithAppId(
      const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
      const GameStrategyCompletion& completion);  // getGameStrategyWithAppId:uuid:completion:
  // uploadFCMTokenWithAppId:uuid:fcmToken:completion:
  void uploadFCMTokenWithAppId(const std::optional<std::string>& appId,
                               const std::optional<std::string>& uuid,
                               const std::optional<std::string>& fcmToken,
                               const FCMTokenCompletion& completion);

  // Ad operations by the active mediation service.
  // Each routes to the manager of its format of the service activeSDKType names ("IS" or "MAX",
  // compared exactly), after the remove-ads switch of its type and its argument checks. Refusals
  // are logged; a refused rewarded-video or interstitial show, and a refused position-based native
  // ad, are also reported to the ad delegate, so that the game never waits for an answer that
  // will not come. The view controller and container arguments are checked, not passed on: the
  // managers find their own. Main thread.
  static constexpr int64_t kAdRequestRefusedCode = -5;  // a show refused before any manager
  static constexpr int64_t kNativeEmptySceneCode = 2001;
  static constexpr int64_t kNativeNoServiceCode = 2002;
  static constexpr int64_t kNativeUnsupportedServiceCode = 2003;
  static constexpr double kNativeContainerInset = 16;
  static constexpr double kNativeContainerHeight = 250;
  static constexpr double kNativeContainerCornerRadius = 8;
  // An empty scene shows "rewarded_video_show".
  void showRewardedVideo(const std::string& placementId,
                         const std::shared_ptr<platform::ui::ViewController>& viewController,
                         const std::string& scene);  // showRewardedVideo:viewController:scene:
  // IronSource answers NO without asking its manager.
  bool isRewardedVideoReady(const std::string& placementId);  // isRewardedVideoReady:
  // The scene as given; an empty one is refused.
  static void showRewardedVideoForScene(const std::string& scene);  // +showRewardedVideoForScene:
  static bool isRewardedVideoReadyForScene(
      const std::string& scene);  // +isRewardedVideoReadyForScene:
  void showInterstitial(
      const std::string& placementId,
      const std::shared_ptr<platform::ui::ViewController>& viewController);  // …:viewController:
  bool isInterstitialReady(const std::string& placementId);                  // isInterstitialReady:
  // IronSource has no splash ads.
  void showSplash(
      const std::string& placementId,
      const std::shared_ptr<platform::ui::ViewController>& viewController);  // …:viewController:
  bool isSplashReady(const std::string& placementId);                        // isSplashReady:
  void setSplashAdDisable(bool disable);                                     // setSplashAdDisable:
  void showBanner(const std::string& placementId,
                  const std::shared_ptr<platform::ui::View>& containerView,
                  OVBannerPosition position);          // showBanner:containerView:position:
  bool isBannerReady(const std::string& placementId);  // isBannerReady:
  void hideBanner(const std::string& placementId);     // hideBanner:
  void showNativeAd(const std::string& placementId,
                    const std::shared_ptr<platform::ui::View>& containerView,
                    const std::shared_ptr<platform::ui::View>& adView);  // …:containerView:adView:
  bool isNativeAdReady(const std::string& placementId);                  // isNativeAdReady:
  // Always null: no native data is offered.
  Json getNativeAdData(const std::string& placementId);  // getNativeAdData:
  // The scene's native strategy decides whether, where (its non-empty "position" overrides the
  // caller's) and after how many seconds; refusals reach onNativeShowFail:position:error:.
  void showNative(const std::string& scene, OVNativeAdPosition position);  // showNative:position:
  void performNativeAdShowWithScene(const std::string& scene,
                                    OVNativeAdPosition position);  // …:position:
  // A new container on the top-most controller's view, 16 points from its sides and from the
  // safe area's top (position 0) or bottom, 250 points high; it replaces the earlier container of
  // that position. None without a view controller.
  std::shared_ptr<platform::ui::View> createNativeContainerViewForPosition(
      OVNativeAdPosition position);           // createNativeContainerViewForPosition:
  void hideNative(const std::string& scene);  // hideNative:
  // The service chosen, as given (tests and tools).
  void setActiveSDKTypeForTesting(const std::optional<std::string>& type) {
    setActiveSDKType(type);
  }

  // Interstitials and banners by scene.
  // Interstitials go to the interstitial manager of the active service after the facade's own
  // rules: the remove-ads and global switches, the standard user scenes mapped to their
  // interstitial scene, and the strategy gate for the level win and fail scenes. Every request
  // the facade refuses reaches the ad delegate as a failure to show, so that the game hears an
  // answer. Banners go through the banner scene router (OVBannerSceneManager). Main thread.
  static constexpr int64_t kInterstitialConditionsNotMetCode = -4;
  static constexpr const char* kInterstitialCurrentLevelKey = "OVInterstitialCurrentLevel";
  void showInterstitialForScene(const std::string& scene);  // showInterstitialForScene:
  void showInterAd(const std::string& scene) { showInterstitialForScene(scene); }  // showInterAd:
  // IronSource answers NO without asking its manager.
  bool isInterstitialReadyForScene(const std::string& scene);  // isInterstitialReadyForScene:
  // Stores the level, then shows the scene's name; the controller and delegate are not used.
  void showInterstitialForSceneEnum(
      OVInterstitialScene scene,
      const std::shared_ptr<platform::ui::ViewController>& viewController, int64_t currentLevel,
      const std::shared_ptr<OVAdDelegate>& delegate);  // …:viewController:currentLevel:delegate:
  void preloadInterstitialForScene(OVInterstitialScene scene);  // preloadInterstitialForScene:
  // 1, 2 and 3 name the fail, retry and wait scenes; every other number the win scene.
  static std::string stringFromInterstitialScene(
      OVInterstitialScene scene);  // stringFromInterstitialScene:
  void showBannerAd(const std::string& scene, OVBannerPosition position,
                    bool enableShortScreenDetection);  // showBannerAd:position:enableShort…:
  void showBannerForScene(const std::string& scene);   // showBannerForScene:
  // The delegate is not taken: the application's is the one ad delegate, and replacing it here
  // would divert every other callback (purchases among them). Position and short-screen
  // detection come from the scene's strategy.
  void showBannerForScene(
      OVBannerScene scene, OVBannerPosition position, bool enableShortScreenDetection,
      const std::shared_ptr<OVAdDelegate>& delegate);    // …:position:enableShort…:delegate:
  void hideBannerForScene(const std::string& scene);     // hideBannerForScene:
  bool isBannerReadyForScene(const std::string& scene);  // isBannerReadyForScene:
  void destroyBannerForScene(const std::string& scene);  // destroyBannerForScene:
  void preloadBannerForScene(OVBannerScene scene);       // preloadBannerForScene:
  static std::string stringFromBannerScene(OVBannerScene scene);  // stringFromBannerScene:
  // The scene's banner conditions; an empty dictionary, never null, when there are none.
  Json getBannerStrategyForScene(const std::string& scene);  // getBannerStrategyForScene:
  // The strategy's answer for the router's level; the conditions argument is not used.
  bool validateBannerConditions(const Json& conditions,
                                const std::string& scene);  // validateBannerConditions:forScene:
  // 1 "top", 2 "bottom_top", every other number "bottom".
  static std::string bannerPositionToString(OVBannerPosition position);  // bannerPositionToString:

  // User scenes and the remove-ads switches.
  // Where the game says the player is: keeps the level bookkeeping the interstitial and banner
  // rules read, reports the level events and tracks the scene in ThinkingData; the scene's
  // interstitial and the level banner follow on the main queue. `properties`: a dictionary, its
  // JSON text or null. Main thread.
  static void SetUserScene(const std::string& scene, int64_t level,
                           const Json& properties);  // +SetUserScene:level:jsonStr:
  // Whether the scene's strategy lets a level interstitial show now (with no online time).
  static bool shouldTriggerInterstitialForScene(
      const std::string& scene, int64_t level);  // +shouldTriggerInterstitialForScene:level:
  // The remove-ads switches: one boolean per ad type number, kept in the standard store under
  // kAdBanStatusKey with the numbers' decimal strings as keys. Rewarded video (0) never switches
  // off; 6 stands for types 1 to 5. Any thread (lower areas ask isRemoveAd by name).
  static constexpr const char* kAdBanStatusKey = "OVAdBanStatusDict";
  void setRemoveAd(int64_t type, bool isRemove);       // setRemoveAd:isRemove:
  bool isRemoveAd(int64_t type) const override;        // isRemoveAd:
  static std::string adBanTypeToString(int64_t type);  // adBanTypeToString:
  void saveAdBanStatusToDisk();

  // Analytics.
  // Each hands the call to the sink that owns it (Adjust, ThinkingData, Firebase or the in-house
  // pipeline) and returns at once; refusals are log lines. Any thread.
  using FirebaseCompletion = std::function<void(const std::optional<Error>& error)>;
  void trackAdjustEvent(const std::string& eventToken);  // trackAdjustEvent:
  // Text that is not a JSON object is logged and the event goes without parameters.
  void trackAdjustEvent(
      const std::string& eventToken,
      const std::optional<std::string>& jsonString);  // trackAdjustEvent:jsonString:
  // +reportEventWithName:parameters: — the parameters as compact JSON text, then the text form.
  static void reportEventWithNameStatic(const std::optional<std::string>& name,
                                        const Json& parameters);
  // +reportEventWithName:jsonString: — one in-house event with the object's members, plus
  // "event_name" and "event_time" (now in milliseconds) unless given; text that is not a JSON
  // object is logged and the event goes with those two alone. An empty name sends nothing.
  static void reportEventWithNameJsonString(const std::optional<std::string>& name,
                                            const std::optional<std::string>& jsonString);
  // A dictionary or JSON text: ThinkingData's super properties, then the in-house pipeline's
  // common properties (only when it reads as a dictionary).
  void thinkingSetSuperPropertiesJsonStr(
      const Json& properties);  // thinkingSetSuperPropertiesJsonStr:
  void thinkingTrackEventWithKey(const std::string& key,
                                 const Json& properties);  // thinkingTrackEventWithKey:jsonStr:
  void thinkingTrackUserPropertiesJsonStr(
      const Json& properties);  // thinkingTrackUserPropertiesJsonStr:
  void thinkingUser_setOnceWithKey(const std::string& key,
                                   const std::string& value);  // thinkingUser_setOnceWithKey:value:
  // The level events: the in-house pipeline at once (start, win with progress 100, lose with 0),
  // ThinkingData from the global queue.
  static void SDK_Level_Start(int64_t level);   // +SDK_Level_Start:
  static void SDK_Level_Win(int64_t level);     // +SDK_Level_Win:
  static void SDK_Level_Lose(int64_t level);    // +SDK_Level_Lose:
  static void SDK_Level_Enter(int64_t level);   // +SDK_Level_Enter:
  static void SDK_Level_Revive(int64_t level);  // +SDK_Level_Revive:
  static void SDK_Level_Retry(int64_t level);   // +SDK_Level_Retry:
  static void SDK_Level_Prop(int64_t level);    // +SDK_Level_Prop:
  // Two log lines, the second from the global queue; sends nothing.
  static void runLevelEventTrackingTests();
  // An empty name is refused with an error line.
  void logFirebaseEvent(const std::string& name,
                        const Json& parameters);  // logFirebaseEvent:parameters:
  // The completion hears an empty name's refusal at once, before returning; the Firebase
  // manager's outcome otherwise.
  void logFirebaseEvent(
      const std::string& name, const Json& parameters,
      const FirebaseCompletion& completion);  // logFirebaseEvent:parameters:completion:
  void setFirebaseUserProperty(const std::optional<std::string>& value,
                               const std::string& name);  // setFirebaseUserProperty:forName:
  void setFirebaseUserId(const std::optional<std::string>& userId);  // setFirebaseUserId:

  // Device, network, vibration and store utilities.
  // The system's rating prompt (the system decides whether it shows).
  void requestAppStoreReview();
  // The game's store page (the configuration's "AppstoreId"), inside the game with the store
  // link as fallback; the result reaches the ad delegate's
  // ovAppStoreOpenDidFinishWithResult:error: (2 with error 5 when no id is configured).
  void openGameAppStore();
  // Whether the general pasteboard now holds exactly the text; no for an empty text.
  static bool copyTextToClipboardWithText(
      const std::string& text);       // +copyTextToClipboardWithText:
  static bool copyTextToClipboard();  // passes no text: no
  // The device's country, as fetched when the facade was created: "" while it is unknown (with
  // an error line). Never waits on the main thread; elsewhere it waits at most
  // kIPGeoWaitSeconds for a fetch under way. An unknown country starts a new fetch.
  std::string fetchIPGeo() override;
  static constexpr double kIPGeoWaitSeconds = 2.0;
  // Starts the country fetch unless one is under way or the country is known.
  void fetchIPGeoInBackground();
  bool isFetchingIPGeo() const;
  // Device facts (KVDeviceInfoService), unchanged.
  Json getDeviceInfo();
  Json getDetailedDeviceInfo();
  // Push notifications: the Firebase manager and the push service, by name; without them the
  // completion hears "no data" or "not granted" and the answer is no.
  void handleRemoteNotification(
      const Json& userInfo,
      std::function<void(platform::BackgroundFetchResult)>
          completion);  // handleRemoteNotification:fetchCompletionHandler:
  void requestNotificationPermissionWithCompletion(
      std::function<void(bool granted, const std::optional<Error>& error)> completion);
  void handleNotificationTap(const Json& userInfo,
                             const std::shared_ptr<platform::ui::ViewController>&
                                 viewController);  // handleNotificationTap:viewController:
  bool isFCMNotification(const Json& userInfo);    // isFCMNotification:
  // Vibration (KVVibrateService). Each start answers the run's id ("" when refused).
  using VibrateProgressCallback = std::function<void(const std::string& vibrateId, double count)>;
  void vibrateWithType(int64_t type);                           // vibrateWithType: (intensity 1)
  void vibrateWithDuration(double duration);                    // vibrateWithDuration:
  void vibrateWithPattern(const std::vector<double>& pattern);  // vibrateWithPattern: (once)
  // An impact of intensity 0 (below 2), 1 (2) or 2 (above 2) for the duration (500 ms unless
  // above 0); looping repeats it without end.
  std::string vibrateWithDuration(double duration, int64_t intensity,
                                  bool loop);  // vibrateWithDuration:intensity:loop:
  // The dictionary's vibration; the progress hears the run's id and its count. "" when the
  // dictionary gives no configuration.
  std::string vibrateWithConfig(const Json& config,
                                VibrateProgressCallback progress);  // vibrateWithConfig:prog…:
  // "type", "intensity", "mode", "duration", "frequencies", "repeatCount"; none for anything but
  // an object.
  static std::optional<KVVibrateConfig> convertDictionaryToVibrateConfig(
      const Json& dictionary);                       // convertDictionaryToVibrateConfig:
  bool cancelVibrate(const std::string& vibrateId);  // cancelVibrate:
  bool pauseVibrate(const std::string& vibrateId);   // pauseVibrate:
  bool resumeVibrate(const std::string& vibrateId);  // resumeVibrate:
  bool isVibrateSupported();
  bool isHapticFeedbackSupported();
  int64_t getActiveVibrateCount();
  static void enableDebugMode();  // the shared facade's debug-mode switch on
  static OVLifecycleManager& lifecycleManager();
  // The network fan-out's registrations. startNetworkMonitoringWithCallback: is the SDK's own
  // road (the auto-login restart, the IronSource network wait): those callbacks stay for the
  // process. The host's callbacks come with a token; stopNetworkMonitoring drops every one of
  // them, removeNetworkMonitoringCallback: one, and the monitor stops once no callback is left.
  using NetworkCallbackToken = uint64_t;
  NetworkCallbackToken addNetworkMonitoringCallback(
      NetworkStatusCallback callback);  // the host's startNetworkMonitoringWithCallback:
  void removeNetworkMonitoringCallback(NetworkCallbackToken token);
  size_t networkCallbackCount() const;

  // Logging and debug views.
  // The log level (KVLogLevel 0-5, 5 off); anything outside 0-5 counts as INFO (2).
  static void setLogLevel(int64_t level);  // +setLogLevel:
  static int64_t currentLogLevel();
  // The logger on or off alone: the settings and the stored flag stay as they are.
  static void enableLog(bool enable);  // +enableLog:
  // One line at that level under GENERAL; the message is never a format.
  static void logVerbose(const std::string& message);
  static void logDebug(const std::string& message);
  static void logInfo(const std::string& message);
  static void logWarning(const std::string& message);
  static void logError(const std::string& message);
  static void enableRealtimeLogPopup();
  static void disableRealtimeLogPopup();
  static std::optional<std::string> getLogFilePath();
  static std::vector<std::string> getAllLogFilePaths();
  // The on-screen log viewer. Main thread.
  using LogExportCompletion = std::function<void(const std::optional<std::string>& path,
                                                 const std::optional<Error>& error)>;
  void showRealTimeLogWindow();
  void hideRealTimeLogWindow();
  bool isRealTimeLogWindowVisible() const;
  // Each makes a detached viewer first when there is none; a later show shows that one.
  void enableRealTimeLogMonitoring(bool enable);                     // enableRealTimeLogMonitoring:
  void setRealTimeLogMinimumLevel(int64_t level);                    // setRealTimeLogMinimumLevel:
  void setRealTimeLogVisibleTags(const std::vector<int64_t>& tags);  // setRealTimeLogVisibleTags:
  // setRealTimeLogFormat:showLevel:showTag:showThread:
  void setRealTimeLogFormat(bool showTimestamp, bool showLevel, bool showTag, bool showThread);
  void clearRealTimeLogWindow();
  // The exported file's path, or the error ("OrvaneSDK" -1 without a viewer).
  void exportRealTimeLogsWithSystemLogs(bool includeSystemLogs,
                                        LogExportCompletion completion);  // …:completion:
  Json getRealTimeLogStatistics() const;
  void searchRealTimeLogs(const std::string& keyword,
                          bool caseSensitive);  // searchRealTimeLogs:caseSensitive:
  std::shared_ptr<RealTimeLogWindow> realTimeLogWindow() const { return realTimeLogWindow_; }
  // The floating button that opens and closes the viewer, on a pass-through window above the
  // game; built once, then only hidden and shown. Main thread.
  void showFloatingLogButton();
  void hideFloatingLogButton();
  bool isFloatingLogButtonVisible() const;
  void _ov_floatingLogButtonTapped();
  void _ov_handleFloatingPan(platform::ui::GestureRecognizer& pan);  // _ov_handleFloatingPan:
  std::shared_ptr<OVPassthroughWindow> floatingLogWindow() const { return floatingLogWindow_; }
  std::shared_ptr<platform::ui::Button> floatingLogButton() const { return floatingLogButton_; }
  // The login cards by type (2 data migration, 1 re-login, else the card of that type); the
  // blocks run on the card's answer, either may be empty.
  static void showTestLoginDialog(
      int64_t type, std::function<void()> confirmBlock,
      std::function<void()> cancelBlock);  // +showTestLoginDialog:confirmBlock:cancelBlock:
  // The application-information screen as a page sheet from `presenter`.
  void showAppInfoViewController(
      const std::shared_ptr<platform::ui::ViewController>& presenter);  // showAppInfoView…:

  // Facebook.
  // Hands a delegate to setAdDelegate when the app id is not empty; the app id is not kept (the
  // Facebook SDK starts at launch). initializeFacebook:delegate:
  void initializeFacebook(const std::optional<std::string>& appId,
                          const std::shared_ptr<OVAdDelegate>& delegate);
  bool handleFacebookURL(const platform::URL& url);  // handleFacebookURL:
  void facebookLogin();
  void facebookLogout();
  bool isFacebookLoggedIn();
  // The token is never logged.
  std::optional<std::string> getFacebookAccessToken();
  void getFacebookUserInfo();
  // "userId", "userName", "email", "pictureURL" (each "" when unknown) of the profile last fetched
  // in this process run; none before a fetch and after a logout.
  std::optional<Json> getCachedFacebookUserInfo();
  // facebookShareLink:quote:
  void facebookShareLink(const std::optional<std::string>& link,
                         const std::optional<std::string>& quote);
  void facebookShareImage(const std::optional<platform::ui::Image>& image);  // facebookShareImage:
  // Logs the request only.
  void setFacebookVerboseLoggingEnabled(bool enabled);  // setFacebookVerboseLoggingEnabled:

 private:
  struct LoginAttempt;
  using LoginAttemptPtr = std::shared_ptr<const LoginAttempt>;

  // Login (OrvaneSDKPublicLogin.cpp).
  void sendLogin(const LoginAttemptPtr& attempt, const std::shared_ptr<KVLoginRequest>& request,
                 std::function<void(const KVLoginResponse&)> answered,
                 std::function<void(const Error&)> failed);
  void handleLoginResponse(const LoginAttemptPtr& attempt, const KVLoginResponse& response);
  void handleLoginTransportFailure(const LoginAttemptPtr& attempt, const Error& error);
  void completeLogin(const LoginAttemptPtr& attempt, const KVLoginResponse& response,
                     int64_t status, const std::optional<std::string>& oldUuid = std::nullopt,
                     const std::optional<std::string>& newUuid = std::nullopt);
  void handleAccountConflict(const LoginAttemptPtr& attempt, const KVLoginResponse& response);
  void confirmDataMigration(const LoginAttemptPtr& attempt, const KVLoginResponse& response);
  void handleDeviceConflict(const LoginAttemptPtr& attempt, const KVLoginResponse& response);
  void retryAfterUnauthorized(const LoginAttemptPtr& attempt);
  void handleSignedInElsewhere(const LoginAttemptPtr& attempt);
  // Stores {"message"} + "code" + "errorCode" with its error record.
  void storeLoginFailure(const std::optional<int64_t>& responseCode, int64_t errorCode,
                         const std::string& message, const std::string& defaultMessage);

  // Gate (OrvaneSDKPublicAttribution.cpp); *Locked on the attribution queue.
  void stopAppLovinAttributionTimerLocked();
  void attributionTimerFiredLocked();
  void handleAttributionUpdateLocked(const OVAdjustAttributionInfo& attribution,
                                     const std::string& source);
  // Sets the once-flag on the attribution queue; whether this call set it.
  bool claimOnce(bool OrvaneSDKPublic::*flag);
  void askAdjustForAttribution();

  // Mediation (OrvaneSDKPublicMediation.cpp).
  // Consent (whatever its result), then IronSource, then the scene manager.
  void startIronSourceAfterConsent();
  void startIronSource();
  void startMAX();
  void continueMAXStartup(OVMAXConsentFlowUserGeography geography);
  void runTrackingPermissionStep();
  void requestTrackingPermission();
  static void applyTermsAndPrivacyPolicyFlowSettings();
  static void logIABConsentValues(const std::string& phase);
  static void updateThinkingCommonProperties(const std::optional<std::string>& sdkType,
                                             const std::optional<bool>& attributionLate);
  void setActiveSDKType(const std::optional<std::string>& type);

  // Network (OrvaneSDKPublicUtilities.cpp).
  void networkStatusChanged(int64_t status);

  void strategyFetched(const KVAdStrategyResponse& response);
  void strategyFetchFailed(const Error& error);
  // The stored mediation type, trimmed and upper-cased; "IS&MAX" when none is stored.
  static std::string cachedSDKType();
  static void logAppliedSwitches(const KVSDKStartupConfig& config);
  // Calls a dynamic instance method by name; false (logged) when the class or method is missing.
  static bool callByName(const std::string& className, const std::string& selector);

  std::atomic<bool> sdkInitialized_{false};
  std::atomic<bool> complianceCompleted_{false};
  std::atomic<bool> logEnabled_{false};
  std::atomic<bool> debugModeEnabled_{false};
  // Main queue.
  bool hasSetupInterstitialSceneManager_ = false;
  bool pendingAutoLoginWhenReachable_ = false;
  bool hasSetupAutoLoginNetworkMonitor_ = false;
  bool silentLoginInProgress_ = false;

  mutable std::mutex mutex_;  // the delegate, the chosen service and the consent manager
  std::weak_ptr<OVAdDelegate> adDelegate_;
  std::optional<std::string> activeSDKType_;
  std::shared_ptr<OVAdDelegateReceiverByName> complianceManager_;

  // The attribution gate, on attributionInitQueue_.
  platform::dispatch::Queue attributionInitQueue_;
  OVAttributionInitState attributionInitState_ = OVAttributionInitStateIdle;
  platform::dispatch::Timer applovinAttributionTimer_;  // the gate's one-shot time-out
  double attributionGateTimeoutSeconds_ = 5.0;
  std::optional<std::string> latestNonAppLovinNetwork_;
  bool hasInitializedMaxForApplovinAttribution_ = false;
  bool hasInitializedFallbackForAttribution_ = false;

  // Main queue.
  std::optional<std::string> lastSceneManagerSDKType_;
  Json latestLoginInfo_;  // null until the first login outcome
  int64_t latestLoginStateCode_ = OVLoginStateCodeNone;
  Json adBanStatusDict_ = Json::object();
  platform::NotificationCenter::Observer forceSilentLoginObserver_;
  // The MAX road's tracking step waiting for the application to become active.
  platform::NotificationCenter::Observer didBecomeActiveObserver_;

  // The network fan-out.
  mutable std::mutex networkMutex_;
  bool networkMonitoring_ = false;

  // Login operations.
  void explicitLoginAnswered(const KVLoginResponse& response,
                             const std::optional<std::string>& uuid,
                             const std::optional<std::string>& iosUuid,
                             const LoginCompletion& completion);
  void explicitLoginFailed(const Error& error, const LoginCompletion& completion);
  // A dialog's outcome as stored and passed on: "errorCode" added when an error came.
  Json storeDialogOutcome(const Json& info, const std::optional<Error>& error);
  void showDeviceBoundCard(const AppleSignInCompletion& completion);

  // Ad operations by the active mediation service.
  // A refused show answered to the ad delegate with the facade as sender.
  void refuseRewardedVideo(const std::string& scene, const std::string& reason);
  void refuseInterstitial(const std::string& scene, const std::string& reason);
  void refuseNative(const std::string& scene, uint64_t position, int64_t code,
                    const std::string& reason);
  OVNativeAdForwarder& nativeAdForwarder();
  std::shared_ptr<OVNativeAdForwarder> nativeAdForwarder_;  // main thread, made on first use
  // Native shows waiting for their scene's wait time; hideNative cancels them. Main thread.
  std::vector<platform::dispatch::DelayedTask> pendingNativeShows_;

  // Interstitials and banners by scene.

  // User scenes and the remove-ads switches.
  mutable std::mutex adBanMutex_;  // adBanStatusDict_

  // Analytics.

  // Device, network, vibration and store utilities.
  struct NetworkCallbackEntry {
    NetworkCallbackToken token = 0;
    bool ownedBySDK = false;
    NetworkStatusCallback callback;
  };
  NetworkCallbackToken registerNetworkCallback(NetworkStatusCallback callback, bool ownedBySDK);
  // With networkMutex_ held: the monitor's block goes and the flag drops when no callback is
  // left; whether the monitor is to stop.
  bool releaseMonitorIfUnusedLocked();
  void ipGeoFetched(uint64_t fetch, const std::string& countryCode);
  std::vector<NetworkCallbackEntry> networkCallbackEntries_;  // networkMutex_
  NetworkCallbackToken nextNetworkCallbackToken_ = 0;         // networkMutex_
  // The country cache and the fetch under way.
  mutable std::mutex ipGeoMutex_;
  // One per caller waiting for the fetch under way; each is signalled when it ends.
  std::vector<platform::dispatch::Semaphore> ipGeoWaiters_;
  std::optional<std::string> ipGeoCountry_;
  uint64_t ipGeoFetch_ = 0;  // the fetch under way; 0 none
  uint64_t ipGeoFetchCount_ = 0;

  // Logging and debug views.
  void buildFloatingLogButton();
  // Main thread.
  std::shared_ptr<RealTimeLogWindow> realTimeLogWindow_;
  std::shared_ptr<OVPassthroughWindow> floatingLogWindow_;
  std::shared_ptr<platform::ui::Button> floatingLogButton_;
  platform::Point floatingButtonInitialCenter_;

  // Facebook.
};

}  // namespace orvane
