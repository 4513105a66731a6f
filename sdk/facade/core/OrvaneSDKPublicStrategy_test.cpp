/*
 * Exercises the strategy fetch through the facade against a local HTTP server, with time under the
 * tests' control. A typical test sets up an identity and a server answer, and fetch() then runs
 * the request until the mediation start-up shows in the log. Results are read from the fields the
 * server received, from the shared managers and user defaults, and from log lines, so logging has
 * to stay on and the expected wording has to match the code.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/system/Keychain.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/OVNativeStrategyParser.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/FacadeTestSupport.h"
#include "testing/support/NetTestSupport.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kPath = "/api/qsdk/adStrategy";
constexpr const char* kMediationLine = "[OrvaneSDKPublic] initializeAdPlatformWithSDKType: ";

class OrvaneSDKPublicStrategyTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    test::writeBundleConfig(env.dataDirectory() / "bundle", {{"sdk_app_id", "app-9"}});
    // As at launch: the facade first (its utilities' start-up resets the logger and the network
    // settings), then logging on and the API client.
    facade();
    KVLogUtils::enableLog(true);
    LXHTTPService::configureWithProductionURL(server.baseURL(), server.baseURL(), "K3y", "1.5",
                                              "2.0");
    LXHTTPService::switchToProduction();
  }
  void TearDown() override { server.stop(); }

  static OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }

  // `status` is the HTTP status, separate from the "code" in the body: code 500 with status 200 is
  // an answer that refuses, status 503 a failed request.
  void answer(const Json& body, int status = 200) {
    server.on("POST", kPath, test::Response::json(body, status));
  }

  // The types the mediation start-up was handed, in order.
  std::vector<std::string> mediationTypes() {
    // Pending work is finished first, so that a start-up still queued is counted.
    env.runUntilIdle();
    std::vector<std::string> types;
    for (const std::string& line : env.log().lines()) {
      const size_t at = line.find(kMediationLine);
      if (at != std::string::npos)
        types.push_back(line.substr(at + std::string(kMediationLine).size()));
    }
    return types;
  }

  // Runs the fetch and lets virtual time run until the mediation start-up is reached.
  std::vector<std::string> fetch() {
    facade().executeStrategyAPIs();
    // Up to 100 rounds, each waiting for the line and then moving the clock on 5 seconds, so at
    // most 500 seconds of advances let delays run out. The whole log is searched: a line from an
    // earlier fetch would end the loop at once, so a test that fetches twice clears the log in
    // between. If the line does not come, the returned list is empty.
    for (int i = 0; i < 100; ++i) {
      if (env.runUntil([&] { return env.log().contains(kMediationLine); }, milliseconds(50))) break;
      env.advance(seconds(5));
    }
    return mediationTypes();
  }

  std::map<std::string, std::string> sentFields() {
    std::map<std::string, std::string> fields;
    const auto requests = server.requestsTo(kPath);
    if (requests.empty()) return fields;
    // The newest request counts if there were several; with none the map is empty, and a lookup
    // such as ["uuid"] gives an empty string.
    for (const auto& [name, value] : test::decodeForm(requests.back().body)) fields[name] = value;
    return fields;
  }

  test::HttpTestServer server;
};

TEST_F(OrvaneSDKPublicStrategyTest, TheStoredUserUUIDIsSent) {
  defaults().setString("U-stored", "userUUID");
  // Both identities exist with different values, so the field sent shows which one was taken.
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("K-1"));
  answer(test::strategyAnswer(Json::array()));
  fetch();
  EXPECT_EQ(sentFields()["uuid"], "U-stored");
  EXPECT_EQ(sentFields()["app_id"], "app-9");
}

TEST_F(OrvaneSDKPublicStrategyTest, WithoutAStoredUserTheKeychainIdentityIsSent) {
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("K-1"));
  answer(test::strategyAnswer(Json::array()));
  fetch();
  EXPECT_EQ(sentFields()["uuid"], "K-1");
}

TEST_F(OrvaneSDKPublicStrategyTest, WithoutAnyIdentityOneIsMadeAndStoredAsTheUser) {
  // Moves the clock off its start value, so the stored login time shows that it was taken at the
  // call. The match with start + 90 also depends on the time being written before fetch() advances
  // the clock.
  env.advance(seconds(90));
  answer(test::strategyAnswer(Json::array()));
  fetch();
  const auto made = KVKeychainUUIDManager::getLoginUUIDFromKeychain();
  ASSERT_TRUE(made && !made->empty());
  EXPECT_EQ(sentFields()["uuid"], *made);
  EXPECT_EQ(defaults().stringForKey("userUUID"), *made);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("loginTimestamp"),
                   test::TestEnvironment::kStartWallMillis / 1000.0 + 90);
}

TEST_F(OrvaneSDKPublicStrategyTest, NoIdentityMeansNoRequest) {
  // A locked keychain can neither return nor create an identity. The method is called directly
  // because fetch() would go through all its rounds waiting for a mediation line that does not
  // come.
  platform::Keychain::Sandbox::lock();
  facade().executeStrategyAPIs();
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("❌ 策略接口调用失败：无法获取UUID"));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(mediationTypes().empty()) << "no mediation service in that run";
  EXPECT_FALSE(defaults().objectForKey("userUUID"));
  // The checks above are EXPECTs, which do not leave the test, so this unlock is reached even when
  // one fails.
  platform::Keychain::Sandbox::unlock();
}

TEST_F(OrvaneSDKPublicStrategyTest, ASuccessfulAnswerStoresTheSwitchesAndStartsTheMediation) {
  // Registers the method under the two names that callByName() looks up; without it the call is
  // logged as skipped, as the next test checks.
  test::CountedMethod versionTip("OVVersionTipAnnouncementManager", "notifyStartupConfigApplied");
  defaults().setString("U-1", "userUUID");
  answer(test::strategyAnswer({test::enabledSceneJson(
      "SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "MAX"}, {"sdk_config_new_user_day", 2}})}));
  EXPECT_EQ(fetch(), std::vector<std::string>{"MAX"});
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration(), "MAX");
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getNewUserDay(), 2);
  EXPECT_EQ(versionTip.calls(), 1);
  EXPECT_TRUE(env.log().contains("[OrvaneSDKPublic] 启动配置 - SDK类型: MAX"));
  EXPECT_TRUE(env.log().contains("[OrvaneSDKPublic] 启动配置 - 广告加载追踪: not set"));
}

TEST_F(OrvaneSDKPublicStrategyTest, AStartupRecordWithoutATypeHandsOnNone) {
  defaults().setString("U-1", "userUUID");
  answer(test::strategyAnswer(
      {test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_log", "yes"}})}));
  // "(null)" is how a missing type is logged. The config itself exists, so the fallback to a
  // stored or default type is not used.
  EXPECT_EQ(fetch(), std::vector<std::string>{"(null)"});
  env.runUntilIdle();
  EXPECT_TRUE(
      env.log().contains("[OrvaneSDKPublic] 未找到OVVersionTipAnnouncementManager "
                         "notifyStartupConfigApplied，跳过"));
}

TEST_F(OrvaneSDKPublicStrategyTest, AnAnswerWithoutAStartupSceneUsesTheManagersDefaults) {
  defaults().setString("U-1", "userUUID");
  answer(
      test::strategyAnswer({test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 3}})}));
  EXPECT_EQ(fetch(), std::vector<std::string>{"IS&MAX"});
  // The 7 comes from the strategy manager's config; applyDefaultSDKStartupConfig() would leave 0,
  // as the last test shows.
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getNewUserDay(), 7);
}

TEST_F(OrvaneSDKPublicStrategyTest, ARefusedAnswerKeepsTheLastSwitchesAndGoesOn) {
  defaults().setString("U-1", "userUUID");
  KVSDKStartupConfig stored;
  stored.sdk_config_sdk_type = Json("MAX");
  stored.sdk_config_new_user_day = 4;
  KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(stored);
  // The stored "MAX" and 4 both differ from the default values, so finding them after the fetch
  // shows that nothing was overwritten.
  answer({{"code", 500}, {"message", "busy"}});
  EXPECT_EQ(fetch(), std::vector<std::string>{"MAX"});
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getNewUserDay(), 4) << "no defaults applied";
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("服务器返回错误: busy (code: 500)"));
}

TEST_F(OrvaneSDKPublicStrategyTest, AFailedRequestGoesOnWithWhatTheManagerCouldBuild) {
  defaults().setString("U-1", "userUUID");
  // An earlier answer of this run said "IS".
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "IS"}})});
  // "IS" differs from the fallback "IS&MAX", so the result shows that the earlier strategies were
  // used.
  answer(Json::object(), 503);
  EXPECT_EQ(fetch(), std::vector<std::string>{"IS"});
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration(), "IS");
}

TEST_F(OrvaneSDKPublicStrategyTest, EachAnswerRefillsTheNativeSettings) {
  auto& parser = OVNativeStrategyParser::sharedParser();
  defaults().setString("U-1", "userUUID");
  answer(test::strategyAnswer(
      {test::enabledSceneJson("SCENE_NATIVE_SETTLEMENT",
                              {{"enabled", 1}, {"position", "top"}, {"wait_time", 4}}),
       test::enabledSceneJson("SCENE_NATIVE_SETTLEMENT2", {{"enabled", 1}})}));
  fetch();
  EXPECT_TRUE(parser.isNativeEnabledForScene("SCENE_NATIVE_SETTLEMENT"));
  EXPECT_EQ(parser.getNativePositionForScene("SCENE_NATIVE_SETTLEMENT"), "top");
  EXPECT_EQ(parser.getNativeWaitTimeForScene("SCENE_NATIVE_SETTLEMENT"), 4);
  // The manager's table has no name for the second settlement scene: its entry stays empty.
  EXPECT_FALSE(parser.getAllNativeStrategies().contains("SCENE_NATIVE_SETTLEMENT2"));
  EXPECT_FALSE(parser.isNativeEnabledForScene("SCENE_NATIVE_SETTLEMENT2"));
  EXPECT_TRUE(env.log().contains("[OrvaneSDKPublic] ✅ 原生广告策略已更新，场景数量: 1"));

  // The next answer replaces the whole store.
  env.log().clear();
  answer(
      test::strategyAnswer({test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 3}})}));
  fetch();
  // An empty object, without the old settlement entry: the refill replaces and does not merge.
  EXPECT_EQ(parser.getAllNativeStrategies(), Json::object());
  EXPECT_TRUE(env.log().contains("[OrvaneSDKPublic] ✅ 原生广告策略已更新，场景数量: 0"));
}

TEST_F(OrvaneSDKPublicStrategyTest, AFailedFetchLeavesTheNativeSettings) {
  auto& parser = OVNativeStrategyParser::sharedParser();
  // Filled through the parser directly, so there is a setting to lose. The failure path does not
  // call the refill, so the entry stays and the success line is not logged.
  ASSERT_TRUE(parser.parseNativeStrategy({{"SCENE_NATIVE_SETTLEMENT", {{"enabled", 1}}}}));
  defaults().setString("U-1", "userUUID");
  answer({{"code", 500}, {"message", "busy"}});
  fetch();
  EXPECT_TRUE(parser.isNativeEnabledForScene("SCENE_NATIVE_SETTLEMENT"));
  EXPECT_FALSE(env.log().contains("原生广告策略已更新"));
}

TEST_F(OrvaneSDKPublicStrategyTest, ThePublicApplyWaitsForTheInitialisation) {
  facade().applySDKStartupConfiguration();
  EXPECT_TRUE(mediationTypes().empty());
  EXPECT_TRUE(
      env.log().contains("[OrvaneSDKPublic] ⚠️ SDK尚未初始化，无法应用启动配置"));
  facade().setSDKInitialized(true);
  facade().applySDKStartupConfiguration();
  // No fetch has run here: the strategy manager supplies the config itself. Exactly one entry also
  // confirms that the first, refused call started nothing.
  EXPECT_EQ(mediationTypes(), std::vector<std::string>{"IS&MAX"}) << "the built-in strategy";

  KVSDKStartupConfig stored;
  // A non-zero value goes in first, so that the 0 read at the end shows the defaults were written.
  stored.sdk_config_new_user_day = 4;
  KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(stored);
  facade().applyDefaultSDKStartupConfiguration();
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getNewUserDay(), 0);
}

}  // namespace
}  // namespace orvane
