#include "sdk/analytics/services/OVThinkingManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/Singletons.h"
#include "platform/base/format.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::adjust::AdjustSandbox;
using platform::vendors::thinkingdata::ThinkingDataSandbox;

class OVThinkingManagerTest : public test::ServicesTest {
 protected:
  static OVThinkingManager& manager() { return OVThinkingManager::sharedManager(); }

  void startThinkingData() {
    integrateThinkingData();
    loadConfig(test::taDocument());
    manager().thinkingConfig();
    ASSERT_TRUE(manager().isThinkingSDKStarted());
  }

  // The names and properties of the events ThinkingData was asked to track.
  static std::vector<std::pair<std::string, Json>> tracked() {
    std::vector<std::pair<std::string, Json>> events;
    for (const auto& arguments : thinkingArguments("track")) {
      events.emplace_back(arguments["eventName"].get<std::string>(), arguments["properties"]);
    }
    return events;
  }

  static std::vector<std::string> trackedNames() {
    std::vector<std::string> names;
    for (const auto& [name, properties] : tracked()) names.push_back(name);
    return names;
  }

  static void setSwitches(bool adTrack, bool adLoadTrack) {
    KVSDKStartupConfig config;
    config.sdk_config_ad_track = adTrack;
    config.sdk_config_ad_load_track = adLoadTrack;
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  }

  // The attributes of a probe event queued in the in-house pipeline now.
  Json pipelineAttributes() {
    auto& pipeline = KVEventReportManager::sharedManager();
    pipeline.trackEventWithName("probe", Json::object());
    env.runUntilIdle();
    const auto pending = pipeline.snapshot().pending;
    if (pending.empty()) return Json::object();
    return pending.back().rawAttributes;
  }
};

TEST_F(OVThinkingManagerTest, StartsOnceFromTheConfigurationEntry) {
  EXPECT_EQ(&OVThinkingManager::sharedManager(), &OVThinkingManager::shareThinkingManager());
  startThinkingData();

  const auto instances = ThinkingDataSandbox::startedInstances();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].appId, "ta-app-1");
  EXPECT_EQ(instances[0].serverUrl, "https://ta.example.test");
  EXPECT_EQ(instances[0].mode, platform::vendors::thinkingdata::TDMode::Normal);
  EXPECT_EQ(instances[0].defaultTimeZone, "GMT+0800");

  const auto calibration = thinkingCalls().last("calibrateTime");
  ASSERT_TRUE(calibration);
  EXPECT_EQ(calibration->arguments["timestamp"].get<double>(),
            static_cast<double>(test::TestEnvironment::kStartWallMillis));
  EXPECT_EQ(thinkingArguments("enableAutoTrack").at(0)["eventTypeMask"], 63);
  EXPECT_EQ(thinkingArguments("setLogLevel").size(), 1u);
  EXPECT_EQ(thinkingArguments("setCustomerLibInfo").at(0),
            (Json{{"libName", "iOS"}, {"libVersion", "1.0"}}));
  EXPECT_TRUE(sameJson(AdjustSandbox::globalCallbackParameters(),
                       {{"ta_distinct_id", ThinkingDataSandbox::kDefaultDistinctId}}));
  EXPECT_EQ(ThinkingDataSandbox::superProperties(), (Json{{"sdk_version_name", "3.1.4"}}));

  const std::string text = logText();
  for (const char* line : {
           "[TA] 进入ThinkingData初始化，isDebug=NO, kThinkingSDKStarted=NO",
           "[TA] 读取TA配置：app_id=ta-app-1, server_url=https://ta.example.test",
           "[TA] 设置默认时区：GMT+0800",
           "[TA] 校准时间 (ms)：1767225600000",
           "[TA] ThinkingData SDK初始化完成，app_id=ta-app-1 数数设备 ID:td-sandbox-device-0001",
           "[TA] 开始配置第三方共享与日志等级、自动追踪",
           "[TA] 已将 distinctId 同步到 Adjust (ta_distinct_id)",
           "[TA] ThinkingData 日志等级：None（Release）",
           "[TA] 客户库信息设置完成：libName=iOS, libVersion=1.0",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }

  env.log().clear();
  manager().thinkingConfig();
  EXPECT_TRUE(logged("[TA] ThinkingData SDK已初始化，跳过重复初始化"));
  EXPECT_EQ(thinkingCalls().count("startAnalytics"), 1u);
  EXPECT_EQ(thinkingCalls().count("calibrateTime"), 1u);
}

