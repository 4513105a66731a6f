/*
 * Drives the app controller through a simulated platform and compares what the engine, the SDK
 * facade and a probe service were told, and in which order. Most tests call launch() first and
 * then send application events through ApplicationSandbox or straight to the controller. Results
 * are read from the engine's call list, the fields of the recording facade, or the log. The call
 * list and the platform settings are shared state outside the fixture, so tests clear the list
 * before the step they measure. Settings that shape a launch, such as bundle files, screen size
 * and registered classes, are put in place before it.
 */
#include "shell/AppController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/EngineSandbox.h"
#include "platform/engine/JSBGlobal.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/system/Device.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/Screen.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"
#include "sdk/analytics/AnalyticsClasses.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "shell/AppDelegate.h"
#include "shell/OrvaneSDKFacade.h"
#include "shell/RootViewController.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

using namespace std::chrono_literals;
using platform::engine::EngineSandbox;
using platform::ui::ApplicationSandbox;

// Compares whole entries, not parts of them: "jsb_run_script main.js" is found only when given
// with its argument.
bool contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The result starts with `first` itself. If `first` was never recorded, the result is empty, so a
// comparison with an expected list fails cleanly.
std::vector<std::string> after(const std::vector<std::string>& calls, const std::string& first) {
  auto it = std::find(calls.begin(), calls.end(), first);
  return {it, calls.end()};
}

class AppControllerTest : public test::ShellTest {
 protected:
  // Everything of interest on one timeline: the engine's calls, the facade's and the services'.
  void recordEverything() {
    // The prefixes keep the two sources apart from the engine's own entries, which go into the
    // same list without one.
    facade->onCall = [](const std::string& selector) {
      EngineSandbox::record("facade " + selector);
    };
    test::RecordingService::registerNamed(
        "Probe", [](const std::string& entry) { EngineSandbox::record("service " + entry); });
    // The class is registered as Probe but listed here as com.example.Probe, so tests that expect
    // service entries also depend on the two being matched.
    writeBundleFile("project.json", R"({"serviceClassPath": ["com.example.Probe"]})");
  }

  std::vector<std::string> timeline() { return EngineSandbox::calls(); }
};

// Samples the state of the window and the engine inside each callback, because checking after the
// launch could not show what was already in place when a callback ran.
TEST_F(AppControllerTest, LaunchOrder) {
  std::vector<std::string> seen;
  facade->onCall = [&](const std::string& selector) {
    // The window may still be null while the launch is under way, so it is tested before
    // isKeyWindow() is asked; a null window counts as "not key".
    auto window = controller()->window();
    seen.push_back(
        selector + (window && window->isKeyWindow() ? " key" : " not key") +
        (contains(EngineSandbox::calls(), "Application::start") ? " started" : " not started"));
  };
  test::RecordingService::registerNamed("Probe", [&](const std::string& entry) {
    seen.push_back(entry + (controller()->window() ? " with window" : " before the window"));
  });
  writeBundleFile("project.json", R"({"serviceClassPath": ["com.example.Probe"]})");

  // Uses coldStart() instead of launch() to pass launch options in, and because the main queue
  // must not have been drained yet when the start hook is checked below.
  ApplicationSandbox::ColdStart start{AppController::kClassName};
  start.launchOptions = Json::parse(R"({"UIApplicationLaunchOptionsURLKey":"game://x"})");
  ASSERT_TRUE(ApplicationSandbox::coldStart(start));
  // The service hears of the launch before a window exists, and the facade gets its three launch
  // calls before the window is key and the engine started. Moving makeKey or the engine start
  // ahead of the SDK's launch would turn "not key not started" into another label and fail here.
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                std::string("Probe launch {\"UIApplicationLaunchOptionsURLKey\":\"game://x\"}") +
                    " before the window",
                "setLogEnabled: not key not started", "setAdDelegate: not key not started",
                "applicationDidFinishLaunching:withOptions: not key not started",
                // The scene's activation, after the launch.
                "applicationDidBecomeActive: key started", "Probe active with window"}));
  EXPECT_TRUE(facade->logEnabled);
  // The facade's reference to its delegate has to be locked first; an expired one would give null
  // and not equal the controller.
  EXPECT_EQ(facade->adDelegate.lock(), controller());
  EXPECT_EQ(facade->launchOptions, start.launchOptions);
  EXPECT_TRUE(controller()->window()->isKeyWindow());
  EXPECT_TRUE(platform::Application::sharedApplication().isStatusBarHidden());

  // The start hook runs on a later turn of the main queue.
  EXPECT_FALSE(contains(EngineSandbox::calls(), "ScriptEngine::start"));
  env.runUntilIdle();
  EXPECT_TRUE(contains(EngineSandbox::calls(), "ScriptEngine::start"));
}

