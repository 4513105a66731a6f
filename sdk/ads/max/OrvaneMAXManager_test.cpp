/*
 * Checks the MAX start and the event door against the sandbox SDK, reading back what the sandbox
 * recorded and what was logged. A start test loads an ad config or registers recorders for the
 * format managers, starts the SDK and runs the clock until it answers. The order matters: the unit
 * ids are read at the start, and recorders registered after the answer would miss their signal.
 * The manager itself holds no state, so loops over cases reset just the sandbox.
 */
#include "sdk/ads/max/OrvaneMAXManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "sdk/ads/AdsClasses.h"
#include "testing/TestEnvironment.h"
#include "testing/support/MaxTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::ClassRegistry;
using platform::vendors::max::ALConsentFlowUserGeography;
using platform::vendors::max::ALSdkConfiguration;
using platform::vendors::max::MaxSandbox;
using test::adUnit;

class OrvaneMAXManagerTest : public test::OrvaneTest {
 protected:
  void load(const Json& adConfig) { test::loadAdConfig(env.dataDirectory() / "bundle", adConfig); }

  // Tells a parameter that was never set, which gives nullopt, from one set to an empty text.
  std::optional<Json> disabledUnits() {
    const Json parameters = MaxSandbox::extraParameters();
    if (!parameters.contains("disable_b2b_ad_unit_ids")) return std::nullopt;
    return parameters["disable_b2b_ad_unit_ids"];
  }

  // Log lines reach the capture through the log's queue.
  bool logged(std::string_view text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }

  // The answer of the SDK and the wake-up that follows arrive through the environment's queue, so
  // the start is complete only after it has run.
  void startAndSettle() {
    OrvaneMAXManager::sharedMAXManager().initMAX();
    env.runUntilIdle();
  }
};

TEST_F(OrvaneMAXManagerTest, TheDisabledUnitListTakesThePrimaryMaxIdsInListOrder) {
  // The document lists the rewarded units first: the list order is fixed, not the file's.
  load({{"Max_AppKey", "max-key"},
        {"RewardIds", {adUnit("MAX", "B", "C"), adUnit("MAX", "A")}},
        {"NativeIds", {adUnit("MAX", "N")}},
        {"BannerIds", {adUnit("MAX", "A"), adUnit("IS", "is-banner")}},
        {"InterIds", {adUnit("max", "lower"), adUnit("MAX ", "spaced"), adUnit("MAX", "I")}},
        {"SplashIds", {adUnit("MAX", ""), adUnit("MAX", "S")}}});
  startAndSettle();
  // Banner gives A; interstitial drops "max" and "MAX " and gives I; splash drops the empty id and
  // gives S; rewarded gives B and A, without B's secondary C; native gives N. A stays in twice.
  EXPECT_EQ(disabledUnits(), Json("A,I,S,B,A,N"));
  EXPECT_TRUE(logged("🚀 [MAX Manager] 已设置 disable_b2b_ad_unit_ids: A,I,S,B,A,N"));
  EXPECT_EQ(MaxSandbox::recorder().last("initialize")->arguments,
            Json({{"sdkKey", "max-key"}, {"mediationProvider", "max"}}));
}

// Three ways to end up without ids: no lists at all, no entry whose type is exactly MAX, and a MAX
// entry with an empty id.
TEST_F(OrvaneMAXManagerTest, WithoutMaxUnitsNoParameterIsSetAndTheSdkStillStarts) {
  const std::vector<Json> configurations = {
      Json::object(),
      {{"BannerIds", {adUnit("IS", "is-banner")}}, {"InterIds", {adUnit("max", "lower")}}},
      {{"RewardIds", {adUnit("MAX", "")}}},
  };
  for (const Json& adConfig : configurations) {
    SCOPED_TRACE(adConfig.dump());
    // The counts below are per case, so the records of the previous one must go.
    MaxSandbox::reset();
    load(adConfig);
    startAndSettle();
    EXPECT_EQ(MaxSandbox::recorder().count("setExtraParameter"), 0u);
    EXPECT_FALSE(disabledUnits());
    ASSERT_EQ(MaxSandbox::recorder().count("initialize"), 1u);
    // These configs have no app key; the start goes ahead with an empty one.
    EXPECT_EQ(MaxSandbox::recorder().last("initialize")->arguments["sdkKey"], "");
  }
}

