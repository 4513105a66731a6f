#pragma once

#include <memory>
#include <vector>

#include "platform/base/NamedClass.h"
#include "platform/system/OpenURLOptions.h"
#include "platform/system/SceneSession.h"
#include "platform/system/UserActivity.h"

namespace orvane::platform::ui {

class Window;
class WindowScene;

// What a window scene tells its delegate (UIWindowSceneDelegate), made by the class name of the
// scene's configuration. Every method may be left out. Calls come on the main thread.
class WindowSceneDelegate {
 public:
  virtual ~WindowSceneDelegate() = default;

  // The protocol's window property; the default keeps none.
  virtual std::shared_ptr<Window> window() const { return nullptr; }
  virtual void setWindow(std::shared_ptr<Window> /*window*/) {}

  virtual void willConnectToSession(const std::shared_ptr<WindowScene>& /*scene*/,
                                    const SceneSession& /*session*/,
                                    const SceneConnectionOptions& /*options*/) {
  }  // scene:willConnectToSession:options:
  virtual void sceneDidDisconnect(const std::shared_ptr<WindowScene>& /*scene*/) {}
  virtual void sceneWillEnterForeground(const std::shared_ptr<WindowScene>& /*scene*/) {}
  virtual void sceneDidBecomeActive(const std::shared_ptr<WindowScene>& /*scene*/) {}
  virtual void sceneWillResignActive(const std::shared_ptr<WindowScene>& /*scene*/) {}
  virtual void sceneDidEnterBackground(const std::shared_ptr<WindowScene>& /*scene*/) {}
  virtual void openURLContexts(const std::shared_ptr<WindowScene>& /*scene*/,
                               const std::vector<OpenURLContext>& /*contexts*/) {
  }  // scene:openURLContexts:
  virtual void continueUserActivity(const std::shared_ptr<WindowScene>& /*scene*/,
                                    const UserActivity& /*userActivity*/) {
  }  // scene:continueUserActivity:
};

// A scene delegate's class, found by the name a scene configuration gives and made with +new.
using WindowSceneDelegateClass = NamedClass<WindowSceneDelegate>;

}  // namespace orvane::platform::ui
