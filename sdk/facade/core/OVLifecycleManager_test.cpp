/*
 * Drives the life-cycle manager through the facade's hooks, direct calls and posted notifications,
 * then checks the state, the events a listener hears, the calls made by name and the lines logged.
 * The fixture's set-up enables the log and adds a recording listener, and most life-cycle cases
 * begin by launching and activating, which leaves the state at Active and the listener empty. Two
 * things decide when results can be read: the main-queue turn, within which a repeat of an event
 * may be dropped, and virtual time, which stands still until a test advances it. Classes reached
 * by name are replaced with recorders in the shared class registry.
 */
#include "sdk/facade/core/OVLifecycleManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/ProcessInfo.h"
#include "platform/base/RespondsTo.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/Application.h"
#include "platform/ui/ViewController.h"
#include "sdk/analytics/AnalyticsClasses.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/facade/lifecycle/OVFacebookCallbackDelegate.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"
#include "sdk/facade/lifecycle/OVLifecycleEventListener.h"
#include "sdk/facade/lifecycle/OVLifecycleStateManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"
#include "testing/support/BundleTestSupport.h"
#include "testing/support/FacadeTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Every dispatched event, in order, with its user information.
class RecordingListener : public OVLifecycleEventListener {
 public:
  struct Heard {
    OVLifecycleEvent event;
    Json userInfo;
  };

  // Claims eight callbacks. Events with no callback of their own in this class, such as an opened
  // URL or a remote notification, can be heard just through onLifecycleEvent:withState:userInfo:.
  // The tests compare exact lists, so an event delivered both by its own callback and by the
  // general one would appear twice and fail them.
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo implemented{
        "onApplicationDidFinishLaunching:",     "onApplicationDidBecomeActive",
        "onApplicationWillResignActive",        "onApplicationDidEnterBackground",
        "onApplicationWillEnterForeground",     "onApplicationWillTerminate",
        "onApplicationDidReceiveMemoryWarning", "onLifecycleEvent:withState:userInfo:"};
    return implemented(selector);
  }
  void onApplicationDidFinishLaunching(const Json& userInfo) override {
    heard.push_back({OVLifecycleEventDidFinishLaunching, userInfo});
  }
  void onApplicationDidBecomeActive() override { add(OVLifecycleEventDidBecomeActive); }
  void onApplicationWillResignActive() override { add(OVLifecycleEventWillResignActive); }
  void onApplicationDidEnterBackground() override { add(OVLifecycleEventDidEnterBackground); }
  void onApplicationWillEnterForeground() override { add(OVLifecycleEventWillEnterForeground); }
  void onApplicationWillTerminate() override { add(OVLifecycleEventWillTerminate); }
  void onApplicationDidReceiveMemoryWarning() override {
    add(OVLifecycleEventDidReceiveMemoryWarning);
  }
  // The state argument is not recorded; tests read the state from the state manager instead.
  void onLifecycleEvent(OVLifecycleEvent event, OVLifecycleState, const Json& userInfo) override {
    heard.push_back({event, userInfo});
  }

  std::vector<OVLifecycleEvent> events() const {
    std::vector<OVLifecycleEvent> out;
    for (const Heard& h : heard) out.push_back(h.event);
    return out;
  }

  std::vector<Heard> heard;

 private:
  // Callbacks without user information are stored with a null value, which keeps them distinct
  // from an event that carried an empty object.
  void add(OVLifecycleEvent event) { heard.push_back({event, nullptr}); }
};

// Keeps Facebook results by a short key. A later result under the same key replaces the earlier
// one, so a test has to read a value before it triggers the next of that kind.
class FacebookRecorder : public OVFacebookCallbackDelegate {
 public:
  // Claims the login and share callbacks alone; the user-information results are not recorded
  // here.
  bool respondsToSelector(std::string_view selector) const override {
    static const platform::RespondsTo implemented{
        "onFacebookLoginSuccess:", "onFacebookLoginError:", "onFacebookLoginCancel",
        "onFacebookShareSuccess:", "onFacebookShareFailure:"};
    return implemented(selector);
  }
  void onFacebookLoginSuccess(const Json& result) override { results["loginSuccess"] = result; }
  void onFacebookLoginError(const Error& error) override { errors["loginError"] = error; }
  void onFacebookLoginCancel() override { results["loginCancel"] = true; }
  void onFacebookShareSuccess(const Json& result) override { results["shareSuccess"] = result; }
  void onFacebookShareFailure(const Error& error) override { errors["shareFailure"] = error; }