TEST_F(OrvaneMAXManagerTest, ASettingsFailureIsLoggedAndTheStartGoesOn) {
  load({{"Max_AppKey", "max-key"}, {"BannerIds", {adUnit("MAX", "A")}}});
  // Makes the SDK's settings raise an error with this text when the parameter is set.
  MaxSandbox::failSettings("settings are locked");
  startAndSettle();
  EXPECT_TRUE(logged("🚀 [MAX Manager] 设置 disable_b2b_ad_unit_ids 异常: settings are locked"));
  // The success line comes after the setter, so a raised error must skip it.
  EXPECT_FALSE(logged("已设置 disable_b2b_ad_unit_ids"));
  EXPECT_EQ(MaxSandbox::recorder().count("initialize"), 1u);
  EXPECT_TRUE(logged("🚀 [MAX Manager] MAX SDK 初始化完成"));
}

TEST_F(OrvaneMAXManagerTest, TheStartWakesTheFormatManagersInOrderThenCallsTheCompletion) {
  load({{"Max_AppKey", "max-key"}});
  auto calls = std::make_shared<std::vector<std::string>>();
  // Registered out of order; the start's order holds.
  test::installStartSignalRecorder("OrvaneMAXSplashManager", "-initSplashDelegate", calls);
  test::installStartSignalRecorder("OrvaneMAXRewardedVideoManager", "-setRewardedVideoDelegate",
                                   calls);
  test::installStartSignalRecorder("OrvaneMAXInterstitialManager", "-setInterstitialDelegate",
                                   calls);
  test::installStartSignalRecorder("OrvaneMAXBannerManager", "-setBannerDelegate", calls);
  MaxSandbox::setConsentFlowUserGeography(ALConsentFlowUserGeography::GDPR);
  // Puts 3 s between the request and the answer, so the test can look at the state in between.
  MaxSandbox::setInitializationDelay(3s);

  std::optional<ALSdkConfiguration> answer;
  size_t callsAtCompletion = 0;
  OrvaneMAXManager::sharedMAXManager().initMAXWithCompletion(
      [&](const ALSdkConfiguration& configuration) {
        answer = configuration;
        // Counted inside the completion: 4 proves that the managers had been woken by then, which
        // a look at the list afterwards could not show.
        callsAtCompletion = calls->size();
      });
  EXPECT_TRUE(logged("🚀 [MAX Manager] 开始初始化 MAX SDK"));
  // One millisecond before the answer nothing may have happened; the next millisecond brings the
  // signals and the completion together.
  env.advance(2999ms);
  EXPECT_TRUE(calls->empty());
  EXPECT_FALSE(answer);
  env.advance(1ms);
  EXPECT_EQ(*calls,
            (std::vector<std::string>{"OrvaneMAXBannerManager", "OrvaneMAXInterstitialManager",
                                      "OrvaneMAXRewardedVideoManager", "OrvaneMAXSplashManager"}));
  ASSERT_TRUE(answer);
  // The region set in the sandbox reaches the caller, so the SDK's configuration is passed through
  // and not replaced.
  EXPECT_EQ(answer->consentFlowUserGeography, ALConsentFlowUserGeography::GDPR);
  EXPECT_EQ(callsAtCompletion, 4u);
}

// Covers both reasons for a skip: the banner class is not registered, and the splash class lacks
// the expected method. Neither stops the rewarded manager from being woken or the completion from
// running.
TEST_F(OrvaneMAXManagerTest, MissingManagersAreLoggedAndSkipped) {
  auto calls = std::make_shared<std::vector<std::string>>();
  test::installStartSignalRecorder("OrvaneMAXRewardedVideoManager", "-setRewardedVideoDelegate",
                                   calls);
  // The class is there without the start operation.
  test::installStartSignalRecorder("OrvaneMAXSplashManager", "-somethingElse", calls);
  bool completed = false;
  OrvaneMAXManager::sharedMAXManager().initMAXWithCompletion(
      [&](const ALSdkConfiguration&) { completed = true; });
  env.runUntilIdle();
  EXPECT_EQ(*calls, std::vector<std::string>{"OrvaneMAXRewardedVideoManager"});
  EXPECT_TRUE(completed);
  EXPECT_TRUE(logged("未找到 OrvaneMAXBannerManager -setBannerDelegate"));
  EXPECT_TRUE(logged("未找到 OrvaneMAXSplashManager -initSplashDelegate"));
}

TEST_F(OrvaneMAXManagerTest, WithoutTheSdkAnswerNothingIsWokenAndASecondStartIsPassedOn) {
  auto calls = std::make_shared<std::vector<std::string>>();
  test::installStartSignalRecorder("OrvaneMAXBannerManager", "-setBannerDelegate", calls);
  // Without a delay value the sandbox never answers, which the hour below confirms.
  MaxSandbox::setInitializationDelay(std::nullopt);
  bool completed = false;
  OrvaneMAXManager::sharedMAXManager().initMAXWithCompletion(
      [&](const ALSdkConfiguration&) { completed = true; });
  env.advance(1h);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(calls->empty());
  EXPECT_FALSE(logged("MAX SDK 初始化完成"));

  MaxSandbox::setInitializationDelay(0s);
  OrvaneMAXManager::sharedMAXManager().initMAX();
  env.runUntilIdle();
  // The manager does not hold back a second start; the SDK receives both.
  EXPECT_EQ(MaxSandbox::recorder().count("initialize"), 2u);
  // One signal in total: the unanswered first start contributed none.
  EXPECT_EQ(calls->size(), 1u);
}

