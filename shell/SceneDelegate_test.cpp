/*
 * Runs launches in the application sandbox and checks which calls arrive at a recording facade, in
 * which order and with what data. Window tests compare the scene's view of the window with the
 * controller's, as both must name the same object. The last test swaps in a delegate that
 * announces no selectors, to show that the selector check alone can stop an event.
 */
#include "shell/SceneDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/OpenURLOptions.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

using platform::OpenURLOptions;
using platform::ui::ApplicationSandbox;

class SceneDelegateTest : public test::ShellTest {};

TEST_F(SceneDelegateTest, AColdStartForwardsTheActivationButNotTheFirstForegroundCall) {
  // The list is compared whole, so a forwarded applicationWillEnterForeground: would fail the
  // test. The three entries before the activation belong to the launch itself.
  launch();
  EXPECT_EQ(facade->calls, (std::vector<std::string>{"setLogEnabled:", "setAdDelegate:",
                                                     "applicationDidFinishLaunching:withOptions:",
                                                     "applicationDidBecomeActive:"}));
  EXPECT_TRUE(env.log().contains("[UIScene] 冷启动：跳过首次 sceneWillEnterForeground 转发"));
}

TEST_F(SceneDelegateTest, AReturnFromTheBackgroundForwardsBoth) {
  launch();
  // Drops the launch's own calls so that the list below holds just the round trip. Each sandbox
  // step adds two entries: resign and background, then foreground and active. The launch has
  // already activated the scene, so the foreground call is now forwarded.
  facade->calls.clear();
  ApplicationSandbox::enterBackground();
  ApplicationSandbox::becomeActive();
  EXPECT_EQ(facade->calls, (std::vector<std::string>{
                               "applicationWillResignActive:", "applicationDidEnterBackground:",
                               "applicationWillEnterForeground:", "applicationDidBecomeActive:"}));
}

TEST_F(SceneDelegateTest, TheSceneTakesTheApplicationDelegatesWindow) {
  launch();
  auto scenes = platform::ui::ApplicationWindows::connectedScenes();
  ASSERT_EQ(scenes.size(), 1u);
  auto window = controller()->window();
  EXPECT_EQ(window->windowScene(), scenes[0]);
  EXPECT_TRUE(window->isKeyWindow());
  // The scene delegate stores no window and asks the controller, which is why both sides give the
  // same pointer.
  EXPECT_EQ(scenes[0]->delegate()->window(), window);
  EXPECT_EQ(platform::ui::ApplicationWindows::keyWindow(), window);
  // The frame is logged with %.0f, so the numbers show without decimals.
  EXPECT_TRUE(env.log().contains("[UIScene] window frame: {{0, 0}, {390, 844}}"));
}

TEST_F(SceneDelegateTest, WithoutAWindowTheSceneMakesOneAndGivesItToTheDelegate) {
  launch();
  // With the controller's window gone, the next connection has to take the branch that creates one
  // and hands it back through setWindow().
  controller()->setWindow(nullptr);
  auto scene = ApplicationSandbox::connectScene();
  ASSERT_NE(scene, nullptr);
  auto window = controller()->window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowScene(), scene);
  EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(SceneDelegateTest, TheLaunchsUrlsAndActivitiesAreForwardedInOrder) {
  std::vector<std::string> order;
  // One callback records the selectors of all calls, so links and activities can be ordered
  // against the launch and the activation.
  facade->onCall = [&](const std::string& selector) { order.push_back(selector); };
  ApplicationSandbox::ColdStart start{AppController::kClassName};
  // These options travel with the scene's connection, so their calls fall after the launch and
  // before applicationDidBecomeActive:.
  start.connectionOptions.urlContexts = {{*platform::URL::withString("game://a"), {}},
                                         {*platform::URL::withString("game://b"), {}}};
  start.connectionOptions.userActivities = {test::activityOfType("com.example.handoff")};
  launch(start);
  EXPECT_EQ(order,
            (std::vector<std::string>{
                "setLogEnabled:", "setAdDelegate:", "applicationDidFinishLaunching:withOptions:",
                "applicationOpenURL:url:options:", "applicationOpenURL:url:options:",
                "applicationContinueUserActivity:userActivity:restorationHandler:",
                "applicationDidBecomeActive:"}));
  // Both links were opened in list order and the facade keeps the latest, so the second one
  // remains.
  EXPECT_EQ(facade->openedURL, "game://b");
  EXPECT_EQ(facade->activityType, "com.example.handoff");
}

