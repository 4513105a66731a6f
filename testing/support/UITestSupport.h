#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::ui::test {

// A controller with a class name of its own that counts its view loads.
class NamedController : public ViewController {
 public:
  explicit NamedController(std::string name = "GameViewController") : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  int loads = 0;

 protected:
  void viewDidLoad() override { ++loads; }

 private:
  std::string name_;
};

inline std::shared_ptr<NamedController> named(std::string name) {
  return std::make_shared<NamedController>(std::move(name));
}

// An application whose scenes have no delegate of their own.
struct SceneApp : ApplicationDelegate {
  std::optional<SceneConfiguration> configurationForConnectingSceneSession(
      Application&, const SceneSession& session, const SceneConnectionOptions&) override {
    return SceneConfiguration{"Default Configuration", session.role, ""};
  }
};

// Launches SceneApp: its first scene connects, in the foreground and active.
inline bool coldStartWithScenes() {
  ApplicationDelegateClass::registerClass<SceneApp>(ClassRegistry::shared(), "SceneApp");
  return ApplicationSandbox::coldStart("SceneApp");
}

class UITest : public orvane::test::OrvaneTest {
 protected:
  // A key, visible window with `root`; the test keeps it, as the shell does.
  std::shared_ptr<Window> show(std::shared_ptr<ViewController> root,
                               double level = Window::kLevelNormal) {
    auto window = std::make_shared<Window>();
    window->setWindowLevel(level);
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
  }
};

}  // namespace orvane::platform::ui::test
