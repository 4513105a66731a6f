#pragma once

#include <memory>
#include <vector>

#include "platform/ui/WindowSceneDelegate.h"

namespace orvane::shell {

// The window scene's delegate: attaches the application delegate's window to the scene and turns
// scene events into the application-delegate calls, each only when the delegate responds to its
// selector. At a cold start the scene enters the foreground before it first becomes active; every
// foreground call before that first activation is dropped (the launch has started everything),
// afterwards every event is forwarded. Main thread only.
class SceneDelegate : public platform::ui::WindowSceneDelegate {
 public:
  static constexpr const char* kClassName = "SceneDelegate";

  // The application delegate's window; the scene delegate keeps none of its own.
  std::shared_ptr<platform::ui::Window> window() const override;
  void setWindow(std::shared_ptr<platform::ui::Window> window) override;

  void willConnectToSession(const std::shared_ptr<platform::ui::WindowScene>& scene,
                            const platform::SceneSession& session,
                            const platform::SceneConnectionOptions& options) override;
  void sceneWillEnterForeground(const std::shared_ptr<platform::ui::WindowScene>& scene) override;
  void sceneDidBecomeActive(const std::shared_ptr<platform::ui::WindowScene>& scene) override;
  void sceneWillResignActive(const std::shared_ptr<platform::ui::WindowScene>& scene) override;
  void sceneDidEnterBackground(const std::shared_ptr<platform::ui::WindowScene>& scene) override;
  void openURLContexts(const std::shared_ptr<platform::ui::WindowScene>& scene,
                       const std::vector<platform::OpenURLContext>& contexts) override;
  void continueUserActivity(const std::shared_ptr<platform::ui::WindowScene>& scene,
                            const platform::UserActivity& userActivity) override;
};

}  // namespace orvane::shell