TEST_F(SceneDelegateTest, UrlOptionsCarryOpenInPlaceAlwaysAndTheRestWhenPresent) {
  launch();
  const auto url = *platform::URL::withString("game://level/7");
  // No options are passed, so the dictionary holds the open-in-place key alone, as false; absent
  // members add no key.
  ApplicationSandbox::openURL(url);
  EXPECT_EQ(facade->openedURL, "game://level/7");
  EXPECT_EQ(facade->openedOptions,
            Json::parse(R"({"UIApplicationOpenURLOptionsOpenInPlaceKey": false})"));

  // With all four members set, each one appears under its own key, and the two JSON members keep
  // their structure.
  OpenURLOptions options;
  options.sourceApplication = "com.example.browser";
  options.annotation = Json::parse(R"({"a":1})");
  options.openInPlace = true;
  options.eventAttribution = Json::parse(R"({"sourceIdentifier":7})");
  ApplicationSandbox::openURL(url, options);
  EXPECT_TRUE(sameJson(facade->openedOptions, Json::parse(R"({
      "UIApplicationOpenURLOptionsSourceApplicationKey": "com.example.browser",
      "UIApplicationOpenURLOptionsOpenInPlaceKey": true,
      "UIApplicationOpenURLOptionsAnnotationKey": {"a": 1},
      "UIApplicationOpenURLOptionsEventAttributionKey": {"sourceIdentifier": 7}})")));
}

TEST_F(SceneDelegateTest, AContinuedActivityReachesTheFacade) {
  launch();
  ApplicationSandbox::continueUserActivity(
      test::activityOfType(platform::UserActivity::kBrowsingWebType));
  EXPECT_EQ(facade->activityType, platform::UserActivity::kBrowsingWebType);
}

// An application delegate that implements nothing: the scene forwards nothing to it.
class SilentDelegate : public platform::ApplicationDelegate {
 public:
  // Names SceneDelegate as the scene's delegate class, so that events run through the code under
  // test even though this application delegate is not an AppController.
  std::optional<platform::SceneConfiguration> configurationForConnectingSceneSession(
      platform::Application&, const platform::SceneSession& session,
      const platform::SceneConnectionOptions&) override {
    return platform::SceneConfiguration{"Default Configuration", session.role, "SceneDelegate"};
  }
  // The overrides count calls, but the class does not announce them through respondsToSelector().
  // A count above zero would mean that the selector check was passed over.
  void applicationDidBecomeActive(platform::Application&) override { ++calls; }
  void applicationWillEnterForeground(platform::Application&) override { ++calls; }
  bool openURL(platform::Application&, const platform::URL&, const Json&) override {
    ++calls;
    return true;
  }
  int calls = 0;
};

TEST_F(SceneDelegateTest, ADelegateThatDoesNotRespondHearsNothing) {
  auto silent = std::make_shared<SilentDelegate>();
  // The factory hands out the test's own object rather than a new one, so its counter can be read
  // afterwards.
  platform::ApplicationDelegateClass::registerClass(platform::ClassRegistry::shared(), "Silent",
                                                    [silent] { return silent; });
  ASSERT_TRUE(ApplicationSandbox::coldStart("Silent"));
  // The return follows an activation, so the foreground event gets past the cold-start check and
  // is stopped by the selector check alone.
  ApplicationSandbox::enterBackground();
  ApplicationSandbox::becomeActive();
  ApplicationSandbox::openURL(*platform::URL::withString("game://x"));
  EXPECT_EQ(silent->calls, 0);
}

}  // namespace
}  // namespace orvane::shell
