#include "platform/ui/ApplicationLifecycle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/Application.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/WindowSceneDelegate.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::ui {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// What the application heard, in order: "app …" and "scene …" for delegate calls, the names of
// the notifications the platform posted.
struct Journal {
  Lines lines;
  std::vector<Json> urlOptions;
  std::vector<std::string> urls;
  std::vector<UserActivity> activities;
};

class RecordingAppDelegate : public ApplicationDelegate {
 public:
  RecordingAppDelegate(Journal& journal, bool scenes) : journal_(journal), scenes_(scenes) {}

  bool respondsToSelector(std::string_view selector) const override {
    return fetch && selector == "application:didReceiveRemoteNotification:fetchCompletionHandler:";
  }
  bool didFinishLaunchingWithOptions(Application& app, const Json& options) override {
    journal_.lines.push_back("app didFinishLaunching " + options.dump());
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    return true;
  }
  void applicationDidBecomeActive(Application&) override { add("app didBecomeActive"); }
  void applicationWillResignActive(Application&) override { add("app willResignActive"); }
  void applicationDidEnterBackground(Application&) override { add("app didEnterBackground"); }
  void applicationWillEnterForeground(Application&) override { add("app willEnterForeground"); }
  void applicationWillTerminate(Application&) override { add("app willTerminate"); }
  void applicationDidReceiveMemoryWarning(Application&) override { add("app memoryWarning"); }
  void applicationProtectedDataWillBecomeUnavailable(Application&) override {
    add("app protectedDataWillBecomeUnavailable");
  }
  void applicationProtectedDataDidBecomeAvailable(Application&) override {
    add("app protectedDataDidBecomeAvailable");
  }
  bool openURL(Application&, const URL& url, const Json& options) override {
    add("app openURL");
    journal_.urls.push_back(url.absoluteString());
    journal_.urlOptions.push_back(options);
    return true;
  }
  bool continueUserActivity(Application&, const UserActivity& activity,
                            RestorationHandler handler) override {
    add("app continueUserActivity");
    journal_.activities.push_back(activity);
    if (handler) handler();
    return true;
  }
  void didReceiveRemoteNotification(Application&, const Json& payload,
                                    FetchCompletion completion) override {
    add("app remoteNotification+fetch " + payload.dump());
    completion(BackgroundFetchResult::NewData);
  }
  void didReceiveRemoteNotification(Application&, const Json& payload) override {
    add("app remoteNotification " + payload.dump());
  }
  void didReceiveLocalNotification(Application&, const LocalNotification& n) override {
    add("app localNotification " + n.alertBody.value_or(""));
  }
  std::optional<SceneConfiguration> configurationForConnectingSceneSession(
      Application&, const SceneSession& session, const SceneConnectionOptions&) override {
    add("app configurationForConnectingSceneSession");
    if (!scenes_) return std::nullopt;
    return SceneConfiguration{"Default Configuration", session.role, "SceneDelegate"};
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::string&) override {
    add("app didRegisterForRemoteNotifications");
  }

  bool fetch = false;

 private:
  void add(std::string line) { journal_.lines.push_back(std::move(line)); }
  Journal& journal_;
  bool scenes_;
};

class RecordingSceneDelegate : public WindowSceneDelegate {
 public:
  explicit RecordingSceneDelegate(Journal& journal) : journal_(journal) {}