TEST_F(AppControllerTest, TheEngineSizeIsTheScreenInPixelsTruncated) {
  struct Case {
    double width;
    double height;
    double scale;
    int32_t pixelWidth;
    int32_t pixelHeight;
  };
  const std::vector<Case> cases = {
      {390, 844, 3, 1170, 2532},
      {375, 667, 2.5, 937, 1667},
      {414.5, 896.3, 2, 829, 1792},
      {320.1, 568, 3, 960, 1704},
  };
  for (const auto& c : cases) {
    // The profile has to change before launch(), since the engine gets its size during the launch.
    platform::Device::Sandbox::update([&](platform::DeviceProfile& profile) {
      profile.screenWidth = c.width;
      profile.screenHeight = c.height;
      profile.screenScale = c.scale;
    });
    launch();
    AppDelegate* engine = controller()->engineApplication();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->width(), c.pixelWidth) << c.width << " x " << c.scale;
    EXPECT_EQ(engine->height(), c.pixelHeight) << c.height << " x " << c.scale;
    EXPECT_EQ(engine->name(), "Cocos Game");
    EXPECT_TRUE(engine->isMultitouch());
    // Each case needs an app launched from scratch, so the environment is restarted and the
    // shell's classes are registered again before the next pass. The engine pointer is fetched
    // anew each time and must not be carried over.
    env.restart();
    registerShellClasses();
  }
}

TEST_F(AppControllerTest, TheRootViewControllerShowsTheEngineViewEverywayUp) {
  launch();
  auto root = controller()->viewController();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(controller()->window()->rootViewController(), root);
  EXPECT_EQ(root->view(), controller()->engineApplication()->getView());
  // As in UIKit's orientation mask, 30 is 2 + 4 + 8 + 16: portrait, upside down and both
  // landscapes.
  EXPECT_EQ(root->supportedInterfaceOrientations(), 30u);
  EXPECT_TRUE(root->shouldAutorotate());
  EXPECT_TRUE(root->prefersStatusBarHidden());
  EXPECT_TRUE(root->prefersHomeIndicatorAutoHidden());
  EXPECT_FALSE(root->automaticallyAdjustsScrollViewInsets());
  EXPECT_FALSE(root->extendedLayoutIncludesOpaqueBars());
  // As in UIKit's edge mask, 15 is 1 + 2 + 4 + 8: top, left, bottom and right.
  EXPECT_EQ(root->edgesForExtendedLayout(), 15u);
  EXPECT_EQ(controller()->window()->frame(), platform::Screen::mainScreen().bounds());
}

