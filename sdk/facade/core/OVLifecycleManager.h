#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/Application.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/URL.h"
#include "platform/system/UserActivity.h"
#include "sdk/facade/lifecycle/OVLifecycleState.h"
#include "sdk/facade/lifecycle/OVSDKCallbackDelegate.h"
#include "sdk/foundation/byname/OVFirebaseManagerByName.h"

namespace orvane {

namespace platform::ui {
class ViewController;
}

class OVLifecycleDelegateRegistry;
class OVLifecycleStateManager;
class OVLifecycleEventDispatcher;
class OVLifecycleCallbackManager;
class OVFacebookCallbackForwarder;
class OVLifecycleEventListener;

// The distribution channel: the first non-empty text under "OV.SDKChannel", "OVChannel",
// "CHANNEL_NAME" or "QWChannel" in the main bundle's information list, else the environment's
// "OV_SDK_CHANNEL", else "Google".
std::string OVDetermineSDKChannel();

// The SDK's hub for the application life cycle. The facade's hooks call it, and it hears the six
// application notifications itself; a second delivery of the same event within one main-queue
// turn (the hook and the notification of one occurrence) is dropped, so each occurrence moves the
// state machine, reaches the dispatcher and the event pipeline once. At launch it runs the SDK's
// start-up sequence. Main thread.
class OVLifecycleManager : public std::enable_shared_from_this<OVLifecycleManager>,
                           public platform::SharedInstance<OVLifecycleManager> {
 public:
  static constexpr int64_t kPurchaseRequestCode = 1002;
  static constexpr int64_t kFacebookLoginRequestCode = 1001;
  static constexpr const char* kShareErrorDomain = "FacebookShareError";
  static constexpr int64_t kShareErrorCode = 1001;

  explicit OVLifecycleManager(Key);
  ~OVLifecycleManager();
  static OVLifecycleManager& sharedManager() { return ref(); }
  // Takes the shared components, starts Firebase and observes the application notifications.
  void didCreate();

  // The start-up sequence; always true.
  bool applicationDidFinishLaunching(platform::Application& application,
                                     const Json& launchOptions);  // …:withOptions:
  void applicationDidBecomeActive(platform::Application& application);
  void applicationWillResignActive(platform::Application& application);
  void applicationDidEnterBackground(platform::Application& application);
  void applicationWillEnterForeground(platform::Application& application);
  void applicationWillTerminate(platform::Application& application);
  void applicationDidReceiveMemoryWarning(platform::Application& application);
  // applicationDidReceiveRemoteNotification:userInfo:
  void applicationDidReceiveRemoteNotification(platform::Application& application,
                                               const Json& userInfo);
  // applicationDidReceiveLocalNotification:notification:
  void applicationDidReceiveLocalNotification(platform::Application& application,
                                              const platform::LocalNotification& notification);
  // The Facebook forwarder's answer. applicationOpenURL:url:options:
  bool applicationOpenURL(platform::Application& application, const platform::URL& url,
                          const Json& options);
  // applicationContinueUserActivity:userActivity:restorationHandler:
  bool applicationContinueUserActivity(
      platform::Application& application, const platform::UserActivity& userActivity,
      const platform::ApplicationDelegate::RestorationHandler& restorationHandler);

  // registerSDKListener:delegate: both required.
  void registerSDKListener(const std::shared_ptr<platform::ui::ViewController>& viewController,
                           const std::shared_ptr<OVSDKCallbackDelegate>& delegate);
  // Host-style hooks.
  void onResume(const std::shared_ptr<platform::ui::ViewController>& viewController);
  void onPause(const std::shared_ptr<platform::ui::ViewController>& viewController);
  void onNewIntent(const std::optional<Json>& userInfo);  // onNewIntent:
  // onActivityResult:resultCode:data:
  void onActivityResult(int64_t requestCode, int64_t resultCode, const Json& data);
  // onRequestPermissionsResult:permissions:grantResults:
  void onRequestPermissionsResult(int64_t requestCode, const std::vector<std::string>& permissions,
                                  const std::vector<bool>& grantResults);

  // The same on the shared manager.
  static void registerSDKListenerWithViewController(
      const std::shared_ptr<platform::ui::ViewController>& viewController,
      const std::shared_ptr<OVSDKCallbackDelegate>& delegate);
  static void onResumeWithViewController(
      const std::shared_ptr<platform::ui::ViewController>& viewController);
  static void onPauseWithViewController(
      const std::shared_ptr<platform::ui::ViewController>& viewController);
  static void onNewIntentWithUserInfo(const std::optional<Json>& userInfo);
  static void onActivityResultWithRequestCode(int64_t requestCode, int64_t resultCode,
                                              const Json& data);
  static void onRequestPermissionsResultWithRequestCode(int64_t requestCode,
                                                        const std::vector<std::string>& permissions,
                                                        const std::vector<bool>& grantResults);

  bool isActive() const;
  bool isForeground() const;
  bool isBackground() const;
  void addLifecycleEventListener(const std::shared_ptr<OVLifecycleEventListener>& listener);
  void removeLifecycleEventListener(const std::shared_ptr<OVLifecycleEventListener>& listener);

  // Facebook results, as the Facebook manager reports them.
  void forwardFacebookLoginSuccess(const Json& userInfo);  // forwardFacebookLoginSuccess:
  void forwardFacebookLoginError(const Error& error);      // forwardFacebookLoginError:
  void forwardFacebookLoginCancel();
  void forwardFacebookUserInfoSuccess(const Json& userInfo);  // forwardFacebookUserInfoSuccess:
  void forwardFacebookUserInfoError(const Error& error);      // forwardFacebookUserInfoError:
  // forwardFacebookShareComplete:message:
  void forwardFacebookShareComplete(bool success, const std::optional<std::string>& message);

  // Firebase, passed through to the Firebase manager (nothing when it is absent).
  void initializeFirebaseIfNeeded();
  bool isFCMInitialized() const;
  std::optional<std::string> getCurrentFCMToken() const;
  bool isFCMNotification(const Json& userInfo) const;
  void handleNotificationTap(const Json& userInfo);
  // Starts Firebase messaging (with the class of the view controller a tap opens, when given),
  // then asks once per process for the notification permission.
  void initFirebaseMessage(const std::optional<std::string>& targetViewControllerClass);

  bool isSDKInitialized() const { return sdkInitialized_; }
  bool hasRequestedFirebaseNotificationPermission() const {
    return hasRequestedFirebaseNotificationPermission_;
  }
  const Json& savedInstanceState() const { return savedInstanceState_; }
  std::shared_ptr<platform::ui::ViewController> currentViewController() const {
    return currentViewController_.lock();
  }
  OVLifecycleState currentLifecycleState() const;
  OVLifecycleState previousLifecycleState() const;

  // Where the launch's SDK initialisation ends: Firebase, then Facebook (by name); a failure also
  // sets up the analytics again.
  void sdkInitialisationFinished(bool success, const std::optional<Error>& error,
                                 const Json& launchOptions);

 private:
  // False for the second delivery of the event in this main-queue turn.
  bool firstDeliveryThisTurn(OVLifecycleEvent event);
  void moveTo(OVLifecycleState state);
  void dispatch(OVLifecycleEvent event, const Json& userInfo = nullptr);
  void runSDKInitialisation(const Json& launchOptions);
  void initializeFacebook(const Json& launchOptions);

  // The shared components, looked up on each use: holding them would keep them past the
  // process's ordered teardown.
  static OVLifecycleDelegateRegistry& delegateRegistry();
  static OVLifecycleStateManager& stateManager();
  static OVLifecycleEventDispatcher& eventDispatcher();
  static OVLifecycleCallbackManager& callbackManager();
  static OVFacebookCallbackForwarder& facebookForwarder();

  std::weak_ptr<platform::ui::ViewController> currentViewController_;
  bool sdkInitialized_ = false;
  bool hasRequestedFirebaseNotificationPermission_ = false;
  Json savedInstanceState_ = Json::object();
  std::vector<platform::NotificationCenter::Observer> notificationObservers_;
  std::set<OVLifecycleEvent> eventsThisTurn_;
};

}  // namespace orvane