  std::map<std::string, Json> results;
  std::map<std::string, Error> errors;
};

// Calls made by name, with their arguments.
class NamedCalls {
 public:
  // Registers one selector of a class under its name, with a handler that notes the call and
  // returns the given result. The handler captures the list by shared pointer, so it stays valid
  // in the registry after this object is gone. Calling this twice for one class, as the launch
  // test does, relies on the second registration leaving the first selector in place.
  void answer(const std::string& className, const std::string& selector,
              const Json& result = nullptr) {
    auto calls = calls_;
    platform::ClassRegistry::shared().registerClass(
        className, {{selector, [calls, className, selector, result](const std::vector<Json>& args) {
                       calls->push_back({className + " " + selector, args});
                       return result;
                     }}});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& call : *calls_) out.push_back(call.first);
    return out;
  }
  const std::vector<std::pair<std::string, std::vector<Json>>>& calls() const { return *calls_; }

 private:
  // Shared with the registered handlers, which may outlive this object.
  std::shared_ptr<std::vector<std::pair<std::string, std::vector<Json>>>> calls_ =
      std::make_shared<std::vector<std::pair<std::string, std::vector<Json>>>>();
};

// Gives each test a bundle configuration, an enabled log and a listener already attached to the
// shared manager. The helpers reach the singletons afresh on each call and keep no reference to
// them.
class OVLifecycleManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    // Written before the facade and the manager are used below, so that whatever they read from
    // the bundle finds the app id.
    test::writeBundleConfig(env.dataDirectory() / "bundle", {{"sdk_app_id", "app-9"}});
    OrvaneSDKPublic::sharedInstance().setLogEnabled(true);
    manager().addLifecycleEventListener(listener);
  }

  // Looks for a fragment anywhere in the log since it was last cleared. The flush has to come
  // first, because lines may still be waiting to be written, and an absence check would otherwise
  // pass too early.
  bool logged(const std::string& fragment) {
    KVLogUtils::flushForTesting();
    return env.log().contains(fragment);
  }
  std::vector<std::string> loggedLines() {
    KVLogUtils::flushForTesting();
    return env.log().lines();
  }

  static OVLifecycleManager& manager() { return OVLifecycleManager::sharedManager(); }
  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  static platform::Application& app() { return platform::Application::sharedApplication(); }
  static OVLifecycleState state() {
    return OVLifecycleStateManager::sharedManager().currentState();
  }

  // The state machine at Active, as after a launch and its first activation.
  void launchAndActivate() {
    facade().applicationDidFinishLaunching(app(), Json::object());
    facade().applicationDidBecomeActive(app());
    // Ends the turn in which the launch and the activation were delivered. Without this, a test
    // that sends either event again would have it dropped as a second delivery. The list is
    // cleared last, so the test's own events start at index 0.
    nextTurn();
    listener->heard.clear();
  }

  // Lets the main queue finish its turn, without moving virtual time.
  void nextTurn() {
    // The marker block queues behind what the main queue already holds, so once it has run the
    // earlier work is done too. The flag is on the heap because the block may run after this
    // function has returned, if the wait gives up.
    auto done = std::make_shared<bool>(false);
    platform::dispatch::mainQueue().async([done] { *done = true; });
    ASSERT_TRUE(env.runUntil([done] { return *done; }));
  }

  std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(OVLifecycleManagerTest, ChannelLookupOrder) {
  struct Case {
    std::map<std::string, std::string> info;
    std::optional<std::string> environment;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, "Google"},
      {{}, "", "Google"},
      {{}, "EnvStore", "EnvStore"},
      {{{"QWChannel", "QW"}}, "EnvStore", "QW"},
      {{{"CHANNEL_NAME", "Name"}, {"QWChannel", "QW"}}, std::nullopt, "Name"},
      {{{"OVChannel", "OV"}, {"CHANNEL_NAME", "Name"}}, std::nullopt, "OV"},
      {{{"OV.SDKChannel", "Store"}, {"OVChannel", "OV"}}, std::nullopt, "Store"},
      // An empty value is skipped in favour of the next key.
      {{{"OV.SDKChannel", ""}, {"OVChannel", "OV"}}, std::nullopt, "OV"},
      {{{"OV.SDKChannel", ""}}, "EnvStore", "EnvStore"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case installs its bundle in a directory of its own, channel0 to channel8, so no
    // information list carries over to the next. The counter has already moved on when the check
    // prints it: a failure in the first case is shown as 1.
    test::installMainBundle(env.dataDirectory() / ("channel" + std::to_string(n++)), c.info);
    platform::ProcessInfo::Environment environment;
    // An absent variable and an empty one are separate cases, and both fall through to "Google".
    if (c.environment) environment["OV_SDK_CHANNEL"] = *c.environment;
    platform::ProcessInfo::setEnvironment(environment);
    EXPECT_EQ(OVDetermineSDKChannel(), c.expected) << n;
  }
}

