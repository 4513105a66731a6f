#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Error.h"
#include "platform/base/RespondsTo.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/WindowSceneDelegate.h"
#include "sdk/account/consent/OVComplianceResult.h"
#include "sdk/facade/OVAdDelegate.h"
#include "testing/TestEnvironment.h"

namespace orvane::test {

// The application's delegate as the consent managers see it: it implements the five consent
// methods (or none) and records each call, with whether it came on the main thread. Safe to call
// from any thread.
class ConsentDelegate : public OVAdDelegate {
 public:
  struct Call {
    std::string line;
    const void* sender = nullptr;
    bool onMain = false;
    std::shared_ptr<const OVComplianceResult> result;
    std::optional<Error> error;
  };

  explicit ConsentDelegate(bool implements = true) : implements_(implements) {}

  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo consent{
        "ovComplianceManagerDidStartComplianceCheck:",
        "ovComplianceManager:didCompleteComplianceCheck:",
        "ovComplianceManager:didFailComplianceCheck:",
        "ovComplianceManagerWillRequestATTPermission:", "ovComplianceManager:didUpdateATTStatus:"};
    return implements_ && consent(selector);
  }
  void ovComplianceManagerDidStartComplianceCheck(Sender sender) override { add("start", sender); }
  void didCompleteComplianceCheck(Sender sender,
                                  std::shared_ptr<const OVComplianceResult> result) override {
    add("complete", sender, std::move(result));
  }
  void didFailComplianceCheck(Sender sender, const std::optional<Error>& error) override {
    add("fail", sender, nullptr, error);
  }
  void ovComplianceManagerWillRequestATTPermission(Sender sender) override {
    add("willRequestATT", sender);
  }
  void didUpdateATTStatus(Sender sender, int64_t status) override {
    add("attStatus " + std::to_string(status), sender);
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    for (const auto& call : calls()) lines.push_back(call.line);
    return lines;
  }
  bool allOnMain() const {
    for (const auto& call : calls()) {
      if (!call.onMain) return false;
    }
    return true;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  void add(std::string line, Sender sender,
           std::shared_ptr<const OVComplianceResult> result = nullptr,
           std::optional<Error> error = std::nullopt) {
    Call call{std::move(line), sender, platform::dispatch::isMainThread(), std::move(result),
              std::move(error)};
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  bool implements_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// A launched application with one scene whose window holds `root`, as the shell sets it up:
// "ConsentAppDelegate" answers a scene configuration whose delegate, "ConsentSceneDelegate",
// shows a key window with the root controller. Main thread only.
class ConsentApplication {
 public:
  // Launches this process run's application; false when it has launched already.
  bool launch(std::shared_ptr<platform::ui::ViewController> root =
                  std::make_shared<platform::ui::ViewController>()) {
    root_ = std::move(root);
    auto& registry = platform::ClassRegistry::shared();
    platform::ApplicationDelegateClass::registerClass(
        registry, "ConsentAppDelegate", [] { return std::make_shared<AppDelegate>(); });
    platform::ui::WindowSceneDelegateClass::registerClass(registry, "ConsentSceneDelegate", [this] {
      return std::make_shared<SceneDelegate>(root_, window_);
    });
    return platform::ui::ApplicationSandbox::coldStart("ConsentAppDelegate");
  }

  const std::shared_ptr<platform::ui::ViewController>& root() const { return root_; }
  const std::shared_ptr<platform::ui::Window>& window() const { return window_; }

 private:
  class AppDelegate : public platform::ApplicationDelegate {
   public:
    std::optional<platform::SceneConfiguration> configurationForConnectingSceneSession(
        platform::Application&, const platform::SceneSession& session,
        const platform::SceneConnectionOptions&) override {
      return platform::SceneConfiguration{"Default Configuration", session.role,
                                          "ConsentSceneDelegate"};
    }
  };

  class SceneDelegate : public platform::ui::WindowSceneDelegate {
   public:
    SceneDelegate(std::shared_ptr<platform::ui::ViewController> root,
                  std::shared_ptr<platform::ui::Window>& window)
        : root_(std::move(root)), window_(window) {}

    void willConnectToSession(const std::shared_ptr<platform::ui::WindowScene>& scene,
                              const platform::SceneSession&,
                              const platform::SceneConnectionOptions&) override {
      window_ = std::make_shared<platform::ui::Window>(scene);
      window_->setRootViewController(root_);
      window_->makeKeyAndVisible();
    }

   private:
    std::shared_ptr<platform::ui::ViewController> root_;
    std::shared_ptr<platform::ui::Window>& window_;
  };

  std::shared_ptr<platform::ui::ViewController> root_;
  std::shared_ptr<platform::ui::Window> window_;
};

}  // namespace orvane::test
