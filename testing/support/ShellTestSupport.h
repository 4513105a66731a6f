#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/system/Application.h"
#include "platform/system/Bundle.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ViewControllerClass.h"
#include "shell/AppController.h"
#include "shell/SDKFacade.h"
#include "shell/SDKService.h"
#include "shell/ShellClasses.h"
#include "testing/TestEnvironment.h"

namespace orvane::shell::test {

// A facade that records each call by its selector and answers as told. `onCall` runs at each
// call, before it is recorded, so a test can look at the world at that moment.
class RecordingFacade : public SDKFacade {
 public:
  std::vector<std::string> calls;
  std::function<void(const std::string& selector)> onCall;

  std::weak_ptr<OVAdDelegate> adDelegate;
  bool logEnabled = false;
  Json launchOptions;
  std::optional<std::string> openedURL;
  Json openedOptions;
  std::optional<std::string> activityType;
  std::optional<std::string> deviceToken;
  std::optional<Error> registrationError;
  Json remoteNotification;
  bool openURLAnswer = false;
  bool continueAnswer = true;

  void setLogEnabled(bool enabled) override {
    record("setLogEnabled:");
    logEnabled = enabled;
  }
  void setAdDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    record("setAdDelegate:");
    adDelegate = std::move(delegate);
  }
  bool applicationDidFinishLaunching(platform::Application&, const Json& options) override {
    record("applicationDidFinishLaunching:withOptions:");
    launchOptions = options;
    return true;
  }
  void applicationDidBecomeActive(platform::Application&) override {
    record("applicationDidBecomeActive:");
  }
  void applicationWillResignActive(platform::Application&) override {
    record("applicationWillResignActive:");
  }
  void applicationDidEnterBackground(platform::Application&) override {
    record("applicationDidEnterBackground:");
  }
  void applicationWillEnterForeground(platform::Application&) override {
    record("applicationWillEnterForeground:");
  }
  void applicationWillTerminate(platform::Application&) override {
    record("applicationWillTerminate:");
  }
  void applicationDidReceiveMemoryWarning(platform::Application&) override {
    record("applicationDidReceiveMemoryWarning:");
  }
  void applicationDidReceiveRemoteNotification(platform::Application&,
                                               const Json& userInfo) override {
    record("applicationDidReceiveRemoteNotification:userInfo:");
    remoteNotification = userInfo;
  }
  void applicationDidReceiveLocalNotification(platform::Application&,
                                              const platform::LocalNotification&) override {
    record("applicationDidReceiveLocalNotification:notification:");
  }
  bool applicationOpenURL(platform::Application&, const platform::URL& url,
                          const Json& options) override {
    record("applicationOpenURL:url:options:");
    openedURL = url.absoluteString();
    openedOptions = options;
    return openURLAnswer;
  }
  bool applicationContinueUserActivity(platform::Application&,
                                       const platform::UserActivity& activity,
                                       platform::ApplicationDelegate::RestorationHandler) override {
    record("applicationContinueUserActivity:userActivity:restorationHandler:");
    activityType = activity.activityType;
    return continueAnswer;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application&,
                                                        const std::string& token) override {
    record("application:didRegisterForRemoteNotificationsWithDeviceToken:");
    deviceToken = token;
  }
  void didFailToRegisterForRemoteNotificationsWithError(platform::Application&,
                                                        const Error& error) override {
    record("application:didFailToRegisterForRemoteNotificationsWithError:");
    registrationError = error;
  }

 private:
  void record(const std::string& selector) {
    if (onCall) onCall(selector);
    calls.push_back(selector);
  }
};

// A service class that records the calls it answers for, as "<name> <call>"; it answers for
// every call, or for applicationDidBecomeActive: alone.
class RecordingService : public SDKService {
 public:
  using Record = std::function<void(const std::string& entry)>;

  RecordingService(std::string name, Record record, bool everything = true)
      : name_(std::move(name)), record_(std::move(record)), everything_(everything) {}