// The list is compared exactly, so adding, dropping or moving a binding registration in the start
// hook means changing it here too. The registrations come before the scripts because script code
// may use the bindings as soon as it runs.
TEST_F(AppControllerTest, TheStartHookPreparesTheScriptEngineAndRunsBothEntryScripts) {
  // main.js pushes onto the array made here, so it works only if this script ran first and both
  // share one global scope.
  writeBundleFile("jsb-adapter/jsb-builtin.js", "var order = ['builtin'];\n");
  // The typeof is evaluated while main.js runs, so "function" shows that the reflection bridge was
  // already there at that moment, not just after the launch.
  writeBundleFile("main.js", "order.push('main', typeof jsb.reflection.callStaticMethod);\n");
  launch();
  const std::vector<std::string> expected = {
      "Application::start",
      // The scene's activation, before the start turn.
      "EventDispatcher::dispatchOnResumeEvent",
      "AutoreleasePool::clear",
      "jsb_set_xxtea_key",
      "jsb_init_file_operation_delegate",
      "ScriptEngine::start",
      "JSBClassType::init",
      "jsb_register_global_variables",
      "JSB_register_opengl",
      "register_all_engine",
      "register_all_cocos2dx_manual",
      "register_platform_bindings",
      "register_all_network",
      "register_all_cocos2dx_network_manual",
      "register_all_xmlhttprequest",
      "register_all_extension",
      "register_all_gfx",
      "jsb_register_gfx_manual",
      "register_all_renderer",
      "jsb_register_renderer_manual",
      "register_javascript_objc_bridge",
      "register_all_audioengine",
      "register_all_websocket",
      "register_all_socketio",
      "register_all_cocos2dx_editor_support",
      "register_all_cocos2dx_spine",
      "register_all_spine_manual",
      "register_all_cocos2dx_particle",
      "jsb_run_script jsb-adapter/jsb-builtin.js",
      "jsb_run_script main.js",
  };
  // Entries from before Application::start are cut off, so this test does not depend on what the
  // launch records earlier.
  EXPECT_EQ(after(EngineSandbox::calls(), "Application::start"), expected);
  EXPECT_EQ(platform::engine::jsbXxteaKey(), "");
  auto& engine = platform::engine::ScriptEngine::getInstance();
  EXPECT_EQ(engine.evaluate("order.join()").value, Json("builtin,main,function"));
  EXPECT_TRUE(controller()->engineApplication()->isLoopRunning());
}

TEST_F(AppControllerTest, ACleanupRunsTheModuleHooksThenTheStartHooks) {
  launch();
  // Drops the launch's entries so that the list begins with the cleanup itself. Repeated entries
  // below are separate calls, and their number matters as much as their order.
  EngineSandbox::clearCalls();
  platform::engine::ScriptEngine::getInstance().cleanup();
  EXPECT_EQ(EngineSandbox::calls(),
            (std::vector<std::string>{"ScriptEngine::cleanup", "ScriptEngine::garbageCollect",
                                      "AutoreleasePool::clear", "ScriptEngine::garbageCollect",
                                      "AutoreleasePool::clear", "AutoreleasePool::clear",
                                      "JSBClassType::destroy", "JSBClassType::destroy"}));
}

TEST_F(AppControllerTest, AnUncaughtScriptExceptionIsLoggedAsOneBlock) {
  // Pins the layout with plain values, without an engine. The six spaces go before the detail's
  // first line only; later lines of a stack keep their own indentation, as the "    at " line
  // below shows.
  EXPECT_EQ(AppDelegate::uncaughtExceptionText("game.js:3:5", "Error: boom", "at f (game.js:3:5)"),
            "\nUncaught Exception:\n - location :  game.js:3:5\n - msg : Error: boom\n"
            " - detail : \n      at f (game.js:3:5)\n");

  writeBundleFile("main.js", "throw new Error('boom');\n");
  launch();
  const std::string path = (bundle / "main.js").string();
  const std::vector<std::string> lines = EngineSandbox::logLines();
  // The block holds several line breaks but must arrive as a single log entry.
  ASSERT_EQ(lines.size(), 1u);
  // The two columns differ on purpose: the location 1:1 is the start of the throw statement, while
  // the stack's 1:7 is where `new Error` begins, after the six characters of "throw ".
  EXPECT_EQ(lines[0], "\nUncaught Exception:\n - location :  " + path +
                          ":1:1\n - msg : Error: boom\n - detail : \n      Error: boom\n    at " +
                          path + ":1:7\n");
  // Nothing else happens: the engine runs on.
  EXPECT_TRUE(controller()->engineApplication()->isLoopRunning());
}

