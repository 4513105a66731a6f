/*
 * Declares the calls through which the shell reaches the SDK, as a purely abstract class with no
 * state. Two calls set it up, with logging and the delegate; the others pass on application
 * events, each with the application it concerns. Launching, opening a URL and continuing an
 * activity return a bool; the other calls return nothing. Since every operation is pure virtual,
 * one added here must be added to each implementation before that can be instantiated.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/URL.h"
#include "platform/system/UserActivity.h"
#include "sdk/facade/OVAdDelegate.h"

namespace orvane::platform {
// The name is enough for the references below; code that calls methods on the application needs
// the full header.
class Application;
}

namespace orvane::shell {

// The facade operations the shell calls (OrvaneSDKPublic's), in one interface: AppController is
// made with the facade it talks to (the SDK's own in the application, a recording one in tests
// of the launch and life-cycle order). Names and arguments are the facade's.
class SDKFacade {
 public:
  // Virtual, so that an implementation can be deleted through a pointer to this interface.
  virtual ~SDKFacade() = default;

  virtual void setLogEnabled(bool enabled) = 0;                          // setLogEnabled:
  // The weak pointer passes no ownership: someone else must hold the delegate by shared_ptr for as
  // long as it is to be called.
  virtual void setAdDelegate(std::weak_ptr<OVAdDelegate> delegate) = 0;  // setAdDelegate:

  // applicationDidFinishLaunching:withOptions:
  virtual bool applicationDidFinishLaunching(platform::Application& application,
                                             const Json& launchOptions) = 0;
  // On iOS, going to the background brings applicationWillResignActive and then
  // applicationDidEnterBackground; coming back brings applicationWillEnterForeground and then
  // applicationDidBecomeActive.
  virtual void applicationDidBecomeActive(platform::Application& application) = 0;
  virtual void applicationWillResignActive(platform::Application& application) = 0;
  virtual void applicationDidEnterBackground(platform::Application& application) = 0;
  virtual void applicationWillEnterForeground(platform::Application& application) = 0;
  virtual void applicationWillTerminate(platform::Application& application) = 0;
  virtual void applicationDidReceiveMemoryWarning(platform::Application& application) = 0;
  // applicationDidReceiveRemoteNotification:userInfo:
  virtual void applicationDidReceiveRemoteNotification(platform::Application& application,
                                                       const Json& userInfo) = 0;
  // applicationDidReceiveLocalNotification:notification:
  virtual void applicationDidReceiveLocalNotification(
      platform::Application& application, const platform::LocalNotification& notification) = 0;
  // applicationOpenURL:url:options:
  virtual bool applicationOpenURL(platform::Application& application, const platform::URL& url,
                                  const Json& options) = 0;
  // applicationContinueUserActivity:userActivity:restorationHandler:
  virtual bool applicationContinueUserActivity(
      platform::Application& application, const platform::UserActivity& userActivity,
      platform::ApplicationDelegate::RestorationHandler restorationHandler) = 0;
  // application:didRegisterForRemoteNotificationsWithDeviceToken:
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application& application,
                                                                const std::string& deviceToken) = 0;
  // application:didFailToRegisterForRemoteNotificationsWithError:
  virtual void didFailToRegisterForRemoteNotificationsWithError(platform::Application& application,
                                                                const Error& error) = 0;
};

}  // namespace orvane::shell