  bool respondsToSelector(std::string_view selector) const override {
    return everything_ || selector == "applicationDidBecomeActive:";
  }
  void didFinishLaunchingWithOptions(platform::Application&, const Json& options) override {
    record_(name_ + " launch " + options.dump());
  }
  void applicationDidBecomeActive(platform::Application&) override { record_(name_ + " active"); }
  void applicationWillResignActive(platform::Application&) override { record_(name_ + " resign"); }
  void applicationDidEnterBackground(platform::Application&) override {
    record_(name_ + " background");
  }
  void applicationWillEnterForeground(platform::Application&) override {
    record_(name_ + " foreground");
  }
  void applicationWillTerminate(platform::Application&) override { record_(name_ + " terminate"); }

  // Registers the class `name` in the shared registry, its instances recording with `record`.
  static void registerNamed(const std::string& name, Record record, bool everything = true) {
    SDKServiceClass::registerClass(
        platform::ClassRegistry::shared(), name, [name, record, everything] {
          return std::make_shared<RecordingService>(name, record, everything);
        });
  }

 private:
  std::string name_;
  Record record_;
  bool everything_;
};

// A user activity of that type.
inline platform::UserActivity activityOfType(std::string type) {
  platform::UserActivity activity;
  activity.activityType = std::move(type);
  return activity;
}

// The game script the shell tests run: it keeps every message it receives, as
// [function, payload] pairs in `received`.
inline constexpr const char* kRecordingMainScript =
    "var received = [];\n"
    "function iOSSendMsg(msg) { received.push(['iOSSendMsg', msg]); }\n"
    "function iOSSendUserMsg(msg) { received.push(['iOSSendUserMsg', msg]); }\n";

// A shell test: the UI model's and the shell's classes registered (AppController made with the
// recording facade), a bundle folder of the test's own as the main bundle, the engine's log kept
// off standard output.
class ShellTest : public orvane::test::OrvaneTest {
 protected:
  void SetUp() override {
    platform::engine::EngineSandbox::setEchoesLog(false);
    registerShellClasses();
    bundle = env.dataDirectory() / "Game.app";
    writeBundleFile("main.js", kRecordingMainScript);
    writeBundleFile("jsb-adapter/jsb-builtin.js", "var window = globalThis;\n");
    writeBundleFile("project.json", "{}");
    platform::Bundle::setMainBundlePath(bundle);
  }

  // The UI model's classes and the shell's, with the recording facade; again after a restart.
  void registerShellClasses() {
    auto& registry = platform::ClassRegistry::shared();
    platform::ui::registerClasses(registry);
    registerClasses(registry, [this] { return facade; });
  }

  // The run without the progress HUD component: only the shell's classes stay registered.
  void withoutProgressHUD() {
    auto& registry = platform::ClassRegistry::shared();
    registry.clear();
    registerClasses(registry, [this] { return facade; });
  }

  void writeBundleFile(const std::string& name, const std::string& text) {
    auto path = bundle / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // A cold start with scenes; the engine's start hook runs on the turns after it.
  void launch(const platform::ui::ApplicationSandbox::ColdStart& start = {
                  AppController::kClassName}) {
    ASSERT_TRUE(platform::ui::ApplicationSandbox::coldStart(start));
    env.runUntilIdle();
  }

  std::shared_ptr<AppController> controller() const {
    return std::dynamic_pointer_cast<AppController>(
        platform::Application::sharedApplication().delegate());
  }

  // What the script received, as [function, payload] pairs.
  Json received() {
    auto result = platform::engine::ScriptEngine::getInstance().evaluate("received");
    return result.ok ? result.value : Json(nullptr);
  }

  // The payloads of the message channel.
  std::vector<std::string> messages() {
    std::vector<std::string> payloads;
    const Json all = received();
    if (!all.is_array()) return payloads;
    for (const auto& pair : all) {
      if (pair.at(0) == "iOSSendMsg") payloads.push_back(pair.at(1).get<std::string>());
    }
    return payloads;
  }

  std::shared_ptr<RecordingFacade> facade = std::make_shared<RecordingFacade>();
  std::filesystem::path bundle;
};

}  // namespace orvane::shell::test