  void willConnectToSession(const std::shared_ptr<WindowScene>& scene, const SceneSession& session,
                            const SceneConnectionOptions& options) override {
    add("scene willConnect " + session.configuration->name);
    window = std::make_shared<Window>(scene);
    window->makeKeyAndVisible();
    for (const auto& context : options.urlContexts)
      journal_.urls.push_back(context.url.absoluteString());
    for (const auto& activity : options.userActivities) journal_.activities.push_back(activity);
  }
  void sceneDidDisconnect(const std::shared_ptr<WindowScene>&) override {
    add("scene didDisconnect");
  }
  void sceneWillEnterForeground(const std::shared_ptr<WindowScene>& scene) override {
    add("scene willEnterForeground");
    EXPECT_NE(scene->activationState(), SceneActivationState::ForegroundInactive);
  }
  void sceneDidBecomeActive(const std::shared_ptr<WindowScene>& scene) override {
    add("scene didBecomeActive");
    EXPECT_EQ(scene->activationState(), SceneActivationState::ForegroundActive);
  }
  void sceneWillResignActive(const std::shared_ptr<WindowScene>&) override {
    add("scene willResignActive");
  }
  void sceneDidEnterBackground(const std::shared_ptr<WindowScene>& scene) override {
    add("scene didEnterBackground");
    EXPECT_EQ(scene->activationState(), SceneActivationState::Background);
  }
  void openURLContexts(const std::shared_ptr<WindowScene>&,
                       const std::vector<OpenURLContext>& contexts) override {
    add("scene openURLContexts");
    for (const auto& context : contexts) {
      journal_.urls.push_back(context.url.absoluteString());
      journal_.urlOptions.push_back(context.options.toDictionary());
    }
  }
  void continueUserActivity(const std::shared_ptr<WindowScene>&,
                            const UserActivity& activity) override {
    add("scene continueUserActivity");
    journal_.activities.push_back(activity);
  }

  std::shared_ptr<Window> window;

 private:
  void add(std::string line) { journal_.lines.push_back(std::move(line)); }
  Journal& journal_;
};

class ApplicationLifecycleTest : public test::OrvaneTest {
 protected:
  void SetUp() override { registerDelegates(true); }

  void registerDelegates(bool scenes) {
    auto& registry = ClassRegistry::shared();
    ApplicationDelegateClass::registerClass(registry, "AppController", [this, scenes] {
      appDelegate = std::make_shared<RecordingAppDelegate>(journal, scenes);
      return appDelegate;
    });
    WindowSceneDelegateClass::registerClass(registry, "SceneDelegate", [this] {
      sceneDelegate = std::make_shared<RecordingSceneDelegate>(journal);
      return sceneDelegate;
    });
    observer =
        NotificationCenter::defaultCenter().addObserver("", nullptr, [this](const Notification& n) {
          if (n.name.rfind("UI", 0) == 0) journal.lines.push_back(n.name);
        });
  }

  Lines take() { return std::exchange(journal.lines, {}); }
  static std::shared_ptr<WindowScene> firstScene() {
    auto scenes = ApplicationWindows::connectedScenes();
    return scenes.empty() ? nullptr : scenes.front();
  }
  static ApplicationState state() { return Application::sharedApplication().applicationState(); }

  Journal journal;
  std::shared_ptr<RecordingAppDelegate> appDelegate;
  std::shared_ptr<RecordingSceneDelegate> sceneDelegate;
  NotificationCenter::Observer observer;
};

TEST_F(ApplicationLifecycleTest, AColdStartConnectsTheSceneAndBringsItToTheForeground) {
  ASSERT_TRUE(ApplicationSandbox::coldStart({"AppController", {{"k", 1}}}));
  EXPECT_EQ(
      take(),
      (Lines{"app didFinishLaunching {\"k\":1}", "UIApplicationDidFinishLaunchingNotification",
             "app configurationForConnectingSceneSession",
             "scene willConnect Default Configuration", "UISceneWillConnectNotification",
             "scene willEnterForeground", "UISceneWillEnterForegroundNotification",
             "UIApplicationWillEnterForegroundNotification", "scene didBecomeActive",
             "UISceneDidActivateNotification", "UIApplicationDidBecomeActiveNotification"}));
  EXPECT_EQ(state(), ApplicationState::Active);
  auto scene = firstScene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->activationState(), SceneActivationState::ForegroundActive);
  EXPECT_EQ(scene->delegate(), sceneDelegate);
  EXPECT_EQ(scene->session().role, SceneSession::kRoleApplication);
  EXPECT_EQ(Application::sharedApplication().delegate(), appDelegate);
  EXPECT_EQ(scene->keyWindow(), sceneDelegate->window);

  // The application delegate also hears how the push registration went.
  RemoteNotifications::registerForRemoteNotifications();
  env.runUntilIdle();
  EXPECT_EQ(take(), (Lines{"app didRegisterForRemoteNotifications"}));

  EXPECT_FALSE(ApplicationSandbox::coldStart("AppController")) << "one launch per run";
  EXPECT_TRUE(take().empty());
}

