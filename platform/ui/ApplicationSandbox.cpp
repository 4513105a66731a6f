#include "platform/ui/ApplicationSandbox.h"

#include <functional>
#include <utility>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/system/Application.h"
#include "platform/ui/ApplicationLifecycle.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/WindowSceneDelegate.h"

namespace orvane::platform::ui {

namespace {

using Step = LifecycleStep;

Application& application() { return Application::sharedApplication(); }

// The scenes a call moves: the one named, else every connected scene; none (the application
// itself) in a run without scenes.
std::vector<std::shared_ptr<WindowScene>> targets(const std::shared_ptr<WindowScene>& scene) {
  if (scene) return {scene};
  auto scenes = ApplicationWindows::connectedScenes();
  if (scenes.empty()) scenes.push_back(nullptr);
  return scenes;
}

void steps(const std::shared_ptr<WindowScene>& scene, std::initializer_list<Step> order) {
  for (const auto& target : targets(scene)) {
    for (Step step : order) ApplicationLifecycle::step(target, step);
  }
}

bool isActive(const std::shared_ptr<WindowScene>& scene) {
  if (scene) return scene->activationState() == SceneActivationState::ForegroundActive;
  return application().applicationState() == ApplicationState::Active;
}

// What another application hands over reaches a scene (or the application) in the foreground,
// which becomes active after it.
void handOver(const std::shared_ptr<WindowScene>& named,
              const std::function<void(const std::shared_ptr<WindowScene>&)>& deliver) {
  auto scene = named;
  if (!scene) {
    auto scenes = ApplicationWindows::connectedScenes();
    if (!scenes.empty()) scene = scenes.front();
  }
  const bool wasActive = isActive(scene);
  ApplicationLifecycle::step(scene, Step::EnterForeground);
  deliver(scene);
  if (!wasActive) ApplicationLifecycle::step(scene, Step::BecomeActive);
}

void tellApplication(const std::function<void(ApplicationDelegate&, Application&)>& call,
                     const char* notification) {
  auto& app = application();
  if (auto delegate = app.delegate()) call(*delegate, app);
  if (notification) app.post(notification);
}

}  // namespace

bool ApplicationSandbox::coldStart(const ColdStart& start) {
  ApplicationLifecycle::Launch launch;
  launch.delegateClassName = start.delegateClassName;
  launch.launchOptions = start.launchOptions;
  launch.connectionOptions = start.connectionOptions;
  return ApplicationLifecycle::launch(launch);
}

bool ApplicationSandbox::coldStart(const std::string& delegateClassName) {
  return coldStart(ColdStart{delegateClassName});
}

std::shared_ptr<WindowScene> ApplicationSandbox::connectScene(
    const SceneConnectionOptions& options) {
  auto scene = ApplicationLifecycle::connectScene(options);
  if (scene) steps(scene, {Step::EnterForeground, Step::BecomeActive});
  return scene;
}

void ApplicationSandbox::resignActive(const std::shared_ptr<WindowScene>& scene) {
  steps(scene, {Step::ResignActive});
}

void ApplicationSandbox::enterBackground(const std::shared_ptr<WindowScene>& scene) {
  steps(scene, {Step::ResignActive, Step::EnterBackground});
}

void ApplicationSandbox::enterForeground(const std::shared_ptr<WindowScene>& scene) {
  steps(scene, {Step::EnterForeground});
}

void ApplicationSandbox::becomeActive(const std::shared_ptr<WindowScene>& scene) {
  steps(scene, {Step::EnterForeground, Step::BecomeActive});
}

void ApplicationSandbox::terminate() {
  enterBackground();
  for (const auto& scene : ApplicationWindows::connectedScenes()) {
    ApplicationLifecycle::disconnectScene(scene);
  }
  tellApplication([](ApplicationDelegate& d, Application& a) { d.applicationWillTerminate(a); },
                  Application::kWillTerminateNotification);
  if (ApplicationLifecycle::isMainLoopRunning()) dispatch::RunLoop::main().stop();
}

void ApplicationSandbox::receiveMemoryWarning() {
  tellApplication(
      [](ApplicationDelegate& d, Application& a) { d.applicationDidReceiveMemoryWarning(a); },
      Application::kDidReceiveMemoryWarningNotification);
}

void ApplicationSandbox::protectedDataWillBecomeUnavailable() {
  tellApplication([](ApplicationDelegate& d,
                     Application& a) { d.applicationProtectedDataWillBecomeUnavailable(a); },
                  Application::kProtectedDataWillBecomeUnavailable);
}

void ApplicationSandbox::protectedDataDidBecomeAvailable() {
  tellApplication([](ApplicationDelegate& d,
                     Application& a) { d.applicationProtectedDataDidBecomeAvailable(a); },
                  Application::kProtectedDataDidBecomeAvailable);
}

void ApplicationSandbox::openURL(const URL& url, const OpenURLOptions& options,
                                 const std::shared_ptr<WindowScene>& scene) {
  handOver(scene, [&](const std::shared_ptr<WindowScene>& target) {
    if (target) {
      if (auto delegate = target->delegate()) delegate->openURLContexts(target, {{url, options}});
      return;
    }
    tellApplication(
        [&](ApplicationDelegate& d, Application& a) { d.openURL(a, url, options.toDictionary()); },
        nullptr);
  });
}

void ApplicationSandbox::continueUserActivity(const UserActivity& activity,
                                              const std::shared_ptr<WindowScene>& scene) {
  handOver(scene, [&](const std::shared_ptr<WindowScene>& target) {
    if (target) {
      if (auto delegate = target->delegate()) delegate->continueUserActivity(target, activity);
      return;
    }
    tellApplication(
        [&](ApplicationDelegate& d, Application& a) { d.continueUserActivity(a, activity, [] {}); },
        nullptr);
  });
}

void ApplicationSandbox::receiveRemoteNotification(const Json& payload,
                                                   ApplicationDelegate::FetchCompletion onResult) {
  tellApplication(
      [&](ApplicationDelegate& d, Application& a) {
        if (d.respondsToSelector(
                "application:didReceiveRemoteNotification:fetchCompletionHandler:")) {
          d.didReceiveRemoteNotification(a, payload, [onResult](BackgroundFetchResult result) {
            if (onResult) onResult(result);
          });
        } else if (d.respondsToSelector("application:didReceiveRemoteNotification:")) {
          d.didReceiveRemoteNotification(a, payload);
        }
      },
      nullptr);
}

void ApplicationSandbox::receiveLocalNotification(const LocalNotification& notification) {
  tellApplication([&](ApplicationDelegate& d,
                      Application& a) { d.didReceiveLocalNotification(a, notification); },
                  nullptr);
}

}  // namespace orvane::platform::ui