// An unusable name stops the event, while unusable parameters only cost the parameters: the event
// still goes out with null in their place.
TEST_F(OrvaneMAXManagerTest, EventsGoUnchangedAndBadNamesOrParametersAreHandled) {
  struct Case {
    Json name;
    Json parameters;
    std::optional<Json> sent;  // the recorded parameters; none: nothing sent
    std::string logged;
  };
  // The first four rows fail on the name: null, empty, a number and an array. The last three have
  // an array, a text and null as parameters, and are sent with null.
  const std::vector<Case> cases = {
      {Json(nullptr), {{"a", 1}}, std::nullopt, "📊 [MAX Event] 跳过上报，eventName无效: <nil>"},
      {"", {{"a", 1}}, std::nullopt, "📊 [MAX Event] 跳过上报，eventName无效: "},
      {42, Json::object(), std::nullopt, "📊 [MAX Event] 跳过上报，eventName无效: 42"},
      {{"ad_view"}, Json::object(), std::nullopt, "跳过上报，eventName无效: [\"ad_view\"]"},
      {"ad_view",
       {{"ad_type", "rewarded_video"}, {"ad_revenue", 0.5}},
       Json({{"ad_type", "rewarded_video"}, {"ad_revenue", 0.5}}),
       "📊 [MAX Event] 准备上报 AppLovin 事件: ad_view, params={\"ad_type\":\"rewarded_video\","
       "\"ad_revenue\":0.5}"},
      {"level_up", Json::array({1, 2}), Json(nullptr),
       "📊 [MAX Event] 准备上报 AppLovin 事件: level_up, params={}"},
      {"Level Up!", "text", Json(nullptr), "准备上报 AppLovin 事件: Level Up!, params={}"},
      {"purchase", Json(nullptr), Json(nullptr), "✅ [MAX Event] AppLovin 事件上报已调用: purchase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.dump());
    MaxSandbox::reset();
    OrvaneMAXManager::trackAppLovinEvent(c.name, c.parameters);
    const auto events = MaxSandbox::trackedEvents();
    // A Json null in sent still means an event went out; only nullopt stands for none.
    if (c.sent) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0]["name"], c.name);
      EXPECT_EQ(events[0]["parameters"], *c.sent);
    } else {
      EXPECT_TRUE(events.empty());
    }
    EXPECT_TRUE(logged(c.logged));
  }
}

// Other parts of the SDK know this manager just by class and method name, so renaming a registered
// entry would break them without a compile error.
TEST_F(OrvaneMAXManagerTest, OtherAreasReachTheManagerByName) {
  test::registerAdClasses();
  ClassRegistry& registry = ClassRegistry::shared();
  for (const char* selector : {"+sharedMAXManager", "-initMAX",
                               "-initMAXWithCompletion:", "+trackAppLovinEvent:parameters:"}) {
    EXPECT_TRUE(registry.responds("OrvaneMAXManager", selector)) << selector;
  }
  // The IronSource start-up's hand-over: the instance, then its start.
  EXPECT_EQ(registry.call("OrvaneMAXManager", "+sharedMAXManager"), Json(true));
  registry.call("OrvaneMAXManager", "-initMAX");
  env.runUntilIdle();
  EXPECT_EQ(MaxSandbox::recorder().count("initialize"), 1u);
  // Called without an argument, so the completion has to be optional here as well. The request is
  // recorded at once, before the environment runs.
  registry.call("OrvaneMAXManager", "-initMAXWithCompletion:");
  EXPECT_EQ(MaxSandbox::recorder().count("initialize"), 2u);

  // The purchase side's events.
  registry.call("OrvaneMAXManager",
                "+trackAppLovinEvent:parameters:", {"purchase", {{"revenue", 1.99}}});
  // Leaving the parameters out has the same effect as passing null.
  registry.call("OrvaneMAXManager", "+trackAppLovinEvent:parameters:", {"no_parameters"});
  const auto events = MaxSandbox::trackedEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], Json({{"name", "purchase"}, {"parameters", {{"revenue", 1.99}}}}));
  EXPECT_EQ(events[1], Json({{"name", "no_parameters"}, {"parameters", nullptr}}));
}

}  // namespace
}  // namespace orvane
