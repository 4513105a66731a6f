#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/NamedClass.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/SceneSession.h"
#include "platform/system/URL.h"
#include "platform/system/UserActivity.h"

namespace orvane::platform {

class Application;

// A notification scheduled by the application itself, as the legacy delegate call hands it over
// (UILocalNotification).
struct LocalNotification {
  std::optional<std::string> alertBody;
  Json userInfo = Json::object();
};

// What the application tells its delegate (UIApplicationDelegate). Every method may be left out
// (the defaults do nothing and answer as the platform does for a missing method). The delegate
// also hears how the registration for remote notifications went.
//
// An application with a scene configuration (configurationForConnectingSceneSession answers one)
// hears of its scenes' life cycle through the scene delegate, and of opened URLs and continued
// activities there too; the application-level calls below then come only from whoever forwards
// them. Without one, the application calls them itself, as a phone does for an application
// without scenes. Calls come on the main thread.
class ApplicationDelegate : public RemoteNotificationRegistrationObserver {
 public:
  using RestorationHandler = std::function<void()>;  // the objects to restore are not modelled
  using FetchCompletion = std::function<void(BackgroundFetchResult)>;

  // Callers that forward to the delegate only when it implements a method ask this, with the
  // exact selector; the application asks it to choose between the two remote-notification
  // calls.
  virtual bool respondsToSelector(std::string_view /*selector*/) const { return false; }

  virtual bool didFinishLaunchingWithOptions(Application& /*application*/,
                                             const Json& /*launchOptions*/) {
    return true;
  }  // application:didFinishLaunchingWithOptions:
  virtual void applicationDidBecomeActive(Application& /*application*/) {}
  virtual void applicationWillResignActive(Application& /*application*/) {}
  virtual void applicationDidEnterBackground(Application& /*application*/) {}
  virtual void applicationWillEnterForeground(Application& /*application*/) {}
  virtual void applicationWillTerminate(Application& /*application*/) {}
  virtual void applicationDidReceiveMemoryWarning(Application& /*application*/) {}
  virtual void applicationProtectedDataWillBecomeUnavailable(Application& /*application*/) {}
  virtual void applicationProtectedDataDidBecomeAvailable(Application& /*application*/) {}

  // `options` is OpenURLOptions::toDictionary(); the answer says whether the URL was handled.
  virtual bool openURL(Application& /*application*/, const URL& /*url*/, const Json& /*options*/) {
    return false;
  }  // application:openURL:options:
  virtual bool continueUserActivity(Application& /*application*/,
                                    const UserActivity& /*userActivity*/,
                                    RestorationHandler /*restorationHandler*/) {
    return false;
  }  // application:continueUserActivity:restorationHandler:

  // A push message's payload: the first form when the delegate implements it
  // ("application:didReceiveRemoteNotification:fetchCompletionHandler:"), else the second
  // ("application:didReceiveRemoteNotification:"), else nothing.
  virtual void didReceiveRemoteNotification(Application& /*application*/, const Json& /*userInfo*/,
                                            FetchCompletion /*completionHandler*/) {
  }  // application:didReceiveRemoteNotification:fetchCompletionHandler:
  virtual void didReceiveRemoteNotification(Application& /*application*/,
                                            const Json& /*userInfo*/) {
  }  // application:didReceiveRemoteNotification:
  virtual void didReceiveLocalNotification(Application& /*application*/,
                                           const LocalNotification& /*notification*/) {
  }  // application:didReceiveLocalNotification:

  // None: the application has no scenes.
  virtual std::optional<SceneConfiguration> configurationForConnectingSceneSession(
      Application& /*application*/, const SceneSession& /*session*/,
      const SceneConnectionOptions& /*options*/) {
    return std::nullopt;
  }  // application:configurationForConnectingSceneSession:options:
};

// The application delegate's class, found by name and made with +new.
using ApplicationDelegateClass = NamedClass<ApplicationDelegate>;

}  // namespace orvane::platform
