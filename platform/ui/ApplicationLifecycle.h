#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/system/SceneSession.h"

namespace orvane::platform::ui {

class WindowScene;

enum class LifecycleStep { EnterForeground, BecomeActive, ResignActive, EnterBackground };

// The system's side of the application's run: the launch, the connection of scenes and each step
// of a scene (or, without scenes, of the application) between background, foreground and active,
// with the delegate calls and notifications in the platform's order:
//  - a scene step calls the scene delegate, then posts the scene's notification, then, when the
//    application's state changes with it (it is active while any scene is, in the foreground
//    while any scene is), posts the application's notification;
//  - a step without scenes calls the application delegate, then posts the notification;
//  - "will" steps call before the state changes, "did" steps after.
// ApplicationMain and ApplicationSandbox call it. Main thread only.
class ApplicationLifecycle {
 public:
  struct Launch {
    std::optional<std::string> principalClassName;  // none or "UIApplication"
    std::string delegateClassName;
    Json launchOptions = Json::object();  // anything but an object counts as an empty one
    SceneConnectionOptions connectionOptions;
  };

  // Makes the application's delegate by class name (kept by the application for the run, and
  // told of the remote-notification registration), launches in the background state
  // (didFinishLaunchingWithOptions, then the did-finish-launching notification) and connects the
  // first scene, which enters the foreground and becomes active. Without a scene configuration
  // the launch's URLs and activities go to the application delegate and the application becomes
  // active. False, with an error in the system log, for a principal class other than the
  // application's own, and when this run has launched already.
  static bool launch(const Launch& launch);
  static bool isLaunched();

  // Asks the application delegate for the configuration of a new session and connects the
  // scene it describes: its delegate made by class name, then willConnectToSession and the
  // will-connect notification. None when the delegate answers no configuration.
  static std::shared_ptr<WindowScene> connectScene(const SceneConnectionOptions& options);
  // sceneDidDisconnect, the notification; the scene is no longer the application's.
  static void disconnectScene(const std::shared_ptr<WindowScene>& scene);

  // One step of the scene, or of the application when the scene is null. False (nothing
  // happens) when the scene or application is not where the step starts.
  static bool step(const std::shared_ptr<WindowScene>& scene, LifecycleStep step);

  // Whether ApplicationMain's main run loop runs (termination stops it).
  static void setMainLoopRunning(bool running);
  static bool isMainLoopRunning();
};

}  // namespace orvane::platform::ui