TEST_F(OVLifecycleManagerTest, LaunchRunsTheStartUpSequenceInOrder) {
  // Makes the Adjust class available by name. Without it the launch logs the "AdjustManager 不可用"
  // warning, which is what the next test expects.
  analytics::registerClasses(platform::ClassRegistry::shared());
  NamedCalls calls;
  calls.answer("OrvaneMAXSplashManager", "-setSplashAdDisable:");
  // Registered so that a call would be noticed: the launch must not show the ad itself, and the
  // check on the names below fails if it does.
  calls.answer("OrvaneMAXSplashManager", "-showSplash");
  const Json options = {{"UIApplicationLaunchOptionsURLKey", "game://start"}};

  EXPECT_TRUE(facade().applicationDidFinishLaunching(app(), options));

  EXPECT_EQ(state(), OVLifecycleStateLaunching);
  ASSERT_EQ(listener->events(), std::vector<OVLifecycleEvent>{OVLifecycleEventDidFinishLaunching});
  EXPECT_EQ(listener->heard[0].userInfo, options);
  EXPECT_EQ(manager().savedInstanceState(), options);
  // The flag is already true here, before virtual time has moved, while the success lines appear
  // only after the one-second advance below. It therefore does not tell that the initialisation
  // has completed.
  EXPECT_TRUE(manager().isSDKInitialized());
  // The switch of the app-open ad is turned on, once, with NO.
  ASSERT_EQ(calls.names(), std::vector<std::string>{"OrvaneMAXSplashManager -setSplashAdDisable:"});
  EXPECT_EQ(calls.calls()[0].second, std::vector<Json>{Json(false)});

  std::vector<std::string> lines = loggedLines();
  // Gives the index of the first line holding the fragment, or -1 when there is none.
  auto at = [&](const std::string& fragment) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(fragment) != std::string::npos) return static_cast<int64_t>(i);
    }
    return static_cast<int64_t>(-1);
  };
  const int64_t hook = at("[OrvaneSDKPublic] applicationDidFinishLaunching:withOptions:");
  const int64_t start = at("[OVLifecycleManager] applicationDidFinishLaunching");
  const int64_t adjust = at("Adjust SDK初始化完成");
  const int64_t init = at("[OrvaneSDKPublic] 开始初始化SDK");
  const int64_t messaging = at("[OVLifecycleManager] initFirebaseMessage");
  // Only the first index needs a check against zero. The chain below is strictly increasing, so a
  // missing line fails it: if the Adjust line were absent, its -1 could not be greater than the
  // index of the start line.
  EXPECT_GE(hook, 0);
  EXPECT_LT(hook, start);
  EXPECT_LT(start, adjust);
  EXPECT_LT(adjust, init);
  EXPECT_LT(init, messaging);
  EXPECT_FALSE(logged("AdjustManager 不可用，跳过初始化"));

  // One second later the initialisation completes through the launch's completion.
  EXPECT_FALSE(logged("✅ OrvaneSDK 快速启动成功"));
  env.advance(1s);
  EXPECT_TRUE(logged("✅ OrvaneSDK 快速启动成功"));
  EXPECT_TRUE(logged("[OVLifecycleManager] SDK 初始化成功"));
  // Facebook is not part of this build: logged, and the launch goes on.
  EXPECT_TRUE(logged("OVFacebookManager 不可用，跳过 Facebook 初始化"));
}

