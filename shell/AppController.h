#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/system/ApplicationDelegate.h"
#include "sdk/facade/OVAdDelegate.h"
#include "shell/SDKFacade.h"

namespace orvane::platform::ui {
class Window;
}

namespace orvane::shell {

class AppDelegate;
class RootViewController;

// The application delegate and the SDK's ad delegate: it starts the process (the service
// classes, the window, the engine application object and the root view controller, the SDK
// through the facade, then the engine), forwards every application event to the engine, the
// facade and the service classes, and turns the SDK's outcomes into messages to the game script
// (ScriptMessages), with the purchase and restore progress views (ProgressViews) and the audio
// reset after ads. Application calls come on the main thread; ad-delegate calls may come from any
// thread, and everything they change or send moves to the main queue.
class AppController : public platform::ApplicationDelegate,
                      public OVAdDelegate,
                      public std::enable_shared_from_this<AppController> {
 public:
  static constexpr const char* kClassName = "AppController";
  static constexpr const char* kSceneConfigurationName = "Default Configuration";
  static constexpr const char* kSceneDelegateClassName = "SceneDelegate";

  explicit AppController(std::shared_ptr<SDKFacade> facade);
  ~AppController() override;

  // Both interfaces ask with exact selectors.
  bool respondsToSelector(std::string_view selector) const override;

  // Other code asks the application delegate for the window to find the top view controller.
  std::shared_ptr<platform::ui::Window> window() const { return window_; }
  void setWindow(std::shared_ptr<platform::ui::Window> window) { window_ = std::move(window); }
  std::shared_ptr<RootViewController> viewController() const { return viewController_; }
  // The engine application object of the process; null before the launch.
  AppDelegate* engineApplication() const { return engineApplication_.get(); }
  SDKFacade& facade() const { return *facade_; }

  // Launch.
  bool didFinishLaunchingWithOptions(platform::Application& application,
                                     const Json& launchOptions) override;

  // Life cycle.
  void applicationWillResignActive(platform::Application& application) override;
  void applicationDidBecomeActive(platform::Application& application) override;
  void applicationDidEnterBackground(platform::Application& application) override;
  void applicationWillEnterForeground(platform::Application& application) override;
  void applicationWillTerminate(platform::Application& application) override;
  void applicationDidReceiveMemoryWarning(platform::Application& application) override;
  void applicationProtectedDataWillBecomeUnavailable(platform::Application& application) override;
  void applicationProtectedDataDidBecomeAvailable(platform::Application& application) override;
  void didReceiveRemoteNotification(platform::Application& application,
                                    const Json& userInfo) override;
  void didReceiveLocalNotification(platform::Application& application,
                                   const platform::LocalNotification& notification) override;
  // Answers YES whatever the facade answers.
  bool openURL(platform::Application& application, const platform::URL& url,
               const Json& options) override;
  bool continueUserActivity(platform::Application& application,
                            const platform::UserActivity& userActivity,
                            RestorationHandler restorationHandler) override;
  std::optional<platform::SceneConfiguration> configurationForConnectingSceneSession(
      platform::Application& application, const platform::SceneSession& session,
      const platform::SceneConnectionOptions& options) override;
  // The push service's registration, handed to the facade's push hooks.
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) override;
  void didFailToRegisterForRemoteNotificationsWithError(const Error& error) override;

  // Messages to the script. The instance sender logs first ("senDcosJsString---%@"), the class
  // sender does not; the user-channel sender logs ("sendUserMsg---%@").
  void senDcosJsString(const std::string& message);          // senDcosJsString:
  static void senDcosJsString2(const std::string& message);  // +senDcosJsString2:
  static void sendUserMsg(const std::string& message);       // +sendUserMsg:

  // OVAdDelegate: every method but the store page's. Those named below send messages; the
  // others write a log line.
  void didLoadAd(Sender sender, const std::string& adId, const std::string& adType) override;
  void didFailToLoadAd(Sender sender, const std::string& adId, const std::string& adType,
                       const Error& error) override;
  void willShowAd(Sender sender, const std::string& adId, const std::string& adType) override;
  void didShowAd(Sender sender, const std::string& adId, const std::string& adType) override;
  void didFailToShowAd(Sender sender, const std::string& adId, const std::string& adType,
                       const Error& error) override;
  void didClickAd(Sender sender, const std::string& adId, const std::string& adType) override;
  void didCloseAd(Sender sender, const std::string& adId, const std::string& adType) override;

  void didStartRewardedVideo(Sender sender, const std::string& adId) override;  // "playAds"
  // "rewardPlayEnd", "playAdsEnd"
  void didCompleteRewardedVideo(Sender sender, const std::string& adId,
                                const Json& reward) override;
  // "playAds"
  void didShowRewardedVideoForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override;
  // Rewarded: "rewardPlayEnd", "playAdsEnd"; otherwise nothing.
  void didCloseRewardedVideoForScene(Sender sender, const std::string& scene,
                                     const std::string& adId, bool isUserRewarded) override;
  // "rewardad_fail"
  void didFailToShowRewardedVideoForScene(Sender sender, const std::string& scene,
                                          const Error& error) override;