TEST_F(ApplicationLifecycleTest, GoingHomeAndComingBackMoveSceneAndApplication) {
  ApplicationSandbox::coldStart("AppController");
  take();

  ApplicationSandbox::enterBackground();
  EXPECT_EQ(take(), (Lines{"scene willResignActive", "UISceneWillDeactivateNotification",
                           "UIApplicationWillResignActiveNotification", "scene didEnterBackground",
                           "UISceneDidEnterBackgroundNotification",
                           "UIApplicationDidEnterBackgroundNotification"}));
  EXPECT_EQ(state(), ApplicationState::Background);
  EXPECT_EQ(firstScene()->activationState(), SceneActivationState::Background);

  ApplicationSandbox::becomeActive();
  EXPECT_EQ(take(),
            (Lines{"scene willEnterForeground", "UISceneWillEnterForegroundNotification",
                   "UIApplicationWillEnterForegroundNotification", "scene didBecomeActive",
                   "UISceneDidActivateNotification", "UIApplicationDidBecomeActiveNotification"}));
  EXPECT_EQ(state(), ApplicationState::Active);

  // A pulled-down control centre only resigns; steps that do not start here do nothing.
  ApplicationSandbox::resignActive();
  EXPECT_EQ(state(), ApplicationState::Inactive);
  take();
  ApplicationSandbox::resignActive();
  ApplicationSandbox::enterForeground();
  EXPECT_TRUE(take().empty());
  ApplicationSandbox::becomeActive();
  EXPECT_EQ(take(), (Lines{"scene didBecomeActive", "UISceneDidActivateNotification",
                           "UIApplicationDidBecomeActiveNotification"}));
}

TEST_F(ApplicationLifecycleTest, TheApplicationIsActiveWhileAnySceneIs) {
  ApplicationSandbox::coldStart("AppController");
  auto first = firstScene();
  auto second = ApplicationSandbox::connectScene();
  ASSERT_TRUE(second);
  EXPECT_EQ(ApplicationWindows::connectedScenes(),
            (std::vector<std::shared_ptr<WindowScene>>{first, second}));
  EXPECT_NE(first->session().persistentIdentifier, second->session().persistentIdentifier);
  take();

  ApplicationSandbox::enterBackground(first);
  EXPECT_EQ(take(), (Lines{"scene willResignActive", "UISceneWillDeactivateNotification",
                           "scene didEnterBackground", "UISceneDidEnterBackgroundNotification"}));
  EXPECT_EQ(state(), ApplicationState::Active);

  ApplicationSandbox::resignActive(second);
  EXPECT_EQ(state(), ApplicationState::Inactive);
  ApplicationSandbox::enterBackground(second);
  EXPECT_EQ(state(), ApplicationState::Background);
}

TEST_F(ApplicationLifecycleTest, TerminationEndsTheRunFromTheBackground) {
  ApplicationSandbox::coldStart("AppController");
  take();
  ApplicationSandbox::receiveMemoryWarning();
  ApplicationSandbox::protectedDataWillBecomeUnavailable();
  ApplicationSandbox::protectedDataDidBecomeAvailable();
  EXPECT_EQ(take(), (Lines{"app memoryWarning", "UIApplicationDidReceiveMemoryWarningNotification",
                           "app protectedDataWillBecomeUnavailable",
                           "UIApplicationProtectedDataWillBecomeUnavailable",
                           "app protectedDataDidBecomeAvailable",
                           "UIApplicationProtectedDataDidBecomeAvailable"}));

  ApplicationSandbox::terminate();
  EXPECT_EQ(take(), (Lines{"scene willResignActive", "UISceneWillDeactivateNotification",
                           "UIApplicationWillResignActiveNotification", "scene didEnterBackground",
                           "UISceneDidEnterBackgroundNotification",
                           "UIApplicationDidEnterBackgroundNotification", "scene didDisconnect",
                           "UISceneDidDisconnectNotification", "app willTerminate",
                           "UIApplicationWillTerminateNotification"}));
  EXPECT_TRUE(ApplicationWindows::connectedScenes().empty());
  EXPECT_TRUE(ApplicationWindows::windows().empty()) << "the scene's window went with it";
}

