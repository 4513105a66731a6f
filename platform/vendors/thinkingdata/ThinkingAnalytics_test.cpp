#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Description.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::thinkingdata {
namespace {

class ThinkingAnalyticsTest : public test::OrvaneTest {
 protected:
  void SetUp() override { ThinkingDataSandbox::reset(); }
  void TearDown() override { ThinkingDataSandbox::reset(); }

  static void start(const std::string& appId = "app-1") {
    TDConfig config(appId, "https://td.example.com");
    config.defaultTimeZone = "GMT+0800";
    ThinkingAnalytics::startAnalytics(config);
  }
};

TEST_F(ThinkingAnalyticsTest, IsFoundByNameOnlyWhenRegistered) {
  auto& registry = ClassRegistry::shared();
  EXPECT_FALSE(registry.hasClass(kThinkingAnalyticsClassName));

  registerClasses(registry);
  EXPECT_TRUE(registry.hasClass("ThinkingAnalytics"));
  EXPECT_TRUE(registry.responds("ThinkingAnalytics", "+getDistinctId"));
  // By name it answers as the class does: nothing before the start, the service's id after.
  EXPECT_EQ(registry.call("ThinkingAnalytics", "+getDistinctId"), Json(""));
  start();
  ThinkingDataSandbox::setDistinctId("distinct-42");
  EXPECT_EQ(registry.call("ThinkingAnalytics", "+getDistinctId"), Json("distinct-42"));
  EXPECT_EQ(registry.call("ThinkingAnalytics", "+getDeviceId"),
            Json(ThinkingDataSandbox::kDefaultDeviceId));
}

TEST_F(ThinkingAnalyticsTest, RecordsAStartSequenceInOrderWithItsArguments) {
  ThinkingAnalytics::calibrateTime(1767225600000.0);
  start();
  const std::string deviceId = ThinkingAnalytics::getDeviceId();
  const std::string distinctId = ThinkingAnalytics::getDistinctId();
  ThinkingAnalytics::enableAutoTrack(63);
  ThinkingAnalytics::setLogLevel(TDLogLevel::None);
  ThinkingAnalytics::setCustomerLibInfo("iOS", "1.0");
  ThinkingAnalytics::calibrateTimeWithNtp("GMT+0800");

  EXPECT_EQ(deviceId, ThinkingDataSandbox::kDefaultDeviceId);
  EXPECT_EQ(distinctId, ThinkingDataSandbox::kDefaultDistinctId);
  const auto& recorder = ThinkingDataSandbox::recorder();
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"calibrateTime", "startAnalytics", "getDeviceId",
                                      "getDistinctId", "enableAutoTrack", "setLogLevel",
                                      "setCustomerLibInfo", "calibrateTimeWithNtp"}));
  const auto calls = recorder.calls();
  EXPECT_EQ(calls[0].arguments["timestamp"].get<double>(), 1767225600000.0);
  EXPECT_EQ(calls[1].arguments, Json({{"appId", "app-1"},
                                      {"serverUrl", "https://td.example.com"},
                                      {"mode", 0},
                                      {"defaultTimeZone", "GMT+0800"}}));
  EXPECT_EQ(calls[4].arguments, Json({{"eventTypeMask", 63}}));
  EXPECT_EQ(calls[5].arguments, Json({{"level", 0}}));
  EXPECT_EQ(calls[6].arguments, Json({{"libName", "iOS"}, {"libVersion", "1.0"}}));
  EXPECT_EQ(calls[7].arguments, Json({{"ntpServer", "GMT+0800"}}));
}

TEST_F(ThinkingAnalyticsTest, DoesNothingBeforeTheStartButRecordsTheCalls) {
  ThinkingAnalytics::track("early", {{"a", 1}});
  ThinkingAnalytics::setSuperProperties({{"level_id", 3}});
  ThinkingAnalytics::userSet({{"k", "v"}});
  ThinkingAnalytics::login("acc");

  EXPECT_EQ(ThinkingAnalytics::getDistinctId(), "");
  EXPECT_EQ(ThinkingAnalytics::getDeviceId(), "");
  EXPECT_FALSE(ThinkingDataSandbox::isStarted());
  EXPECT_TRUE(ThinkingDataSandbox::events().empty());
  EXPECT_EQ(ThinkingDataSandbox::superProperties(), Json::object());
  EXPECT_EQ(ThinkingDataSandbox::userProperties(), Json::object());
  EXPECT_FALSE(ThinkingDataSandbox::accountId().has_value());
  EXPECT_EQ(ThinkingDataSandbox::recorder().count("track"), 1u);
  EXPECT_EQ(ThinkingDataSandbox::recorder().last("track")->arguments,
            Json({{"eventName", "early"}, {"properties", {{"a", 1}}}}));
}

TEST_F(ThinkingAnalyticsTest, StartsOneInstancePerAppIdAndRefusesAnIncompleteConfiguration) {
  ThinkingAnalytics::startAnalytics(TDConfig("", "https://td.example.com"));
  ThinkingAnalytics::startAnalytics(TDConfig("app-1", ""));
  EXPECT_FALSE(ThinkingDataSandbox::isStarted());
  EXPECT_TRUE(env.log().contains("ThinkingData: start refused"));

  start("app-1");
  start("app-1");
  start("app-2");
  const auto instances = ThinkingDataSandbox::startedInstances();
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0].appId, "app-1");
  EXPECT_EQ(instances[1].appId, "app-2");
  EXPECT_EQ(ThinkingDataSandbox::recorder().count("startAnalytics"), 5u);
}

