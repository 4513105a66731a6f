/*
 * Routes scene events to the application delegate through one helper, forward(), which fetches the
 * current delegate, tests the selector and hands delegate and application to a small lambda.
 * Window access goes to the AppController instead, so a delegate of another class can receive
 * events but holds no window here. A flag kept for the process run, set by the first activation,
 * decides whether foreground events pass. Links and activities take the same path whether they
 * come with the connection or later.
 */
#include "shell/SceneDelegate.h"

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/Application.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "shell/AppController.h"

namespace orvane::shell {

namespace {

using platform::Application;
using platform::ApplicationDelegate;

// Whether a scene has become active once in this process run.
struct SceneActivation : platform::SharedInstance<SceneActivation> {
  // Set by sceneDidBecomeActive() and read by sceneWillEnterForeground(). Nothing here resets it,
  // so a scene that connects later in the same run does not count as a cold start.
  bool activatedOnce = false;
};

// Null when there is no delegate or when it is not an AppController, so callers test the result.
std::shared_ptr<AppController> appController() {
  return std::dynamic_pointer_cast<AppController>(Application::sharedApplication().delegate());
}

// Calls the application delegate when it responds to the selector.
template <class Call>
void forward(const char* selector, const Call& call) {
  auto& application = Application::sharedApplication();
  // The local shared pointer keeps the delegate alive until the call returns, even if the
  // application gets another one meanwhile.
  auto delegate = application.delegate();
  if (delegate && delegate->respondsToSelector(selector)) call(*delegate, application);
}

void OVSceneForwardOpenURL(const platform::URL& url, const platform::OpenURLOptions& options) {
  // The answer is not used: the scene has no way to report it.
  forward("application:openURL:options:", [&](ApplicationDelegate& delegate, Application& app) {
    delegate.openURL(app, url, options.toDictionary());
  });
}

void OVSceneForwardUserActivity(const platform::UserActivity& activity) {
  forward("application:continueUserActivity:restorationHandler:",
          [&](ApplicationDelegate& delegate, Application& app) {
            // The delegate's method takes a restoration handler; the one passed here does nothing
            // when called.
            delegate.continueUserActivity(app, activity, [] {});
          });
}

}  // namespace

std::shared_ptr<platform::ui::Window> SceneDelegate::window() const {
  auto controller = appController();
  return controller ? controller->window() : nullptr;
}

void SceneDelegate::setWindow(std::shared_ptr<platform::ui::Window> window) {
  if (auto controller = appController()) controller->setWindow(std::move(window));
}

void SceneDelegate::willConnectToSession(const std::shared_ptr<platform::ui::WindowScene>& scene,
                                         const platform::SceneSession&,
                                         const platform::SceneConnectionOptions& options) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!scene) return;
  auto window = this->window();
  if (!window) {
    window = std::make_shared<platform::ui::Window>(scene);
    setWindow(window);
  }
  // A window created above already has the scene. One that the controller held before may not, and
  // it is attached before it becomes key and visible.
  if (window->windowScene() != scene) window->setWindowScene(scene);
  window->makeKeyAndVisible();
  const auto frame = window->frame();
  KVLogUtils::info(KVLogTagGeneral, "[UIScene] window frame: {{%.0f, %.0f}, {%.0f, %.0f}}",
                   frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
  // Links and activities wait until the window is in place. They go out before the first
  // activation, since the cold-start flag holds back only the foreground event.
  for (const auto& context : options.urlContexts)
    OVSceneForwardOpenURL(context.url, context.options);
  for (const auto& activity : options.userActivities) OVSceneForwardUserActivity(activity);
}

void SceneDelegate::sceneWillEnterForeground(const std::shared_ptr<platform::ui::WindowScene>&) {
  // At a cold start the flag is still false and the event stops here. After activation, a trip to
  // the background and back finds it true and the event goes on.
  if (!SceneActivation::ref().activatedOnce) {
    KVLogUtils::info(KVLogTagGeneral, "[UIScene] 冷启动：跳过首次 sceneWillEnterForeground 转发");
    return;
  }
  forward("applicationWillEnterForeground:", [](ApplicationDelegate& delegate, Application& app) {
    delegate.applicationWillEnterForeground(app);
  });
}

void SceneDelegate::sceneDidBecomeActive(const std::shared_ptr<platform::ui::WindowScene>&) {
  // Set before forwarding and whether or not the delegate responds, so the next foreground event
  // always passes this check.
  SceneActivation::ref().activatedOnce = true;
  forward("applicationDidBecomeActive:", [](ApplicationDelegate& delegate, Application& app) {
    delegate.applicationDidBecomeActive(app);
  });
}

void SceneDelegate::sceneWillResignActive(const std::shared_ptr<platform::ui::WindowScene>&) {
  forward("applicationWillResignActive:", [](ApplicationDelegate& delegate, Application& app) {
    delegate.applicationWillResignActive(app);
  });
}

void SceneDelegate::sceneDidEnterBackground(const std::shared_ptr<platform::ui::WindowScene>&) {
  forward("applicationDidEnterBackground:", [](ApplicationDelegate& delegate, Application& app) {
    delegate.applicationDidEnterBackground(app);
  });
}

void SceneDelegate::openURLContexts(const std::shared_ptr<platform::ui::WindowScene>&,
                                    const std::vector<platform::OpenURLContext>& contexts) {
  for (const auto& context : contexts) OVSceneForwardOpenURL(context.url, context.options);
}

void SceneDelegate::continueUserActivity(const std::shared_ptr<platform::ui::WindowScene>&,
                                         const platform::UserActivity& userActivity) {
  OVSceneForwardUserActivity(userActivity);
}

}  // namespace orvane::shell