TEST_F(AppControllerTest, AMissingEntryScriptIsNotDetectedButLogged) {
  // The script has to be gone before launch(), which already runs the start hook. A missing script
  // leaves only a log line behind; the loop still runs.
  std::filesystem::remove(bundle / "main.js");
  launch();
  EXPECT_TRUE(contains(EngineSandbox::logLines(), "jsb_run_script: cannot read script main.js"));
  EXPECT_TRUE(controller()->engineApplication()->isLoopRunning());
}

TEST_F(AppControllerTest, ScriptsOutsideTheBundleAreNotRead) {
  // typeof on an undeclared name yields "undefined" instead of throwing, so the probe itself
  // cannot cause an exception.
  writeBundleFile("main.js", "var outside = typeof secret;\n");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the launch.
  std::ofstream(env.dataDirectory() / "secret.js") << "var secret = 1;\n";
  launch();
  // Checks both the refusal and its effect: had the script run despite the false result, typeof
  // secret would be "number".
  EXPECT_FALSE(platform::engine::jsb_run_script("../secret.js"));
  EXPECT_EQ(platform::engine::ScriptEngine::getInstance().evaluate("typeof secret").value,
            Json("undefined"));
}

// The list is cleared before each transition, so each comparison covers one step. On the way out
// the engine pauses before the facade is told, on the way back it resumes after the facade, and
// the service comes last both times.
TEST_F(AppControllerTest, LifeCycleForwardingOrder) {
  recordEverything();
  launch();
  EngineSandbox::clearCalls();
  ApplicationSandbox::resignActive();
  EXPECT_EQ(timeline(), (std::vector<std::string>{
                            "EventDispatcher::dispatchOnPauseEvent",
                            "facade applicationWillResignActive:", "service Probe resign"}));
  EngineSandbox::clearCalls();
  // The app is already inactive, so no second resign is expected here.
  ApplicationSandbox::enterBackground();
  EXPECT_EQ(timeline(), (std::vector<std::string>{"facade applicationDidEnterBackground:",
                                                  "service Probe background"}));
  EngineSandbox::clearCalls();
  // Coming from the background, one call produces two steps: foreground first, then active.
  ApplicationSandbox::becomeActive();
  EXPECT_EQ(timeline(), (std::vector<std::string>{
                            "facade applicationWillEnterForeground:", "service Probe foreground",
                            "facade applicationDidBecomeActive:",
                            "EventDispatcher::dispatchOnResumeEvent", "service Probe active"}));
  // Of these three events only the memory warning reaches the facade, and none reaches the
  // service. The protected data events leave just the log lines checked at the end.
  EngineSandbox::clearCalls();
  ApplicationSandbox::receiveMemoryWarning();
  ApplicationSandbox::protectedDataWillBecomeUnavailable();
  ApplicationSandbox::protectedDataDidBecomeAvailable();
  EXPECT_EQ(timeline(), (std::vector<std::string>{"facade applicationDidReceiveMemoryWarning:"}));
  EngineSandbox::clearCalls();
  // Terminating an active app walks through resign and background first, so code that saves its
  // state in those steps gets its turn here too.
  ApplicationSandbox::terminate();
  EXPECT_EQ(timeline(), (std::vector<std::string>{
                            "EventDispatcher::dispatchOnPauseEvent",
                            "facade applicationWillResignActive:", "service Probe resign",
                            "facade applicationDidEnterBackground:", "service Probe background",
                            "facade applicationWillTerminate:", "service Probe terminate"}));
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("[AppController] protected data will become unavailable"));
  EXPECT_TRUE(env.log().contains("[AppController] protected data did become available"));
}