TEST_F(OVLifecycleManagerTest, WithoutAdjustTheLaunchWarnsAndGoesOn) {
  // Null launch options are kept as an empty object, so savedInstanceState() can be read as a
  // dictionary afterwards.
  EXPECT_TRUE(manager().applicationDidFinishLaunching(app(), nullptr));
  EXPECT_TRUE(logged("AdjustManager 不可用，跳过初始化"));
  EXPECT_EQ(state(), OVLifecycleStateLaunching);
  EXPECT_EQ(manager().savedInstanceState(), Json::object());
}

TEST_F(OVLifecycleManagerTest, FacebookIsStartedOnBothCompletionRoads) {
  for (bool success : {true, false}) {
    NamedCalls calls;
    // The same flag serves as the answer of the Facebook class and as the outcome of the SDK, so
    // each round covers one road from end to end. The second round registers the class again and
    // must replace the first round's handler, whose calls go to another list.
    calls.answer("OVFacebookManager", "+initializeWithApplication:launchOptions:", success);
    KVLogUtils::flushForTesting();
    // The second round expects the success line to be absent, so the line left by the first round
    // has to go.
    env.log().clear();
    // The error is passed in the successful round too; its text must then stay out of the log.
    manager().sdkInitialisationFinished(success, Error("OrvaneSDK", 7, "boom"), nullptr);
    ASSERT_EQ(calls.calls().size(), 1u);
    // No launch options: an empty dictionary.
    EXPECT_EQ(calls.calls()[0].second, std::vector<Json>{Json::object()});
    EXPECT_EQ(logged("Facebook SDK 初始化成功"), success);
    EXPECT_EQ(logged("Facebook SDK 初始化失败"), !success);
    EXPECT_EQ(logged("SDK 初始化失败: boom"), !success);
  }
}

TEST_F(OVLifecycleManagerTest, ALateLaunchWhileActiveKeepsTheStateAndStillDispatches) {
  // The helper has ended the turn of the first launch, so the launch below counts as a new
  // occurrence and reaches the listener.
  launchAndActivate();
  ASSERT_EQ(state(), OVLifecycleStateActive);
  EXPECT_TRUE(manager().applicationDidFinishLaunching(app(), Json::object()));
  EXPECT_EQ(state(), OVLifecycleStateActive);
  EXPECT_TRUE(logged("跳过启动状态切换"));
  EXPECT_EQ(listener->events(), std::vector<OVLifecycleEvent>{OVLifecycleEventDidFinishLaunching});
}

TEST_F(OVLifecycleManagerTest, EachLifeCycleMethodMovesTheMachineAndDispatchesOncePerOccurrence) {
  launchAndActivate();
  // Registered after the first activation, so the count at the end covers just the activation sent
  // by the loop.
  NamedCalls splash;
  splash.answer("OrvaneMAXSplashManager", "-showSplash");
  struct Case {
    void (OrvaneSDKPublic::*hook)(platform::Application&);
    const char* notification;
    OVLifecycleState state;
    OVLifecycleEvent event;
  };
  using App = platform::Application;
  // The order is a path through the states and cannot be shuffled freely: Active, Inactive,
  // Background, Foreground, Active. The memory warning expects the state reached before it, and
  // termination comes last.
  const std::vector<Case> cases = {
      {&OrvaneSDKPublic::applicationWillResignActive, App::kWillResignActiveNotification,
       OVLifecycleStateInactive, OVLifecycleEventWillResignActive},
      {&OrvaneSDKPublic::applicationDidEnterBackground, App::kDidEnterBackgroundNotification,
       OVLifecycleStateBackground, OVLifecycleEventDidEnterBackground},
      {&OrvaneSDKPublic::applicationWillEnterForeground, App::kWillEnterForegroundNotification,
       OVLifecycleStateForeground, OVLifecycleEventWillEnterForeground},
      {&OrvaneSDKPublic::applicationDidBecomeActive, App::kDidBecomeActiveNotification,
       OVLifecycleStateActive, OVLifecycleEventDidBecomeActive},
      {&OrvaneSDKPublic::applicationDidReceiveMemoryWarning,
       App::kDidReceiveMemoryWarningNotification, OVLifecycleStateActive,
       OVLifecycleEventDidReceiveMemoryWarning},
      {&OrvaneSDKPublic::applicationWillTerminate, App::kWillTerminateNotification,
       OVLifecycleStateTerminating, OVLifecycleEventWillTerminate},
  };
  for (const Case& c : cases) {
    listener->heard.clear();
    // The hook and the notification of one occurrence, in one turn.
    (facade().*c.hook)(app());
    // The manager observes this notification itself, so the event arrives a second time within the
    // turn. The listener must still hold one entry.
    platform::NotificationCenter::defaultCenter().post(c.notification);
    EXPECT_EQ(state(), c.state) << c.notification;
    EXPECT_EQ(listener->events(), std::vector<OVLifecycleEvent>{c.event}) << c.notification;
    nextTurn();
  }
  // The activation asked for the app-open ad once.
  EXPECT_EQ(splash.calls().size(), 1u);
}

