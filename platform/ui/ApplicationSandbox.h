#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/OpenURLOptions.h"
#include "platform/system/SceneSession.h"
#include "platform/system/URL.h"
#include "platform/system/UserActivity.h"

namespace orvane::platform::ui {

class WindowScene;

// The phone driving the application's run, as it would (the control side of the application and
// its scenes): a cold start, the player leaving and coming back, the system ending the
// application, warnings, and what other applications hand over (URLs, activities, notification
// payloads). Each call runs its delegate calls and notifications at once, in the platform's order
// (ApplicationLifecycle). A null scene means every connected scene; a run without scenes moves
// the application itself. Main thread only.
struct ApplicationSandbox {
  struct ColdStart {
    std::string delegateClassName;
    Json launchOptions = Json::object();
    // The URLs and activities that launched the application (its first scene's, or the
    // application delegate's without scenes).
    SceneConnectionOptions connectionOptions{};
  };

  // ApplicationMain without the run loop. False when the run has launched already.
  static bool coldStart(const ColdStart& start);
  static bool coldStart(const std::string& delegateClassName);

  // Another scene of the application: connected, in the foreground and active. None when the
  // application delegate answers no configuration.
  static std::shared_ptr<WindowScene> connectScene(const SceneConnectionOptions& options = {});

  // The player pulls down the control centre, takes a call: active scenes resign.
  static void resignActive(const std::shared_ptr<WindowScene>& scene = nullptr);
  // The player goes home: active scenes resign first, then enter the background.
  static void enterBackground(const std::shared_ptr<WindowScene>& scene = nullptr);
  // The player comes back, before the scene is active again.
  static void enterForeground(const std::shared_ptr<WindowScene>& scene = nullptr);
  // The scene becomes active, entering the foreground first when in the background.
  static void becomeActive(const std::shared_ptr<WindowScene>& scene = nullptr);
  // The system ends the application: it goes to the background, its scenes disconnect, the
  // delegate hears applicationWillTerminate with its notification, and ApplicationMain's run
  // loop stops.
  static void terminate();

  static void receiveMemoryWarning();
  static void protectedDataWillBecomeUnavailable();
  static void protectedDataDidBecomeAvailable();

  // Another application opens a URL in this one: a scene in the background comes to the
  // foreground first and becomes active after; the first connected scene unless one is named.
  // Without scenes, the application delegate's openURL with the options' dictionary.
  static void openURL(const URL& url, const OpenURLOptions& options = {},
                      const std::shared_ptr<WindowScene>& scene = nullptr);
  // The same for an activity (a universal link, a handoff).
  static void continueUserActivity(const UserActivity& activity,
                                   const std::shared_ptr<WindowScene>& scene = nullptr);

  // A push message's payload reaches the application delegate (the fetch form when it implements
  // it, `onResult` hearing its answer; else the plain form).
  static void receiveRemoteNotification(const Json& payload,
                                        ApplicationDelegate::FetchCompletion onResult = {});
  static void receiveLocalNotification(const LocalNotification& notification);
};

}  // namespace orvane::platform::ui
