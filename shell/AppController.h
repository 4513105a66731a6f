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
class ViewController;
class Window;
}  // namespace orvane::platform::ui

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

  // The class methods the game script calls (AppControllerScript.cpp; the script reaches them
  // through the table of AppControllerScript.h). Main thread, synchronous; later outcomes come
  // back as messages. Text the script leaves null arrives as the empty text unless said.
  static std::optional<Json> gainIOSKRTVersion();  // "KRTVersion" of the information list
  // customTrackerWithName:andDictString:
  static void customTrackerWithName(const std::string& name, const std::string& dictString);
  // Under "ccosUseData"; getUserData sends it, or "0" when there is none, on the user channel.
  static void saveUserDataWithString(const std::string& text);  // saveUserDataWithString:
  static void getUserData();
  // {"cmd", "data"} on the user channel; a null data is the empty object.
  static void sendJSONCommand(const std::string& command, const Json& data);  // …:data:

  static std::string loginStateCodeDescription(int64_t code);  // loginStateCodeDescription:
  static void accountBind();
  static void accountUnbind();
  static int32_t getAccountBindState();  // 0–5, else -1
  // The login dialog's language for a language text (lower-cased; none counts as "system").
  static int64_t loginDialogLanguageType(const std::optional<std::string>& language);
  static void setLanguage(const std::optional<std::string>& language);  // setLanguage:
  static std::optional<std::string> getOrCreateLoginUUIDStatic();       // +getOrCreateLoginUUID

  static void requestReview();
  static void openAppStoreAction();
  static bool copyTextToClipboard(const std::string& text);  // copyTextToClipboard:
  static std::string fetchIPGeo();
  static void vibrateWithType(int32_t type);  // vibrateWithType:

  // JSON text arguments: none when the script leaves them null.
  static void thinkingSetSuperPropertiesJsonStr(const std::optional<std::string>& json);
  static void thinkingTrackEventWithKey(const std::string& key,
                                        const std::optional<std::string>& json);  // …:jsonStr:
  static void thinkingTrackUserProperty(const std::optional<std::string>& json);
  // {"key", "value"}: a value that is not text counts as its description.
  static void thinkingUser_setOnceWithKey(const std::string& json);  // thinkingUser_setOnceWithKey:
  // setUserScene:level:jsonStr:
  static void setUserScene(const std::string& scene, int64_t level,
                           const std::optional<std::string>& json);

  static void requestProductsWithIdentifiers(const Json& identifiers);  // …: (only logged)
  // The purchase view, then the facade's purchase: every ending but success is
  // "iOSBuySendMsg-0" and takes the view down.
  static void launchInAppPurchase(const std::string& productId);  // launchInAppPurchase:
  // The restore view, which follows the facade's restore of `productId` (the empty id: all).
  static void restoreInAppPurchase(const std::string& productId);  // restoreInAppPurchase:
  static void showRestoreLoadingHUD();
  // Each valid unacknowledged order as "iOSBuySendMsg-<product>-<original transaction>".
  static void fetchUnacknowledgedOrders();
  // The original transaction id is the text after the last "-".
  static void acknowledgeInAppPurchase(const std::string& order);  // acknowledgeInAppPurchase:
  static std::string originalTransactionId(const std::string& order);

  static void showRewardedVideo(const std::string& scene);         // showRewardedVideo:
  static void showInterstitialForScene(const std::string& scene);  // showInterstitialForScene:
  static void hiddenBanner();
  static void setRemoveAd(int32_t type, bool isRemove);  // setRemoveAd:isRemove:

  // The views the methods above use; native only, never open to script.
  // The first window of the first foreground-active scene; none when no scene is.
  static std::shared_ptr<platform::ui::Window> keyWindow();
  // topViewControllerFrom: the key window's root view controller.
  static std::shared_ptr<platform::ui::ViewController> topMostViewController();
  // A navigation controller's top, a tab bar controller's selected one, a presented one, each
  // followed down; else the controller itself.
  static std::shared_ptr<platform::ui::ViewController> topViewControllerFrom(
      const std::shared_ptr<platform::ui::ViewController>& viewController);  // topViewController…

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