TEST_F(OVLifecycleManagerTest, ARepeatInALaterTurnIsANewOccurrence) {
  launchAndActivate();
  NamedCalls splash;
  splash.answer("OrvaneMAXSplashManager", "-showSplash");
  // Two warnings in this turn count as one, and the third, after the turn ends, makes two. The
  // activations below follow the same pattern, so the ad is asked for twice. The state is Active
  // all along, which shows that the request follows the delivered event and does not need a change
  // of state.
  facade().applicationDidReceiveMemoryWarning(app());
  manager().applicationDidReceiveMemoryWarning(app());
  nextTurn();
  manager().applicationDidReceiveMemoryWarning(app());
  EXPECT_EQ(listener->events(),
            (std::vector<OVLifecycleEvent>{OVLifecycleEventDidReceiveMemoryWarning,
                                           OVLifecycleEventDidReceiveMemoryWarning}));
  manager().applicationDidBecomeActive(app());
  manager().applicationDidBecomeActive(app());
  nextTurn();
  manager().applicationDidBecomeActive(app());
  EXPECT_EQ(splash.calls().size(), 2u);
}

TEST_F(OVLifecycleManagerTest, TerminationForgetsTheLaunchOptionsAndTheViewController) {
  facade().applicationDidFinishLaunching(app(), Json{{"k", 1}});
  auto controller = std::make_shared<platform::ui::ViewController>();
  manager().onResume(controller);
  EXPECT_EQ(manager().currentViewController(), controller);
  // The test still owns the controller at this point, so the null result below comes from the
  // manager letting go of it and not from an expired weak pointer.
  manager().applicationWillTerminate(app());
  EXPECT_EQ(manager().savedInstanceState(), Json::object());
  EXPECT_EQ(manager().currentViewController(), nullptr);
}

TEST_F(OVLifecycleManagerTest, NotificationsCarryTheirUserInformation) {
  const Json payload = {{"aps", {{"alert", "hi"}}}, {"id", 3}};
  facade().applicationDidReceiveRemoteNotification(app(), payload);
  platform::LocalNotification local;
  // The alert text is expected in the log, while the listener receives just the user information.
  local.alertBody = "reminder";
  local.userInfo = {{"level", 4}};
  facade().applicationDidReceiveLocalNotification(app(), local);
  ASSERT_EQ(listener->heard.size(), 2u);
  EXPECT_EQ(listener->heard[0].event, OVLifecycleEventDidReceiveRemoteNotification);
  EXPECT_EQ(listener->heard[0].userInfo, payload);
  EXPECT_EQ(listener->heard[1].event, OVLifecycleEventDidReceiveLocalNotification);
  EXPECT_EQ(listener->heard[1].userInfo, local.userInfo);
  EXPECT_TRUE(logged("reminder"));
}