  void didLoadInterstitialForScene(Sender sender, const std::string& scene,
                                   const std::string& adId) override;
  void didFailToLoadInterstitialForScene(Sender sender, const std::string& scene,
                                         const Error& error) override;
  void willShowInterstitialForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override;
  // "playAds"
  void didShowInterstitialForScene(Sender sender, const std::string& scene,
                                   const std::string& adId) override;
  // "interstitialClose"
  void didFailToShowInterstitialForScene(Sender sender, const std::string& scene,
                                         const Error& error) override;
  void didClickInterstitialForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override;
  // "playAdsEnd", "interstitialClose"
  void didCloseInterstitialForScene(Sender sender, const std::string& scene,
                                    const std::string& adId) override;

  void didChangeBannerSize(Sender sender, const std::string& adId, platform::Size size) override;
  void didLoadBannerForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;
  void didFailToLoadBannerForScene(Sender sender, const std::string& scene,
                                   const Error& error) override;
  void willShowBannerForScene(Sender sender, const std::string& scene,
                              const std::string& adId) override;
  void didShowBannerForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;
  void didFailToShowBannerForScene(Sender sender, const std::string& scene,
                                   const Error& error) override;
  void didClickBannerForScene(Sender sender, const std::string& scene,
                              const std::string& adId) override;
  void didRemoveBannerForScene(Sender sender, const std::string& scene,
                               const std::string& adId) override;
  void didChangeBannerSizeForScene(Sender sender, const std::string& scene, const std::string& adId,
                                   platform::Size size) override;

  void didShowSplashAdForScene(Sender sender, const std::string& scene,
                               const std::string& adId) override;
  void didCloseSplashAdForScene(Sender sender, const std::string& scene, const std::string& adId,
                                bool isUserClicked) override;
  void didFailToShowSplashAdForScene(Sender sender, const std::string& scene,
                                     const Error& error) override;

  void didLoadNativeForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;
  void didFailToLoadNativeForScene(Sender sender, const std::string& scene,
                                   const Error& error) override;
  void willShowNativeForScene(Sender sender, const std::string& scene,
                              const std::string& adId) override;
  void didShowNativeForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;
  void didFailToShowNativeForScene(Sender sender, const std::string& scene,
                                   const Error& error) override;
  void didClickNativeForScene(Sender sender, const std::string& scene,
                              const std::string& adId) override;
  void didHideNativeForScene(Sender sender, const std::string& scene,
                             const std::string& adId) override;

  void onNativeShow(const std::string& scene, uint64_t position) override;
  void onNativeShowFail(const std::string& scene, uint64_t position, const Error& error) override;
  void onNativeRemoved(const std::string& scene) override;
  void onNativeClick(const std::string& scene) override;

  void ovComplianceManagerDidStartComplianceCheck(Sender sender) override;
  void didCompleteComplianceCheck(Sender sender,
                                  std::shared_ptr<const OVComplianceResult> result) override;
  void didFailComplianceCheck(Sender sender, const std::optional<Error>& error) override;
  void ovComplianceManagerWillRequestATTPermission(Sender sender) override;
  void didUpdateATTStatus(Sender sender, int64_t status) override;
  void ovComplianceManagerWillShowGDPRConsent(Sender sender) override;
  void didUpdateGDPRConsent(Sender sender, bool consented,
                            const std::string& consentString) override;
  void ovComplianceManagerWillShowCCPAPrivacyForm(Sender sender) override;
  void didUpdateCCPAOptOut(Sender sender, bool optOut) override;

  void ovFacebookLoginSuccess(const Json& userInfo) override;
  void ovFacebookLoginError(const Error& error) override;
  void ovFacebookLoginCancel() override;
  void ovFacebookShareComplete(bool success, const std::string& message) override;
  void ovFacebookUserInfoSuccess(const Json& userInfo) override;
  void ovFacebookUserInfoError(const Error& error) override;

  void didBeginInAppPurchase(Sender sender, const std::string& productId) override;
  // "iOSBuySendMsg-<product>-<transaction>", then the purchase view goes.
  void didSuccessInAppPurchase(Sender sender, const std::string& productId,
                               const std::string& transactionId) override;
  // "iOSBuySendMsg-0", then the purchase view goes.
  void didFailInAppPurchase(Sender sender, const std::string& productId,
                            const Error& error) override;
  void didBeginRestoreInAppPurchase(Sender sender, const std::string& productId) override;
  // "iOSBuySendMsg-<product>-<transaction>"
  void didSuccessRestoreInAppPurchase(Sender sender, const std::string& productId,
                                      const std::string& transactionId) override;
  void didFailRestoreInAppPurchase(Sender sender, const std::string& productId,
                                   const Error& error) override;
  // "gaiIOSProductList-…"
  void didReceiveProductList(Sender sender,
                             const std::vector<platform::StoreProduct>& products) override;
  void didFailToReceiveProductList(Sender sender, const Error& error) override;

 private:
  // "playAdsEnd", then the audio reset on the main queue.
  void sendAdsEnd();

  std::shared_ptr<SDKFacade> facade_;
  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<RootViewController> viewController_;
  std::unique_ptr<AppDelegate> engineApplication_;
  double lastResignTime_ = 0;  // seconds since 1970; 0 until the first resignation
};

}  // namespace orvane::shell