TEST_F(AppControllerTest, TheEngineStopsWhileInactiveAndRunsAgainWhenActive) {
  launch();
  auto* engine = controller()->engineApplication();
  ApplicationSandbox::resignActive();
  const uint64_t frames = engine->frameCount();
  env.advance(1s);
  EXPECT_EQ(engine->frameCount(), frames);
  ApplicationSandbox::becomeActive();
  env.advance(1s);
  // One second of the test's clock is 60 frames. The second spent inactive is not caught up, which
  // would have made it 120.
  EXPECT_EQ(engine->frameCount(), frames + 60);
}

TEST_F(AppControllerTest, TheTimeAwayIsLoggedFromTheSecondActivationOn) {
  launch();
  env.runUntilIdle();
  // The activation that belongs to the launch has no earlier resign to measure from, so it must
  // not log a time.
  EXPECT_FALSE(env.log().contains("[AppController] back after"));
  ApplicationSandbox::resignActive();
  env.advance(5s);
  ApplicationSandbox::becomeActive();
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("[AppController] back after 5.0 s"));
}

TEST_F(AppControllerTest, TheBackgroundLogTellsTheHomeButtonFromTheLock) {
  launch();
  ApplicationSandbox::enterBackground();
  // Brightness is the only thing changed between the two trips to the background, so it alone
  // decides the wording: zero is logged as a locked screen. The app has to become active again in
  // between, or there would be no second transition.
  platform::Screen::mainScreen().setBrightness(0);
  ApplicationSandbox::becomeActive();
  ApplicationSandbox::enterBackground();
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("[AppController] applicationDidEnterBackground: home button"));
  EXPECT_TRUE(env.log().contains("[AppController] applicationDidEnterBackground: screen locked"));
}

TEST_F(AppControllerTest, NotificationsUrlsAndActivitiesGoToTheFacade) {
  launch();
  ApplicationSandbox::receiveRemoteNotification(Json::parse(R"({"aps":{"alert":"hi"}})"));
  ApplicationSandbox::receiveLocalNotification({"later", Json::object()});
  EXPECT_EQ(facade->remoteNotification, Json::parse(R"({"aps":{"alert":"hi"}})"));
  EXPECT_TRUE(contains(facade->calls, "applicationDidReceiveLocalNotification:notification:"));

  // URLs and activities are handed to the controller directly, because the test needs its return
  // value.
  auto& app = platform::Application::sharedApplication();
  auto url = *platform::URL::withString("game://level/3");
  facade->openURLAnswer = false;
  EXPECT_TRUE(controller()->openURL(app, url, Json::object()));  // YES whatever the facade says
  EXPECT_EQ(facade->openedURL, "game://level/3");

  const auto activity = test::activityOfType(platform::UserActivity::kBrowsingWebType);
  // Both answers are tried because this one is passed through, unlike the result of openURL above;
  // a constant would fail one of the two rounds.
  for (bool answer : {true, false}) {
    facade->continueAnswer = answer;
    EXPECT_EQ(controller()->continueUserActivity(app, activity, [] {}), answer);
  }
  EXPECT_EQ(facade->activityType, platform::UserActivity::kBrowsingWebType);
}

TEST_F(AppControllerTest, ThePushServicesRegistrationReachesTheFacade) {
  launch();
  platform::RemoteNotifications::registerForRemoteNotifications();
  env.runUntilIdle();
  EXPECT_EQ(facade->deviceToken, platform::RemoteNotifications::Sandbox::defaultDeviceToken());

  const Error failure{"NSCocoaErrorDomain", 3010, "no push in this simulator"};
  // Set only after the first registration has delivered its token, so one test covers both
  // outcomes.
  platform::RemoteNotifications::Sandbox::setFailure(failure);
  platform::RemoteNotifications::registerForRemoteNotifications();
  env.runUntilIdle();
  // Stops the test if no error arrived, since the next line dereferences the optional.
  ASSERT_TRUE(facade->registrationError.has_value());
  EXPECT_EQ(facade->registrationError->code, 3010);
}