TEST_F(ApplicationLifecycleTest, URLsAndActivitiesReachTheSceneWithTheirOptions) {
  OpenURLContext launchURL{*URL::withString("orvane://level/3"), {}};
  launchURL.options.sourceApplication = "com.example.mail";
  UserActivity launchActivity{UserActivity::kBrowsingWebType,
                              URL::withString("https://game.example/invite?c=7"),
                              {{"from", "mail"}}};
  ApplicationSandbox::coldStart({"AppController", {}, {{launchURL}, {launchActivity}}});
  EXPECT_EQ(journal.urls, (std::vector<std::string>{"orvane://level/3"}));
  ASSERT_EQ(journal.activities.size(), 1u);
  EXPECT_EQ(journal.activities[0].webpageURL->absoluteString(), "https://game.example/invite?c=7");
  journal = {};

  // Opened while in the background: the scene comes forward, takes the URL, becomes active.
  ApplicationSandbox::enterBackground();
  take();
  OpenURLOptions options;
  options.sourceApplication = "com.example.browser";
  options.annotation = Json{{"campaign", "spring"}};
  options.openInPlace = true;
  options.eventAttribution = Json{{"sourceIdentifier", 7}};
  ApplicationSandbox::openURL(*URL::withString("orvane://shop"), options);
  EXPECT_EQ(take(), (Lines{"scene willEnterForeground", "UISceneWillEnterForegroundNotification",
                           "UIApplicationWillEnterForegroundNotification", "scene openURLContexts",
                           "scene didBecomeActive", "UISceneDidActivateNotification",
                           "UIApplicationDidBecomeActiveNotification"}));
  EXPECT_EQ(journal.urls, (std::vector<std::string>{"orvane://shop"}));
  EXPECT_EQ(journal.urlOptions, (std::vector<Json>{options.toDictionary()}));

  // While active: only the hand-over.
  ApplicationSandbox::continueUserActivity({"com.orvane.play", std::nullopt, {{"level", 4}}});
  EXPECT_EQ(take(), (Lines{"scene continueUserActivity"}));
  EXPECT_EQ(journal.activities.back().activityType, "com.orvane.play");
  EXPECT_EQ(journal.activities.back().userInfo, (Json{{"level", 4}}));
}

TEST_F(ApplicationLifecycleTest, ARunWithoutScenesTellsTheApplicationDelegate) {
  ClassRegistry::shared().clear();
  NotificationCenter::defaultCenter().removeObserver(observer);
  registerDelegates(false);
  OpenURLContext launchURL{*URL::withString("orvane://level/3"), {}};
  ApplicationSandbox::coldStart({"AppController", {}, {{launchURL}, {}}});
  EXPECT_EQ(take(),
            (Lines{"app didFinishLaunching {}", "UIApplicationDidFinishLaunchingNotification",
                   "app configurationForConnectingSceneSession", "app openURL",
                   "app didBecomeActive", "UIApplicationDidBecomeActiveNotification"}));
  EXPECT_EQ(journal.urlOptions.front(), (Json{{OpenURLOptions::kOpenInPlaceKey, false}}));
  EXPECT_TRUE(ApplicationWindows::connectedScenes().empty());

  ApplicationSandbox::enterBackground();
  ApplicationSandbox::openURL(*URL::withString("orvane://shop"));
  ApplicationSandbox::continueUserActivity({"com.orvane.play", std::nullopt, {}});
  EXPECT_EQ(take(),
            (Lines{"app willResignActive", "UIApplicationWillResignActiveNotification",
                   "app didEnterBackground", "UIApplicationDidEnterBackgroundNotification",
                   "app willEnterForeground", "UIApplicationWillEnterForegroundNotification",
                   "app openURL", "app didBecomeActive", "UIApplicationDidBecomeActiveNotification",
                   "app continueUserActivity"}));
}

