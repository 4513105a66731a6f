/*
 * Puts recording services and a project.json in place, drives the wrapper through the life-cycle
 * calls and compares what the services heard with an exact list. The recordings go to one shared
 * list, so the order between services is checked along with the order of the calls. The wrapper
 * reads the file once, on first use, so registration and file must be ready before getInstance()
 * is first called.
 */
#include "shell/SDKWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Application.h"
#include "testing/support/DeepJson.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

class SDKWrapperTest : public test::ShellTest {
 protected:
  // With `everything` false the service answers only the become-active call. The callback captures
  // the fixture, so all services append to the same `calls`.
  void registerService(const std::string& name, bool everything = true) {
    test::RecordingService::registerNamed(
        name, [this](const std::string& entry) { calls.push_back(entry); }, everything);
  }

  void forwardAll() {
    auto& app = platform::Application::sharedApplication();
    auto& wrapper = SDKWrapper::getInstance();
    wrapper.didFinishLaunchingWithOptions(app, Json::parse(R"({"k":1})"));
    wrapper.applicationDidBecomeActive(app);
    wrapper.applicationWillResignActive(app);
    wrapper.applicationDidEnterBackground(app);
    wrapper.applicationWillEnterForeground(app);
    wrapper.applicationWillTerminate(app);
  }

  std::vector<std::string> calls;
};

TEST_F(SDKWrapperTest, ServicesOfProjectJsonHearEveryCallInFileOrder) {
  registerService("AnalyticsService");
  registerService("PushService");
  // The file names PushService first although it was registered second, so the expected order can
  // only come from the file. The dotted entry is found under its last component, PushService.
  writeBundleFile("project.json",
                  R"({"serviceClassPath": ["com.example.sdk.PushService", "AnalyticsService"]})");
  forwardAll();
  EXPECT_EQ(
      calls,
      (std::vector<std::string>{
          "PushService launch {\"k\":1}", "AnalyticsService launch {\"k\":1}", "PushService active",
          "AnalyticsService active", "PushService resign", "AnalyticsService resign",
          "PushService background", "AnalyticsService background", "PushService foreground",
          "AnalyticsService foreground", "PushService terminate", "AnalyticsService terminate"}));
  EXPECT_EQ(SDKWrapper::getInstance().sdkClasses().size(), 2u);
}

TEST_F(SDKWrapperTest, AServiceHearsOnlyWhatItRespondsTo) {
  registerService("ActiveOnly", false);
  writeBundleFile("project.json", R"({"serviceClassPath": ["ActiveOnly"]})");
  forwardAll();
  EXPECT_EQ(calls, (std::vector<std::string>{"ActiveOnly active"}));
}

TEST_F(SDKWrapperTest, UnknownAndOtherClassesAndBadEntriesAreSkippedAndTheNextStillLoads) {
  registerService("Good");
  // "Good" stands last so that its loading proves no earlier entry ended the loop. The last
  // component of "a.b." is empty, because the text ends in a dot.
  writeBundleFile("project.json", R"({"serviceClassPath": [
      "com.nowhere.Missing", 42, null, "AppController", "SceneDelegate", "", "a.b.", "Good"]})");
  forwardAll();
  ASSERT_EQ(SDKWrapper::getInstance().sdkClasses().size(), 1u);
  EXPECT_EQ(calls.front(), "Good launch {\"k\":1}");
  // The log is searched after queued work has run, so lines written on a later turn count too.
  env.runUntilIdle();
  for (const char* line :
       {"NSException: no service class named Missing",
        "NSException: a service class entry is not a string: 42",
        "NSException: a service class entry is not a string: <null>",
        // Registered classes of other kinds are no service classes.
        "NSException: no service class named AppController",
        "NSException: no service class named SceneDelegate", "service created: Good"}) {
    EXPECT_TRUE(env.log().contains(line)) << line;
  }
}

TEST_F(SDKWrapperTest, AFileNestedPastTheLimitGivesNoServices) {
  for (size_t levels : {size_t{511}, size_t{512}}) {
    // Each round restarts so that a new wrapper reads the new file; service and bundle path are
    // set again before its first use.
    env.restart();
    registerService("Good");
    writeBundleFile("project.json", R"({"serviceClassPath": ["Good"], "deep": )" +
                                        orvane::test::deepArrayText(levels) + "}");
    platform::Bundle::setMainBundlePath(bundle);
    // 512 levels with the object itself are read; one more is not.
    EXPECT_EQ(SDKWrapper::getInstance().sdkClasses().size(), levels == 511 ? 1u : 0u) << levels;
  }
}

TEST_F(SDKWrapperTest, NoServicesWithoutAUsableList) {
  registerService("Good");
  for (const std::string& text :
       {std::string("{}"), std::string(R"({"serviceClassPath": "Good"})"),
        std::string(R"(["Good"])"), std::string("not json at all"), std::string()}) {
    env.restart();
    registerService("Good");
    writeBundleFile("project.json", text);
    platform::Bundle::setMainBundlePath(bundle);
    forwardAll();
    EXPECT_TRUE(SDKWrapper::getInstance().sdkClasses().empty()) << text;
  }
  env.restart();
  // The loop has just written this file, so it is deleted to reach the case of no file at all.
  std::filesystem::remove(bundle / "project.json");
  platform::Bundle::setMainBundlePath(bundle);
  forwardAll();
  EXPECT_TRUE(SDKWrapper::getInstance().sdkClasses().empty());
  // `calls` is not cleared between rounds, so this covers each forwardAll() of the test.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace orvane::shell
