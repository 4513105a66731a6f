#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/system/SceneSession.h"

namespace orvane::platform::ui {

class Window;
class WindowSceneDelegate;

// The numbers are the platform's (UISceneActivationState).
enum class SceneActivationState : int {
  Unattached = -1,
  ForegroundActive = 0,
  ForegroundInactive = 1,
  Background = 2,
};

// One window scene of the application (UIWindowScene): its session, its activation state, its
// delegate (held strongly, as the platform does) and its windows. Scenes are connected and
// driven by the application's run (ApplicationMain, ApplicationSandbox); the application keeps
// the connected ones (ApplicationWindows::connectedScenes). Main thread only.
class WindowScene : public std::enable_shared_from_this<WindowScene> {
 public:
  // Posted on the default notification centre with the scene as the object.
  static constexpr const char* kWillConnectNotification = "UISceneWillConnectNotification";
  static constexpr const char* kDidDisconnectNotification = "UISceneDidDisconnectNotification";
  static constexpr const char* kDidActivateNotification = "UISceneDidActivateNotification";
  static constexpr const char* kWillDeactivateNotification = "UISceneWillDeactivateNotification";
  static constexpr const char* kWillEnterForegroundNotification =
      "UISceneWillEnterForegroundNotification";
  static constexpr const char* kDidEnterBackgroundNotification =
      "UISceneDidEnterBackgroundNotification";

  explicit WindowScene(SceneSession session) : session_(std::move(session)) {}
  virtual ~WindowScene() = default;
  WindowScene(const WindowScene&) = delete;
  WindowScene& operator=(const WindowScene&) = delete;

  virtual std::string className() const { return "UIWindowScene"; }

  const SceneSession& session() const { return session_; }
  SceneActivationState activationState() const { return state_; }
  bool isForeground() const {
    return state_ == SceneActivationState::ForegroundActive ||
           state_ == SceneActivationState::ForegroundInactive;
  }

  std::shared_ptr<WindowSceneDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<WindowSceneDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Its windows that live and have been shown or given this scene with setWindowScene, in that
  // order; hidden ones included.
  std::vector<std::shared_ptr<Window>> windows() const;
  // The one of its windows made key last, while it is visible.
  std::shared_ptr<Window> keyWindow() const;

  // Where the run moves the scene; nothing else calls it.
  void setActivationState(SceneActivationState state) { state_ = state; }

 private:
  friend class ApplicationWindows;

  SceneSession session_;
  SceneActivationState state_ = SceneActivationState::Unattached;
  std::shared_ptr<WindowSceneDelegate> delegate_;
  std::weak_ptr<Window> keyWindow_;
};

}  // namespace orvane::platform::ui
