#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Timer.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/URL.h"
#include "platform/system/UserActivity.h"
#include "sdk/ads/strategy/KVAdStrategyResponse.h"
#include "sdk/facade/OVAdDelegate.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"
#include "sdk/facade/OVLoginStateCode.h"
#include "sdk/facade/core/OVAttributionInitState.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"

namespace orvane {

// The one object of the SDK the application talks to. It owns the SDK's start-up state (the
// initialised flags, the chosen mediation service, the attribution gate, the latest login
// outcome, the remove-ads switches) and hands the application's delegate to every manager that
// calls back. Lower areas reach it by the name "OrvaneSDKPublic" (OrvaneSDKPublicByName).
//
// Created on first use, safe from any thread, and kept for the life of the process. Its fields
// are touched from the main queue, except the attribution gate's, which live on
// "com.orvane.attribution.init"; the delegate and the chosen service, which lower areas read
// from anywhere, sit behind a mutex.
class OrvaneSDKPublic : public std::enable_shared_from_this<OrvaneSDKPublic>,
                        public platform::SharedInstance<OrvaneSDKPublic>,
                        public OrvaneSDKPublicByName {
 public:
  static constexpr const char* kErrorDomain = "OrvaneSDKPublic";
  static constexpr const char* kForceSilentLoginNotification = "KVForceSilentLoginNotification";
  static constexpr const char* kAttributionQueueLabel = "com.orvane.attribution.init";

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

  // The application's life cycle, as the shell forwards it. Each writes its line; what each
  // hands on to the event pipeline and the lifecycle manager joins with those. The two push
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
  // Whether a component handled the URL; none does yet.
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

  OVAttributionInitState attributionInitState() const;
  double attributionGateTimeoutSeconds() const { return attributionGateTimeoutSeconds_; }
  int64_t latestLoginStateCode() const { return latestLoginStateCode_; }
  static std::string stringFromAttributionState(int64_t state) {
    return orvane::stringFromAttributionState(state);
  }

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

  // Where the strategy road ends; filled by the mediation start-up.
  void initializeAdPlatformWithSDKType(
      const std::optional<std::string>& sdkType);  // initializeAdPlatformWithSDKType:
  // The remove-ads switches from storage; filled with them.
  void loadAdBanStatusFromDisk();
  // "KVForceSilentLoginNotification"; filled by the login flow.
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

 private:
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
  std::atomic<bool> hasInitializedMaxForApplovinAttribution_{false};
  std::atomic<bool> hasInitializedFallbackForAttribution_{false};
  std::atomic<bool> hasSetupInterstitialSceneManager_{false};
  std::atomic<bool> pendingAutoLoginWhenReachable_{false};
  std::atomic<bool> hasSetupAutoLoginNetworkMonitor_{false};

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

  std::optional<std::string> lastSceneManagerSDKType_;
  Json latestLoginInfo_;  // null until the first login outcome
  int64_t latestLoginStateCode_ = OVLoginStateCodeNone;
  Json adBanStatusDict_ = Json::object();
  platform::NotificationCenter::Observer forceSilentLoginObserver_;
};

}  // namespace orvane