TEST_F(OVLifecycleManagerTest, OpenURLDispatchesTheFullURLAndLogsOnlySchemeAndHost) {
  NamedCalls facebook;
  // The class answers true, yet applicationOpenURL is expected to return false: this answer does
  // not become the method's result.
  facebook.answer("OVFacebookManager", "+handleOpenURL:url:options:", true);
  const std::string text = "fb123://authorize/?access_token=SECRET#state=FRAG";
  const Json options = {{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.example"}};
  // The forwarder's answer: no Facebook delegate takes the URL.
  EXPECT_FALSE(facade().applicationOpenURL(app(), *platform::URL::withString(text), options));
  ASSERT_EQ(listener->heard.size(), 1u);
  EXPECT_EQ(listener->heard[0].event, OVLifecycleEventOpenURL);
  EXPECT_EQ(listener->heard[0].userInfo, (Json{{"url", text}, {"options", options}}));
  ASSERT_EQ(facebook.calls().size(), 1u);
  // The URL text is the first recorded argument although the selector names three parts; the
  // application object is not in the list.
  EXPECT_EQ(facebook.calls()[0].second[0], text);
  EXPECT_TRUE(logged("applicationOpenURL: fb123://authorize"));
  // The query and the fragment must stay out of the log, in whichever line they might appear: for
  // this URL the logged part ends at "authorize". The listener and the Facebook class still
  // receive the full text.
  for (const std::string& line : loggedLines()) {
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(line.find("FRAG"), std::string::npos) << line;
  }
}

TEST_F(OVLifecycleManagerTest, OpenURLWithoutFacebookStillAnswers) {
  EXPECT_FALSE(
      facade().applicationOpenURL(app(), *platform::URL::withString("game://x?q=1"), nullptr));
  EXPECT_TRUE(logged("OVFacebookManager 不可用，跳过 URL 处理"));
  ASSERT_EQ(listener->heard.size(), 1u);
  // Null options leave the "options" key out of the user information altogether, where the test
  // above finds it present.
  EXPECT_EQ(listener->heard[0].userInfo, (Json{{"url", "game://x?q=1"}}));
}

TEST_F(OVLifecycleManagerTest, ContinuedActivityCarriesItsFieldsAndRestores) {
  platform::UserActivity full;
  full.activityType = platform::UserActivity::kBrowsingWebType;
  full.webpageURL = platform::URL::withString("https://example.com/level/3");
  full.userInfo = {{"k", "v"}};
  platform::UserActivity bare;
  // The bare activity also leaves its type and page unset. Each of the three keys is still
  // dispatched, with empty text or an empty object in place of the missing value.
  bare.userInfo = nullptr;
  int restored = 0;
  EXPECT_FALSE(facade().applicationContinueUserActivity(app(), full, [&] { ++restored; }));
  EXPECT_FALSE(facade().applicationContinueUserActivity(app(), bare, [&] { ++restored; }));
  // Both activities arrive within one turn and both are heard, so this event is not subject to the
  // dropping of repeats.
  ASSERT_EQ(listener->heard.size(), 2u);
  EXPECT_EQ(listener->heard[0].event, OVLifecycleEventContinueUserActivity);
  EXPECT_EQ(listener->heard[0].userInfo,
            (Json{{"activityType", platform::UserActivity::kBrowsingWebType},
                  {"webpageURL", "https://example.com/level/3"},
                  {"userInfo", {{"k", "v"}}}}));
  EXPECT_EQ(listener->heard[1].userInfo,
            (Json{{"activityType", ""}, {"webpageURL", ""}, {"userInfo", Json::object()}}));
  // The restoration handler runs once for each call, even though the method returned false.
  EXPECT_EQ(restored, 2);
}

TEST_F(OVLifecycleManagerTest, HostHooks) {
  launchAndActivate();
  auto controller = std::make_shared<platform::ui::ViewController>();
  // A null controller makes both hooks do nothing: no event, and the state stays Active.
  OVLifecycleManager::onPauseWithViewController(nullptr);
  OVLifecycleManager::onResumeWithViewController(nullptr);
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_EQ(state(), OVLifecycleStateActive);

  // With a controller, pausing has the effect of resigning active and resuming that of becoming
  // active, in both the state and the event.
  OVLifecycleManager::onPauseWithViewController(controller);
  EXPECT_EQ(state(), OVLifecycleStateInactive);
  OVLifecycleManager::onResumeWithViewController(controller);
  EXPECT_EQ(state(), OVLifecycleStateActive);
  EXPECT_EQ(manager().currentViewController(), controller);
  EXPECT_EQ(listener->events(), (std::vector<OVLifecycleEvent>{OVLifecycleEventWillResignActive,
                                                               OVLifecycleEventDidBecomeActive}));

  KVLogUtils::flushForTesting();
  env.log().clear();
  // 1003 matches neither kFacebookLoginRequestCode (1001) nor kPurchaseRequestCode (1002), so it
  // ends in the unknown-code line.
  OVLifecycleManager::onActivityResultWithRequestCode(1003, 0, nullptr);
  EXPECT_TRUE(logged("未知的请求码: 1003"));
  // Permissions and grants are paired by position and the shorter list sets the limit: three names
  // with two grants report "camera" and "photos", and "extra" is passed over.
  OVLifecycleManager::onRequestPermissionsResultWithRequestCode(1, {"camera", "photos", "extra"},
                                                                {true, false});
  EXPECT_TRUE(logged("权限 camera 已授权"));
  EXPECT_TRUE(logged("权限 photos 被拒绝"));
  EXPECT_FALSE(logged("extra"));
}

TEST_F(OVLifecycleManagerTest, ListenerRegistrationNeedsBoth) {
  auto controller = std::make_shared<platform::ui::ViewController>();
  auto delegate = std::make_shared<OVSDKCallbackDelegate>();
  // Half a registration must leave nothing behind: neither the flag nor the controller may change.
  OVLifecycleManager::registerSDKListenerWithViewController(nullptr, delegate);
  OVLifecycleManager::registerSDKListenerWithViewController(controller, nullptr);
  EXPECT_FALSE(manager().isSDKInitialized());
  EXPECT_EQ(manager().currentViewController(), nullptr);
  OVLifecycleManager::registerSDKListenerWithViewController(controller, delegate);
  // A full registration is enough to set the flag; no launch has run in this test.
  EXPECT_TRUE(manager().isSDKInitialized());
  EXPECT_EQ(manager().currentViewController(), controller);
}

TEST_F(OVLifecycleManagerTest, FacebookResultsReachTheForwarder) {
  auto recorder = std::make_shared<FacebookRecorder>();
  OVLifecycleDelegateRegistry::sharedRegistry().registerFacebookDelegate(recorder);
  manager().forwardFacebookLoginSuccess(Json{{"id", "fb-1"}});
  manager().forwardFacebookLoginError(Error("FacebookLoginError", 1003, "denied"));
  manager().forwardFacebookLoginCancel();
  manager().forwardFacebookShareComplete(true, std::nullopt);
  // The recorder is read only after the queued work has run, since the results need not arrive
  // within the forwarding calls.
  env.runUntilIdle();
  const Json login = recorder->results["loginSuccess"];
  EXPECT_EQ(login["success"], true);
  EXPECT_EQ(login["userInfo"], (Json{{"id", "fb-1"}}));
  EXPECT_EQ(recorder->errors.at("loginError").code, 1003);
  EXPECT_EQ(recorder->results["loginCancel"], true);
  // A successful share carries the number 1 rather than true, and a missing message becomes empty
  // text.
  EXPECT_EQ(recorder->results["shareSuccess"], (Json{{"success", 1}, {"message", ""}}));

  // A missing and an empty message both fall back to the default text, while "no network" is
  // passed on as it is. The domain and the code stay the same in all three rounds.
  for (const auto& [message, expected] :
       std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "分享失败"}, {"", "分享失败"}, {"no network", "no network"}}) {
    manager().forwardFacebookShareComplete(false, message);
    env.runUntilIdle();
    const Error& error = recorder->errors.at("shareFailure");
    EXPECT_EQ(error.domain, "FacebookShareError");
    EXPECT_EQ(error.code, 1001);
    EXPECT_EQ(error.localizedDescription(), expected);
  }
}

TEST_F(OVLifecycleManagerTest, IninSDKWithCompletionLogsThenCompletes) {
  int completions = 0;
  OrvaneSDKPublic::IninSDKWithCompletion([&](bool success, const std::optional<Error>& error) {
    EXPECT_TRUE(success);
    EXPECT_FALSE(error);
    ++completions;
  });
  // A null completion is accepted, even while the first call is still waiting for its second to
  // pass, and it does not disturb the first: the count below is exactly one.
  OrvaneSDKPublic::IninSDKWithCompletion(nullptr);
  env.advance(1s);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(logged("✅ OrvaneSDK 快速启动成功"));
  // Once initialised, IninSDK completes at once.
  KVLogUtils::flushForTesting();
  // Removes the success line of the first initialisation. The one found below can then come only
  // from the call that follows, and it is logged without any advance of virtual time.
  env.log().clear();
  OrvaneSDKPublic::IninSDK();
  EXPECT_TRUE(logged("✅ OrvaneSDK 快速启动成功"));
}

}  // namespace
}  // namespace orvane