TEST_F(OVThinkingManagerTest, RefusedConfigurationsLogTheReasonAndAreTriedAgain) {
  integrateThinkingData();
  struct Case {
    const char* name;
    Json taConfig;
    const char* line;
  };
  const Case cases[] = {
      {"no entry", nullptr,
       "[TA] TA配置缺失或不合法，初始化失败。app_id=(null), server_url=(null)"},
      {"empty app id",
       {{"app_id", ""}, {"server_url", "https://ta.example.test"}},
       "[TA] TA配置缺失或不合法，初始化失败。app_id=, server_url=https://ta.example.test"},
      {"no server",
       {{"app_id", "ta-app-1"}},
       "[TA] TA配置缺失或不合法，初始化失败。app_id=ta-app-1, server_url=(null)"},
      {"path only",
       {{"app_id", "ta-app-1"}, {"server_url", "/sync"}},
       "[TA] server_url不合法，必须包含scheme和host。server_url=/sync"},
      {"no scheme",
       {{"app_id", "ta-app-1"}, {"server_url", "ta.example.test/sync"}},
       "[TA] server_url不合法，必须包含scheme和host。server_url=ta.example.test/sync"},
      {"no host",
       {{"app_id", "ta-app-1"}, {"server_url", "file:///sync"}},
       "[TA] server_url不合法，必须包含scheme和host。server_url=file:///sync"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.log().clear();
    loadConfig(test::taDocument(c.taConfig));
    manager().thinkingConfig();
    EXPECT_TRUE(logged(c.line));
    EXPECT_FALSE(manager().isThinkingSDKStarted());
    EXPECT_EQ(thinkingCalls().count("startAnalytics"), 0u);
  }

  loadConfig(test::taDocument());
  manager().thinkingConfig();
  EXPECT_TRUE(manager().isThinkingSDKStarted());
  EXPECT_EQ(ThinkingDataSandbox::startedInstances().size(), 1u);
}

TEST_F(OVThinkingManagerTest, WithoutTheServiceTheStartStopsAndNoDistinctIdIsGiven) {
  loadConfig(test::taDocument());
  manager().thinkingConfig();
  EXPECT_TRUE(logged("[TA] ThinkingAnalytics 类不存在，ThinkingData SDK可能未正确集成"));
  EXPECT_FALSE(manager().isThinkingSDKStarted());
  EXPECT_EQ(thinkingCalls().count("startAnalytics"), 0u);
  EXPECT_EQ(manager().getDistinctId(), std::nullopt);
  EXPECT_EQ(AdjustSandbox::globalCallbackParameters(), Json::object());

  manager().updateAdjustWithThinkingDistinctId();
  EXPECT_TRUE(logged("[TA] ThinkingData SDK 未启动，无法同步 distinctId 到 Adjust"));
  EXPECT_EQ(AdjustSandbox::globalCallbackParameters(), Json::object());
}

TEST_F(OVThinkingManagerTest, AnEmptyDistinctIdIsNotGivenToAdjust) {
  ThinkingDataSandbox::setDistinctId("");
  startThinkingData();
  EXPECT_TRUE(logged("[TA] 获取 distinctId 失败，跳过同步 Adjust 参数"));
  EXPECT_EQ(AdjustSandbox::globalCallbackParameters(), Json::object());
  EXPECT_EQ(manager().getDistinctId(), std::nullopt);
}

TEST_F(OVThinkingManagerTest, LevelEventsCarryTheShiftedLevelAsText) {
  startThinkingData();
  using Track = void (OVThinkingManager::*)(int64_t);
  struct Case {
    Track track;
    int64_t level;
    const char* name;
    const char* level_text;
  };
  const Case cases[] = {
      {&OVThinkingManager::thinkingTrackLevelWin, 7, "w_level_win", "100007"},
      {&OVThinkingManager::thinkingTrackLevelFail, -1, "w_level_fail", "99999"},
      {&OVThinkingManager::thinkingTrackLevelEnter, 0, "w_level_enter", "100000"},
      {&OVThinkingManager::thinkingTrackLevelStart, 1, "w_level_start", "100001"},
      {&OVThinkingManager::thinkingTrackLevelRevive, 2, "w_level_revive", "100002"},
      {&OVThinkingManager::thinkingTrackLevelRetry, 3, "w_level_retry", "100003"},
      {&OVThinkingManager::thinkingTrackLevelProp, -200000, "w_level_prop", "-100000"},
      // Saturates instead of overflowing.
      {&OVThinkingManager::thinkingTrackLevelWin, std::numeric_limits<int64_t>::max(),
       "w_level_win", "9223372036854775807"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.log().clear();
    (manager().*c.track)(c.level);
    const auto events = tracked();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, c.name);
    EXPECT_EQ(events.back().second, (Json{{"level", c.level_text}}));
    EXPECT_TRUE(logged(
        orvane::format("[TA] 关卡事件：%@, level=%ld(偏移后=%@)", c.name, c.level, c.level_text)));
    const std::string warning =
        orvane::format("[TA] Level %ld is negative, this might be unintended", c.level);
    EXPECT_EQ(logged(warning), c.level < 0);
  }

  env.log().clear();
  manager().trackLevelEventWithEventName("", 3);
  EXPECT_TRUE(logged("[TA] Event name cannot be nil or empty"));
  EXPECT_EQ(tracked().size(), std::size(cases));
}

TEST_F(OVThinkingManagerTest, AdSwitchesAreReadOnEveryCall) {
  startThinkingData();
  const std::vector<std::string> names = {"SDK_ad_show_click",   "SDK_ad_show_success",
                                          "SDK_ad_fill_request", "SDK_ad_fill_success",
                                          "sdk_ad_show_click",   "SDK_AD_FILL_request"};
  struct Case {
    bool adTrack;
    bool adLoadTrack;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {true, true, names},
      {false,
       true,
       {"SDK_ad_fill_request", "SDK_ad_fill_success", "sdk_ad_show_click", "SDK_AD_FILL_request"}},
      {true,
       false,
       {"SDK_ad_show_click", "SDK_ad_show_success", "sdk_ad_show_click", "SDK_AD_FILL_request"}},
      {false, false, {"sdk_ad_show_click", "SDK_AD_FILL_request"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(orvane::format("adTrack=%@ adLoadTrack=%@", c.adTrack, c.adLoadTrack));
    ThinkingDataSandbox::recorder().clear();
    env.log().clear();
    setSwitches(c.adTrack, c.adLoadTrack);
    for (const auto& name : names) manager().thinkingTrackEventWithKey(name, Json{{"w_n", 1}});
    EXPECT_EQ(trackedNames(), c.sent);
    EXPECT_EQ(logged("[TA] 广告展示行为上报已禁用，跳过展示类事件: SDK_ad_show_click"), !c.adTrack);
    EXPECT_EQ(logged("[TA] 广告加载行为上报已禁用，跳过加载类事件: SDK_ad_fill_request"),
              !c.adLoadTrack);
  }
  EXPECT_TRUE(OVThinkingManager::isAdShowEventKey("SDK_ad_show_"));
  EXPECT_FALSE(OVThinkingManager::isAdShowEventKey("SDK_ad_show"));
  EXPECT_TRUE(OVThinkingManager::isAdLoadEventKey("SDK_ad_fill_x"));
  EXPECT_FALSE(OVThinkingManager::isAdLoadEventKey(""));
}

TEST_F(OVThinkingManagerTest, CommonPropertiesReachThinkingDataAndThePipeline) {
  startThinkingData();
  struct Case {
    const char* name;
    std::optional<Json> level;
    std::optional<std::string> sdkType;
    std::optional<bool> late;
    Json expected;
  };
  const Case cases[] = {
      {"level and type",
       Json(12),
       " max \n",
       false,
       {{"sdk_version_name", "3.1.4"},
        {"level_id", 12},
        {"w_level_id", 12},
        {"w_ad_sdk", "MAX"},
        {"attribution_late", false}}},
      {"late attribution",
       std::nullopt,
       std::nullopt,
       true,
       {{"sdk_version_name", "3.1.4"},
        {"level_id", 12},
        {"w_level_id", 12},
        {"w_ad_sdk", "MAX"},
        {"attribution_late", true}}},
      {"mixed case type",
       Json(13),
       "\tis&max ",
       std::nullopt,
       {{"sdk_version_name", "3.1.4"},
        {"level_id", 13},
        {"w_level_id", 13},
        {"w_ad_sdk", "IS&MAX"},
        {"attribution_late", true}}},
      {"blank type",
       std::nullopt,
       "  ",
       std::nullopt,
       {{"sdk_version_name", "3.1.4"},
        {"level_id", 13},
        {"w_level_id", 13},
        {"attribution_late", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager().thinkingUpdateCommonEventPropertiesWithLevelId(c.level, c.sdkType, c.late);
    EXPECT_TRUE(sameJson(manager().commonEventProperties(), c.expected))
        << manager().commonEventProperties().dump();
    EXPECT_TRUE(sameJson(thinkingArguments("setSuperProperties").back()["properties"], c.expected));
    const Json attributes = pipelineAttributes();
    for (const auto& [key, value] : c.expected.items()) {
      EXPECT_EQ(attributes.value(key, Json()), value) << key;
    }
    // A removed key is not unset in either receiver; it only stops being sent again.
    if (!c.expected.contains("w_ad_sdk")) {
      EXPECT_EQ(ThinkingDataSandbox::superProperties().value("w_ad_sdk", ""), "IS&MAX");
    }
  }

  // The two-argument form leaves the flag as it is.
  manager().thinkingUpdateCommonEventPropertiesWithLevelId(Json(14), "max");
  EXPECT_EQ(manager().commonEventProperties()["attribution_late"], true);
  EXPECT_EQ(manager().commonEventProperties()["w_ad_sdk"], "MAX");
}

TEST_F(OVThinkingManagerTest, AnEmptyUpdateCallsNeitherReceiver) {
  integrateThinkingData();
  loadConfig(test::taDocument(nullptr, ""));
  manager().thinkingUpdateCommonEventPropertiesWithLevelId(std::nullopt, std::nullopt);
  manager().thinkingUpdateCommonEventPropertiesWithLevelId(std::nullopt, " ");
  env.runUntilIdle();
  EXPECT_EQ(thinkingCalls().count("setSuperProperties"), 0u);
  EXPECT_EQ(KVEventReportManager::existing(), nullptr);
  EXPECT_EQ(manager().commonEventProperties(), Json::object());
}

TEST_F(OVThinkingManagerTest, TrackTakesADictionaryOrItsJsonText) {
  startThinkingData();
  struct Case {
    const char* name;
    std::string key;
    Json properties;
    std::optional<Json> sent;  // none: nothing reaches ThinkingData
    const char* line;
  };
  const Case cases[] = {
      {"dictionary", "e1", {{"a", 1}}, Json{{"a", 1}}, "[TA] 事件上报成功: e1"},
      {"text", "e2", "{\"b\": \"x\"}", Json{{"b", "x"}}, "[TA] 事件上报成功: e2"},
      {"bad text", "e3", "{b: x", std::nullopt,
       "[TA] JSON parsing failed: Error Domain=NSCocoaErrorDomain Code=3840"},
      {"empty text", "e4", "", std::nullopt, "[TA] JSON parsing failed: "},
      {"array text", "e5", "[1, 2]", std::nullopt,
       "[TA] Invalid jsonStr type, expected NSDictionary or NSString"},
      {"number", "e6", 5, std::nullopt,
       "[TA] Invalid jsonStr type, expected NSDictionary or NSString"},
      {"array", "e7", Json::array({1}), std::nullopt,
       "[TA] Invalid jsonStr type, expected NSDictionary or NSString"},
      {"none", "e8", nullptr, std::nullopt, "[TA] Event properties cannot be nil"},
      {"no key", "", {{"a", 1}}, std::nullopt, "[TA] Event key cannot be nil or empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThinkingDataSandbox::recorder().clear();
    env.log().clear();
    manager().thinkingTrackEventWithKey(c.key, c.properties);
    EXPECT_TRUE(logged(c.line)) << logText();
    const auto events = tracked();
    if (c.sent) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].first, c.key);
      EXPECT_EQ(events[0].second, *c.sent);
    } else {
      EXPECT_TRUE(events.empty());
    }
  }

  // The text overloads parse; they never send the text itself.
  ThinkingDataSandbox::recorder().clear();
  manager().thinkingTrackEventWithKey("t1", std::string(R"({"k": 1})"));
  manager().thinkingTrackEventWithKey("t2", R"({"k": 2})");
  const auto events = tracked();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second, (Json{{"k", 1}}));
  EXPECT_EQ(events[1].second, (Json{{"k", 2}}));
  EXPECT_EQ(ThinkingDataSandbox::eventsNamed("t2").size(), 1u);
}

TEST_F(OVThinkingManagerTest, SuperAndUserPropertiesTakeADictionaryOrItsJsonText) {
  startThinkingData();
  ThinkingDataSandbox::recorder().clear();
  struct Case {
    const char* name;
    std::function<void(const Json&)> call;
    Json input;
    const char* operation;  // the ThinkingData call expected, or "" for none
    std::vector<const char*> lines;
  };
  auto superProperties = [](const Json& v) { manager().thinkingSetSuperPropertiesJsonStr(v); };
  auto userProperties = [](const Json& v) { manager().thinkingTrackUserPropertiesJsonStr(v); };
  const Case cases[] = {
      {"super dictionary",
       superProperties,
       {{"s", 1}},
       "setSuperProperties",
       {"[TA] 公共属性--{\"s\":1}", "[TA] 公共属性设置成功"}},
      {"super text",
       superProperties,
       "{\"s\": 2}",
       "setSuperProperties",
       {"[TA] 公共属性--{\"s\":2}", "[TA] 公共属性设置成功"}},
      {"super bad text",
       superProperties,
       "nope",
       "",
       {"[TA] JSON解析失败: Error Domain=NSCocoaErrorDomain Code=3840", "[TA] 公共属性--(null)"}},
      {"super array text", superProperties, "[1]", "", {"[TA] 公共属性--(null)"}},
      {"super number", superProperties, 3, "", {"[TA] 公共属性--(null)"}},
      {"super none", superProperties, nullptr, "", {"[TA] Super properties cannot be nil"}},
      {"user dictionary", userProperties, {{"u", 1}}, "userSet", {"[TA] 用户属性设置: {\"u\":1}"}},
      {"user text",
       userProperties,
       "{\"u\": \"v\"}",
       "userSet",
       {"[TA] 用户属性设置: {\"u\":\"v\"}"}},
      {"user empty", userProperties, "{}", "", {"[TA] 用户属性为空或解析失败，忽略设置"}},
      {"user bad text",
       userProperties,
       "{",
       "",
       {"[TA] JSON解析失败: Error Domain=NSCocoaErrorDomain",
        "[TA] 用户属性为空或解析失败，忽略设置"}},
      {"user array text",
       userProperties,
       "[\"u\"]",
       "",
       {"[TA] Invalid user properties type, expected NSDictionary or NSString"}},
      {"user number",
       userProperties,
       true,
       "",
       {"[TA] Invalid user properties type, expected NSDictionary or NSString"}},
      {"user none", userProperties, nullptr, "", {"[TA] User properties cannot be nil"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThinkingDataSandbox::recorder().clear();
    env.log().clear();
    c.call(c.input);
    for (const char* line : c.lines) EXPECT_TRUE(logged(line)) << line << "\n" << logText();
    const std::vector<std::string> expectedCalls =
        *c.operation ? std::vector<std::string>{c.operation} : std::vector<std::string>{};
    EXPECT_EQ(thinkingCalls().names(), expectedCalls);
  }
  EXPECT_EQ(ThinkingDataSandbox::superProperties()["s"], 2);
  EXPECT_EQ(ThinkingDataSandbox::userProperties(), (Json{{"u", "v"}}));
}

TEST_F(OVThinkingManagerTest, SetOnceSendsOnePairOrRefuses) {
  startThinkingData();
  ThinkingDataSandbox::recorder().clear();
  manager().thinkingUser_setOnceWithKey("", Json(1));
  EXPECT_TRUE(logged("[TA] User property key cannot be nil or empty"));
  manager().thinkingUser_setOnceWithKey("k", std::nullopt);
  manager().thinkingUser_setOnceWithKey("k", Json(nullptr));
  EXPECT_TRUE(logged("[TA] User property value is nil, this will not set the property"));
  EXPECT_EQ(thinkingCalls().count("userSetOnce"), 0u);

  manager().thinkingUser_setOnceWithKey("k", Json("v"));
  manager().thinkingUser_setOnceWithKey("k", Json("w"));
  EXPECT_TRUE(logged("[TA] 用户属性(一次)设置: k=v"));
  EXPECT_EQ(thinkingArguments("userSetOnce").at(0)["properties"], (Json{{"k", "v"}}));
  EXPECT_EQ(ThinkingDataSandbox::userProperties(), (Json{{"k", "v"}}));
}

}  // namespace
}  // namespace orvane