TEST_F(ThinkingAnalyticsTest, EventsCarryTheSuperPropertiesOfTheMomentUnderTheirOwn) {
  start();
  ThinkingAnalytics::setSuperProperties({{"level_id", 3}, {"w_ad_sdk", "MAX"}});
  ThinkingAnalytics::setSuperProperties({{"level_id", 4}, {"sdk_version_name", "2.1"}});
  ThinkingAnalytics::setSuperProperties(Json("not a dictionary"));
  EXPECT_EQ(ThinkingAnalytics::getSuperProperties(),
            Json({{"level_id", 4}, {"w_ad_sdk", "MAX"}, {"sdk_version_name", "2.1"}}));

  ThinkingAnalytics::track("w_level_win", {{"level", "100007"}, {"level_id", 9}});
  ThinkingAnalytics::unsetSuperProperty("w_ad_sdk");
  ThinkingAnalytics::track("after_unset", Json::array({1, 2}));
  ThinkingAnalytics::clearSuperProperties();
  ThinkingAnalytics::track("after_clear");

  const auto events = ThinkingDataSandbox::events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "w_level_win");
  EXPECT_TRUE(sameJson(
      events[0].properties,
      {{"level_id", 9}, {"w_ad_sdk", "MAX"}, {"sdk_version_name", "2.1"}, {"level", "100007"}}));
  EXPECT_TRUE(sameJson(events[1].properties, {{"level_id", 4}, {"sdk_version_name", "2.1"}}));
  EXPECT_EQ(events[2].properties, Json::object());
  EXPECT_EQ(ThinkingDataSandbox::eventsNamed("after_clear").size(), 1u);
}

TEST_F(ThinkingAnalyticsTest, UserOperationsShapeTheProfileAsTheServiceDoes) {
  start();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  ThinkingAnalytics::userSet({{"last_login_time", "t1"}, {"w_post_permission", 1}});
  ThinkingAnalytics::userSet({{"last_login_time", "t2"}});
  ThinkingAnalytics::userSetOnce({{"first_login_time", "f1"}, {"last_login_time", "ignored"}});
  ThinkingAnalytics::userSetOnce({{"first_login_time", "f2"}});
  ThinkingAnalytics::userAdd({{"consecutive_login_days", 5}, {"total_pay_amount", 0.99}});
  ThinkingAnalytics::userAdd({{"consecutive_login_days", -4}, {"total_pay_amount", 7}});
  ThinkingAnalytics::userAdd({{"big", kMax}, {"text", "3"}});
  ThinkingAnalytics::userAdd({{"big", 1}});
  ThinkingAnalytics::userUniqAppend({{"w_push_id", {"tok1"}}});
  ThinkingAnalytics::userUniqAppend({{"w_push_id", {"tok1", "tok2"}}, {"bad", "x"}});
  ThinkingAnalytics::userSet(Json::array({1}));

  const Json profile = ThinkingDataSandbox::userProperties();
  EXPECT_EQ(profile["last_login_time"], "t2");
  EXPECT_EQ(profile["w_post_permission"], 1);
  EXPECT_EQ(profile["first_login_time"], "f1");
  EXPECT_EQ(profile["consecutive_login_days"], 1);
  EXPECT_TRUE(profile["consecutive_login_days"].is_number_integer());
  EXPECT_DOUBLE_EQ(profile["total_pay_amount"].get<double>(), 7.99);
  // A sum beyond the 64-bit range becomes a double rather than wrapping.
  EXPECT_TRUE(profile["big"].is_number_float());
  EXPECT_GT(profile["big"].get<double>(), 9.2e18);
  EXPECT_FALSE(profile.contains("text"));
  EXPECT_FALSE(profile.contains("bad"));
  EXPECT_EQ(profile["w_push_id"], Json({"tok1", "tok2"}));
}

TEST_F(ThinkingAnalyticsTest, LoginAndLogoutSetTheAccount) {
  start();
  ThinkingAnalytics::login("uuid-1");
  EXPECT_EQ(ThinkingDataSandbox::accountId(), "uuid-1");
  ThinkingAnalytics::logout();
  EXPECT_FALSE(ThinkingDataSandbox::accountId().has_value());
  EXPECT_EQ(ThinkingDataSandbox::recorder().names(),
            (std::vector<std::string>{"startAnalytics", "login", "logout"}));
}

TEST_F(ThinkingAnalyticsTest, ARestartForgetsTheInstanceButNotWhatTheServiceKept) {
  start();
  ThinkingAnalytics::userSetOnce({{"w_network", "fb"}});
  ThinkingAnalytics::track("before_restart");

  env.restart();
  EXPECT_FALSE(ThinkingDataSandbox::isStarted());
  EXPECT_EQ(ThinkingAnalytics::getDistinctId(), "");
  start();
  EXPECT_EQ(ThinkingAnalytics::getDistinctId(), ThinkingDataSandbox::kDefaultDistinctId);
  EXPECT_EQ(ThinkingDataSandbox::userProperties(), Json({{"w_network", "fb"}}));
  EXPECT_EQ(ThinkingDataSandbox::events().size(), 1u);
}

}  // namespace
}  // namespace orvane::platform::vendors::thinkingdata
