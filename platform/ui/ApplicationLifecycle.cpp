#include "platform/ui/ApplicationLifecycle.h"

#include <algorithm>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/system/Application.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/UIRunState.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/WindowSceneDelegate.h"

namespace orvane::platform::ui {

namespace {

using State = SceneActivationState;

Application& application() { return Application::sharedApplication(); }

void setApplicationState(ApplicationState state) {
  Application::Sandbox::setApplicationState(state);
}

void postScene(const char* notification, const std::shared_ptr<WindowScene>& scene) {
  NotificationCenter::defaultCenter().post(notification, scene.get());
}

bool anyScene(bool (*test)(const WindowScene&)) {
  const auto scenes = ApplicationWindows::connectedScenes();
  return std::any_of(scenes.begin(), scenes.end(), [test](const auto& s) { return test(*s); });
}

bool isActive(const WindowScene& scene) {
  return scene.activationState() == State::ForegroundActive;
}

bool isForeground(const WindowScene& scene) { return scene.isForeground(); }

bool sceneStep(const std::shared_ptr<WindowScene>& scene, LifecycleStep step) {
  auto& app = application();
  auto delegate = scene->delegate();
  const State state = scene->activationState();
  switch (step) {
    case LifecycleStep::EnterForeground:
      if (state != State::Background && state != State::Unattached) return false;
      if (delegate) delegate->sceneWillEnterForeground(scene);
      postScene(WindowScene::kWillEnterForegroundNotification, scene);
      scene->setActivationState(State::ForegroundInactive);
      if (app.applicationState() == ApplicationState::Background) {
        app.post(Application::kWillEnterForegroundNotification);
        setApplicationState(ApplicationState::Inactive);
      }
      return true;
    case LifecycleStep::BecomeActive:
      if (state != State::ForegroundInactive) return false;
      scene->setActivationState(State::ForegroundActive);
      if (delegate) delegate->sceneDidBecomeActive(scene);
      postScene(WindowScene::kDidActivateNotification, scene);
      if (app.applicationState() != ApplicationState::Active) {
        setApplicationState(ApplicationState::Active);
        app.post(Application::kDidBecomeActiveNotification);
      }
      return true;
    case LifecycleStep::ResignActive:
      if (state != State::ForegroundActive) return false;
      if (delegate) delegate->sceneWillResignActive(scene);
      postScene(WindowScene::kWillDeactivateNotification, scene);
      scene->setActivationState(State::ForegroundInactive);
      if (app.applicationState() == ApplicationState::Active && !anyScene(isActive)) {
        app.post(Application::kWillResignActiveNotification);
        setApplicationState(ApplicationState::Inactive);
      }
      return true;
    case LifecycleStep::EnterBackground:
      if (state != State::ForegroundInactive) return false;
      scene->setActivationState(State::Background);
      if (delegate) delegate->sceneDidEnterBackground(scene);
      postScene(WindowScene::kDidEnterBackgroundNotification, scene);
      if (app.applicationState() != ApplicationState::Background && !anyScene(isForeground)) {
        setApplicationState(ApplicationState::Background);
        app.post(Application::kDidEnterBackgroundNotification);
      }
      return true;
  }
  return false;
}

bool applicationStep(LifecycleStep step) {
  auto& app = application();
  auto delegate = app.delegate();
  const ApplicationState state = app.applicationState();
  switch (step) {
    case LifecycleStep::EnterForeground:
      if (state != ApplicationState::Background) return false;
      if (delegate) delegate->applicationWillEnterForeground(app);
      app.post(Application::kWillEnterForegroundNotification);
      setApplicationState(ApplicationState::Inactive);
      return true;
    case LifecycleStep::BecomeActive:
      if (state != ApplicationState::Inactive) return false;
      setApplicationState(ApplicationState::Active);
      if (delegate) delegate->applicationDidBecomeActive(app);
      app.post(Application::kDidBecomeActiveNotification);
      return true;
    case LifecycleStep::ResignActive:
      if (state != ApplicationState::Active) return false;
      if (delegate) delegate->applicationWillResignActive(app);
      app.post(Application::kWillResignActiveNotification);
      setApplicationState(ApplicationState::Inactive);
      return true;
    case LifecycleStep::EnterBackground:
      if (state != ApplicationState::Inactive) return false;
      setApplicationState(ApplicationState::Background);
      if (delegate) delegate->applicationDidEnterBackground(app);
      app.post(Application::kDidEnterBackgroundNotification);
      return true;
  }
  return false;
}

// A run without scenes hears of the URLs and activities that launched it after the launch.
void deliverLaunchContents(const SceneConnectionOptions& options) {
  auto& app = application();
  auto delegate = app.delegate();
  if (!delegate) return;
  for (const auto& context : options.urlContexts) {
    delegate->openURL(app, context.url, context.options.toDictionary());
  }
  for (const auto& activity : options.userActivities) {
    delegate->continueUserActivity(app, activity, [] {});
  }
}

}  // namespace

bool ApplicationLifecycle::launch(const Launch& launch) {
  checkMainThread("UIApplicationMain");
  auto state = detail::runState();
  if (state->launched) {
    logUIWarning("The application has launched already in this process");
    return false;
  }
  if (launch.principalClassName && *launch.principalClassName != "UIApplication") {
    logUIWarning("Unable to instantiate the UIApplication subclass instance. No class named " +
                 *launch.principalClassName + " is loaded.");
    return false;
  }
  state->launched = true;

  auto& app = application();
  auto delegate = ApplicationDelegateClass::makeNamed(launch.delegateClassName);
  if (!delegate && !launch.delegateClassName.empty()) {
    logUIWarning("Unable to instantiate the application delegate: no class named " +
                 launch.delegateClassName + " is loaded.");
  }
  app.setDelegate(delegate);
  RemoteNotifications::setRegistrationObserver(delegate);

  const Json options = launch.launchOptions.is_object() ? launch.launchOptions : Json::object();
  setApplicationState(ApplicationState::Background);
  if (delegate) delegate->didFinishLaunchingWithOptions(app, options);
  app.post(Application::kDidFinishLaunchingNotification, options);

  if (auto scene = connectScene(launch.connectionOptions)) {
    sceneStep(scene, LifecycleStep::EnterForeground);
    sceneStep(scene, LifecycleStep::BecomeActive);
  } else {
    setApplicationState(ApplicationState::Inactive);
    deliverLaunchContents(launch.connectionOptions);
    applicationStep(LifecycleStep::BecomeActive);
  }
  return true;
}

bool ApplicationLifecycle::isLaunched() {
  auto state = detail::existingRunState();
  return state && state->launched;
}

std::shared_ptr<WindowScene> ApplicationLifecycle::connectScene(
    const SceneConnectionOptions& options) {
  auto& app = application();
  auto delegate = app.delegate();
  if (!delegate) return nullptr;
  auto state = detail::runState();
  SceneSession session;
  session.persistentIdentifier = "scene-" + std::to_string(++state->scenesMade);
  session.configuration = delegate->configurationForConnectingSceneSession(app, session, options);
  if (!session.configuration) return nullptr;

  auto scene = std::make_shared<WindowScene>(session);
  const std::string& delegateClass = session.configuration->delegateClassName;
  auto sceneDelegate = WindowSceneDelegateClass::makeNamed(delegateClass);
  if (!sceneDelegate && !delegateClass.empty()) {
    logUIWarning("Unable to instantiate the scene delegate: no class named " + delegateClass +
                 " is loaded.");
  }
  scene->setDelegate(sceneDelegate);
  ApplicationWindows::connectScene(scene);
  if (sceneDelegate) sceneDelegate->willConnectToSession(scene, scene->session(), options);
  postScene(WindowScene::kWillConnectNotification, scene);
  return scene;
}

void ApplicationLifecycle::disconnectScene(const std::shared_ptr<WindowScene>& scene) {
  if (!scene) return;
  if (auto delegate = scene->delegate()) delegate->sceneDidDisconnect(scene);
  postScene(WindowScene::kDidDisconnectNotification, scene);
  scene->setActivationState(State::Unattached);
  ApplicationWindows::disconnectScene(scene);
}

bool ApplicationLifecycle::step(const std::shared_ptr<WindowScene>& scene, LifecycleStep step) {
  checkMainThread("scene life cycle");
  return scene ? sceneStep(scene, step) : applicationStep(step);
}

void ApplicationLifecycle::setMainLoopRunning(bool running) {
  detail::runState()->mainLoopRunning = running;
}

bool ApplicationLifecycle::isMainLoopRunning() {
  auto state = detail::existingRunState();
  return state && state->mainLoopRunning;
}

}  // namespace orvane::platform::ui
