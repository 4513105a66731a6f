#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/URL.h"

namespace orvane::platform {

class ApplicationDelegate;

// The numbers are the platform's.
enum class ApplicationState : int { Active = 0, Inactive = 1, Background = 2 };

// The running application (UIApplication) as the operating system's services see it: its state,
// its delegate, the status bar and the URLs it asks the system to open. Windows, scenes and
// touches are the UI model's (ui::ApplicationWindows); the run is driven by ui::ApplicationMain
// and, in tests and the demo, by ui::ApplicationSandbox, which post the notifications below.
//
// One shared instance per process run. Until a run is launched the application counts as active,
// so code that only asks the state behaves as in the foreground. Main thread only, except
// applicationState().
class Application : public SharedInstance<Application> {
 public:
  // Posted on the default notification centre with the application as the object.
  static constexpr const char* kDidFinishLaunchingNotification =
      "UIApplicationDidFinishLaunchingNotification";
  static constexpr const char* kDidBecomeActiveNotification =
      "UIApplicationDidBecomeActiveNotification";
  static constexpr const char* kWillResignActiveNotification =
      "UIApplicationWillResignActiveNotification";
  static constexpr const char* kDidEnterBackgroundNotification =
      "UIApplicationDidEnterBackgroundNotification";
  static constexpr const char* kWillEnterForegroundNotification =
      "UIApplicationWillEnterForegroundNotification";
  static constexpr const char* kWillTerminateNotification =
      "UIApplicationWillTerminateNotification";
  static constexpr const char* kDidReceiveMemoryWarningNotification =
      "UIApplicationDidReceiveMemoryWarningNotification";
  static constexpr const char* kProtectedDataWillBecomeUnavailable =
      "UIApplicationProtectedDataWillBecomeUnavailable";
  static constexpr const char* kProtectedDataDidBecomeAvailable =
      "UIApplicationProtectedDataDidBecomeAvailable";

  using OpenURLCompletion = std::function<void(bool success)>;

  static Application& sharedApplication();

  ApplicationState applicationState() const { return state_.load(); }

  // Held strongly: the process entry keeps its delegate for the whole run.
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);

  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden);  // setStatusBarHidden:

  // Asks the system to open the URL (another application, the store, the browser). What the
  // system answers is the sandbox's; the completion gets it on the main queue.
  void openURL(const URL& url, const Json& options,
               OpenURLCompletion completion = {});  // openURL:options:completionHandler:

  // Posts one of the notifications above for this application.
  void post(const char* notification, const Json& userInfo = Json::object());

  // The control side: what the system answers, and what the application asked of it.
  struct Sandbox {
    struct OpenURLRequest {
      std::string url;
      Json options;
      bool opened = false;
    };

    // Sets the state without any call or notification, for code that only asks it; the run's
    // own transitions go through ui::ApplicationSandbox.
    static void setApplicationState(ApplicationState state);

    // Whether the system opens a URL; default: every URL opens.
    static void setOpenURLAnswer(std::function<bool(const URL&)> answer);
    static void setOpensURLs(bool opens);
    static std::vector<OpenURLRequest> openURLRequests();

    // Every URL opens, nothing asked.
    static void reset();
  };

 private:
  std::atomic<ApplicationState> state_{ApplicationState::Active};
  std::shared_ptr<ApplicationDelegate> delegate_;
  bool statusBarHidden_ = false;
};

}  // namespace orvane::platform