TEST_F(ApplicationLifecycleTest, NotificationPayloadsTakeTheFormTheDelegateImplements) {
  ApplicationSandbox::coldStart("AppController");
  take();
  std::vector<BackgroundFetchResult> results;
  ApplicationSandbox::receiveRemoteNotification(
      {{"aps", {{"alert", "hi"}}}}, [&](BackgroundFetchResult r) { results.push_back(r); });
  EXPECT_TRUE(take().empty()) << "neither form implemented";

  appDelegate->fetch = true;
  ApplicationSandbox::receiveRemoteNotification(
      {{"id", 1}}, [&](BackgroundFetchResult r) { results.push_back(r); });
  ApplicationSandbox::receiveLocalNotification({"Come back!", {{"k", 2}}});
  EXPECT_EQ(take(),
            (Lines{"app remoteNotification+fetch {\"id\":1}", "app localNotification Come back!"}));
  EXPECT_EQ(results, (std::vector<BackgroundFetchResult>{BackgroundFetchResult::NewData}));
}

// The plain form for a delegate that implements only it.
TEST_F(ApplicationLifecycleTest, ThePlainRemoteNotificationForm) {
  struct Plain : RecordingAppDelegate {
    using RecordingAppDelegate::RecordingAppDelegate;
    bool respondsToSelector(std::string_view selector) const override {
      return selector == "application:didReceiveRemoteNotification:";
    }
  };
  ApplicationDelegateClass::registerClass(ClassRegistry::shared(), "PlainController", [this] {
    return std::make_shared<Plain>(journal, true);
  });
  ApplicationSandbox::coldStart("PlainController");
  take();
  ApplicationSandbox::receiveRemoteNotification({{"id", 2}});
  EXPECT_EQ(take(), (Lines{"app remoteNotification {\"id\":2}"}));
}

TEST_F(ApplicationLifecycleTest, MissingClassesAreLoggedAndTheRunGoesOnWithoutThem) {
  ASSERT_TRUE(ApplicationSandbox::coldStart("NoSuchController"));
  EXPECT_TRUE(env.log().contains("no class named NoSuchController is loaded"));
  EXPECT_EQ(Application::sharedApplication().delegate(), nullptr);
  EXPECT_EQ(state(), ApplicationState::Active);
  EXPECT_EQ(take(), (Lines{"UIApplicationDidFinishLaunchingNotification",
                           "UIApplicationDidBecomeActiveNotification"}));

  env.restart();
  registerDelegates(true);
  WindowSceneDelegateClass::registerClass(ClassRegistry::shared(), "SceneDelegate",
                                          [] { return nullptr; });
  ASSERT_TRUE(ApplicationSandbox::coldStart("AppController"));
  EXPECT_TRUE(env.log().contains("no class named SceneDelegate is loaded"));
  ASSERT_TRUE(firstScene());
  EXPECT_EQ(firstScene()->delegate(), nullptr);
  EXPECT_EQ(firstScene()->activationState(), SceneActivationState::ForegroundActive);
}

TEST_F(ApplicationLifecycleTest, ApplicationMainRunsTheMainLoopUntilTermination) {
  bool ranInLoop = false;
  dispatch::mainQueue().after(5s, [&] {
    ranInLoop = true;
    ApplicationSandbox::terminate();
  });
  char name[] = "orvane-game";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(ApplicationMain(1, argv, std::nullopt, "AppController"), 0);
  EXPECT_TRUE(ranInLoop);
  EXPECT_FALSE(ApplicationLifecycle::isMainLoopRunning());
  EXPECT_EQ(journal.lines.back(), "UIApplicationWillTerminateNotification");

  env.restart();
  EXPECT_EQ(ApplicationMain(1, argv, "GameApplication", "AppController"), 1);
  EXPECT_TRUE(env.log().contains("No class named GameApplication is loaded."));
  EXPECT_FALSE(ApplicationLifecycle::isLaunched());
}

}  // namespace
}  // namespace orvane::platform::ui