TEST_F(AppControllerTest, WithTheSDKsFacadeTheLaunchAndThePushTokenReachIt) {
  auto& registry = platform::ClassRegistry::shared();
  analytics::registerClasses(registry);
  // Puts the SDK's own facade in place of the recording one. It has to happen before launch(), so
  // from here on the checks read the SDK and the log, not `facade`.
  registerClasses(registry, &makeOrvaneSDKFacade);
  launch();
  auto& sdk = OrvaneSDKPublic::sharedInstance();
  EXPECT_EQ(sdk.adDelegate(), controller());
  EXPECT_TRUE(sdk.isLogEnabled());
  // Reduces the log to the four steps of interest while keeping their order. A step logged twice
  // is pushed twice, so the comparison catches repeats as well as a wrong order.
  std::vector<std::string> order;
  for (const auto& line : env.log().lines()) {
    for (const char* step : {"[AppController] launch: window and engine",
                             "[OrvaneSDKPublic] applicationDidFinishLaunching:withOptions:",
                             "[AppController] launch: SDK started, window key, engine started",
                             "[OrvaneSDKPublic] applicationDidBecomeActive:"}) {
      if (line.find(step) != std::string::npos) order.push_back(step);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{
                       "[AppController] launch: window and engine",
                       "[OrvaneSDKPublic] applicationDidFinishLaunching:withOptions:",
                       "[AppController] launch: SDK started, window key, engine started",
                       "[OrvaneSDKPublic] applicationDidBecomeActive:"}));

  // Follows the token the whole way: from the platform through the controller and the SDK's facade
  // to Firebase messaging.
  platform::RemoteNotifications::registerForRemoteNotifications();
  env.runUntilIdle();
  EXPECT_EQ(platform::vendors::firebase::FirebaseMessagingSandbox::APNSToken(),
            platform::RemoteNotifications::Sandbox::defaultDeviceToken());
}

TEST_F(AppControllerTest, ScenesAreConfiguredWithTheSceneDelegate) {
  launch();
  auto& app = platform::Application::sharedApplication();
  platform::SceneSession session;
  // An invented role shows that the role is taken from the session, while the name and the
  // delegate class are fixed.
  session.role = "CustomRole";
  auto configuration = controller()->configurationForConnectingSceneSession(app, session, {});
  ASSERT_TRUE(configuration.has_value());
  EXPECT_EQ(configuration->name, "Default Configuration");
  EXPECT_EQ(configuration->role, "CustomRole");
  EXPECT_EQ(configuration->delegateClassName, "SceneDelegate");
}

TEST_F(AppControllerTest, AnswersForWhatItImplements) {
  // No launch is needed: the answers are asked of a bare controller. The local name hides the
  // fixture's controller() for the rest of this test.
  auto controller = std::make_shared<AppController>(facade);
  for (const char* selector :
       {"application:didFinishLaunchingWithOptions:", "applicationWillResignActive:",
        "application:openURL:options:", "application:didReceiveRemoteNotification:",
        "application:didRegisterForRemoteNotificationsWithDeviceToken:",
        "ovAdManager:didShowRewardedVideoForScene:adId:", "ovAdManager:didReceiveProductList:",
        "onNativeClick:", "ovFacebookLoginCancel", "ovComplianceManager:didUpdateATTStatus:"}) {
    EXPECT_TRUE(controller->respondsToSelector(selector)) << selector;
  }
  // The second selector matters most: UIKit prefers the fetchCompletionHandler variant when a
  // delegate answers for both, so claiming it would keep notifications from the plain method
  // listed above.
  for (const char* selector :
       {"ovAppStoreOpenDidFinishWithResult:error:",
        "application:didReceiveRemoteNotification:fetchCompletionHandler:", "unknown:"}) {
    EXPECT_FALSE(controller->respondsToSelector(selector)) << selector;
  }
}

}  // namespace
}  // namespace orvane::shell
