#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/base/UUID.h"
#include "platform/system/Device.h"
#include "platform/system/DeviceProfile.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "testing/support/EventsTestSupport.h"

namespace orvane {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
constexpr int64_t kStart = test::TestEnvironment::kStartWallMillis;

class KVEventProducersTest : public test::EventPipelineTest {
 protected:
  std::vector<KVEventPayload> events(const std::string& name) {
    std::vector<KVEventPayload> found;
    for (auto& event : manager().snapshot().pending) {
      if (event.eventName == name) found.push_back(event);
    }
    return found;
  }
  Json only(const std::string& name) {
    auto found = events(name);
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? Json::object() : found.back().toDictionary();
  }
};

TEST_F(KVEventProducersTest, EveryEventCarriesTheCommonProperties) {
  constexpr const char* kVendorId = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
  constexpr const char* kLoginUUID = "6FA459EA-EE8A-3CA4-894E-DB77E160355E";
  platform::DeviceProfile profile = platform::DeviceProfile::phone();
  profile.vendorIdentifier = platform::UUID::fromString(kVendorId);
  profile.modelIdentifier = "iPhone15,2";
  profile.systemVersion = "16.4";
  profile.screenWidth = 393;
  profile.screenHeight = 852;
  profile.screenScale = 3;
  platform::Device::Sandbox::setProfile(profile);
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain(kLoginUUID));
  for (bool withThinking : {false, true}) {
    SCOPED_TRACE(withThinking);
    restart();
    std::optional<test::FakeSlice<test::RecordingThinkingManager>> thinking;
    if (withThinking) thinking.emplace("ta-distinct-1");
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setString("user-1", "userUUID");
    defaults.setString("dev-uuid-1", "loginDeviceUuid");
    defaults.setString("open-1", "loginOpenId");
    defaults.setString("1700000000000", "loginRegisterTimestamp");
    manager().snapshot();
    settle();  // the country lookup at start-up
    EXPECT_EQ(manager().snapshot().cachedCountry, "中国");
    manager().trackEventWithName("custom", {{"w_level_id", 7}, {"app_name", "mine"}});
    settle();
    const Json event = only("custom");
    const std::string distinct = withThinking ? "ta-distinct-1" : "user-1";
    const Json expected = {{"app_name", "mine"},
                           {"app_id", "app-77"},
                           {"krt_id", "krt-demo"},
                           {"bundle_id", "com.orvane.demo"},
                           {"app_version", "2.4.1"},
                           {"sdk_version", "1.2.3"},
                           {"sdk_type", "双聚合"},
                           {"ad_sdk", "MAX"},
                           {"uuid", "user-1"},
                           {"distinct_id", distinct},
                           {"install_time", 1700000000000},
                           {"network", "Organic"},
                           {"campaign", ""},
                           {"adgroup", ""},
                           {"creative", ""},
                           {"gaid", kVendorId},  // no tracking permission: the vendor id
                           {"ios_uuid", kLoginUUID},
                           {"idfv", kVendorId},
                           {"device_id", kVendorId},
                           {"os", "iOS"},
                           {"os_version", "16.4"},
                           {"manufacturer", "Apple"},
                           {"device_model", "iPhone15,2"},
                           {"screen_width", 1179},  // pixels
                           {"screen_height", 2556},
                           {"language", "en"},
                           {"timezone", "UTC+8"},
                           {"country", "中国"},
                           {"deviceUuid", "dev-uuid-1"},
                           {"openId", "open-1"},
                           {"w_level_id", 7},
                           {"storageTime", kStart},
                           {"eventTime", kStart}};
    for (const auto& [key, value] : expected.items()) {
      ASSERT_TRUE(event.contains(key)) << key;
      EXPECT_TRUE(sameJson(event[key], value)) << key << " = " << event[key].dump();
    }

    makeReady();
    manager().flushPendingEvents();
    ASSERT_TRUE(waitForAdds(1));
    const Json body = addBodies().back();
    EXPECT_EQ(body["distinctId"], distinct);
    EXPECT_EQ(body["appName"], "Orvane Demo");
    EXPECT_EQ(body["installTime"], 1700000000000);
    EXPECT_EQ(body["timezone"], "Asia/Shanghai");
    EXPECT_EQ(body["language"], "en-US");
    EXPECT_EQ(body["manufacturer"], "Apple");
    EXPECT_FALSE(body.contains("campaign"));
    EXPECT_EQ(body["deviceId"], kVendorId);
    EXPECT_EQ(body["iosUuid"], kLoginUUID);
    EXPECT_EQ(body["idfv"], kVendorId);
    server.clearRequests();
  }
}

TEST_F(KVEventProducersTest, WithoutAVendorIdTheDeviceIdIsTheLoginUUID) {
  constexpr const char* kLoginUUID = "6FA459EA-EE8A-3CA4-894E-DB77E160355E";
  platform::Device::Sandbox::update(
      [](platform::DeviceProfile& profile) { profile.vendorIdentifierAvailable = false; });
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain(kLoginUUID));
  restart();
  manager().trackEventWithName("custom", Json::object());
  settle();
  const Json event = only("custom");
  EXPECT_FALSE(event.contains("idfv"));
  EXPECT_EQ(event.value("device_id", ""), kLoginUUID);
  EXPECT_EQ(event.value("ios_uuid", ""), kLoginUUID);

  makeReady();
  manager().flushPendingEvents();
  ASSERT_TRUE(waitForAdds(1));
  EXPECT_EQ(addBodies().back()["deviceId"], kLoginUUID);
}

TEST_F(KVEventProducersTest, CallerPropertiesWinAndFollowTheirChanges) {
  int level = 1;
  manager().setCommonProperties(KVEventReportManager::CommonProperties{
      {"w_level", Json(5)},
      {"w_live", KVEventReportManager::PropertyProvider([&level] { return Json(level); })},
      {"network", Json("Mine")}});
  manager().trackEventWithName("a", Json::object());
  settle();
  Json event = only("a");
  EXPECT_EQ(event["w_level"], 5);
  EXPECT_EQ(event["w_live"], 1);
  EXPECT_EQ(event["network"], "Mine");

  level = 2;
  manager().setCommonProperties(Json{{"w_level", nullptr}});
  event = only("a");
  EXPECT_FALSE(event.contains("w_level"));
  EXPECT_EQ(event["w_live"], 2);
  EXPECT_FALSE(cacheContent()->at(0).contains("w_level"));

  // Just before sending, fresh values replace the recorded ones.
  level = 3;
  makeReady();
  manager().flushPendingEvents();
  ASSERT_TRUE(waitForAdds(1));
  EXPECT_EQ(addBodies()[0]["events"][0]["w_live"], 3);
}

TEST_F(KVEventProducersTest, LaunchSessionHeartbeatAndEnd) {
  manager().handleAppDidFinishLaunching();
  manager().handleAppDidBecomeActive();
  settle();
  EXPECT_EQ(only("app_start")["eventTime"], kStart);
  advanceSeconds(60);
  Json session = only("app_session");
  EXPECT_EQ(session["duration"], 60);
  EXPECT_EQ(session["eventTime"], kStart + 60000);
  advanceSeconds(60);
  EXPECT_EQ(events("app_session").size(), 2u);
  EXPECT_EQ(events("app_session").back().duration, 60);
  advanceSeconds(30);
  manager().handleAppDidEnterBackground();
  settle();
  EXPECT_EQ(only("app_end")["duration"], 150);
  EXPECT_FALSE(manager().snapshot().heartbeatActive);
  advanceSeconds(120);
  EXPECT_EQ(events("app_session").size(), 2u);
  manager().handleAppWillTerminate();  // no session any more: no second end
  settle();
  EXPECT_EQ(events("app_end").size(), 1u);
}

TEST_F(KVEventProducersTest, OneLoginPerUserAndLocalDay) {
  platform::UserDefaults::standardUserDefaults().setString("user-1", "userUUID");
  manager().handleAppDidBecomeActive();
  manager().handleAppDidBecomeActive();
  settle();
  EXPECT_EQ(events("app_login").size(), 1u);
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                "com.orvanesdk.event.login.date.user-1"),
            "2026-01-01");
  // 08:00 in Shanghai at the start; 15 hours later is 23:00 the same day, 16 hours the next.
  env.advance(hours(15));
  manager().handleAppDidBecomeActive();
  settle();
  EXPECT_EQ(events("app_login").size(), 1u);
  env.advance(hours(1));
  manager().handleAppDidBecomeActive();
  settle();
  EXPECT_EQ(events("app_login").size(), 2u);
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                "com.orvanesdk.event.login.date.user-1"),
            "2026-01-02");
}

TEST_F(KVEventProducersTest, DeviceFactsAreReadAgainAtMostOnceASecondThePipelinesOwnAtOnce) {
  platform::DeviceProfile profile = platform::DeviceProfile::phone();
  profile.systemVersion = "16.4";
  platform::Device::Sandbox::setProfile(profile);
  restart();
  settle();
  auto trackOne = [&](const char* name) {
    manager().trackEventWithName(name, Json::object());
    settle();
    return only(name);
  };
  EXPECT_EQ(trackOne("first")["os_version"], "16.4");

  // The device changes: the properties built a moment ago still stand.
  profile.systemVersion = "17.0";
  platform::Device::Sandbox::setProfile(profile);
  EXPECT_EQ(trackOne("same_second")["os_version"], "16.4");
  // What the pipeline keeps itself is always current.
  manager().updateAdjustId("adj-2", {{"network", "Meta"}});
  const Json attributed = trackOne("attributed");
  EXPECT_EQ(attributed["adjust_id"], "adj-2");
  EXPECT_EQ(attributed["network"], "Meta");
  EXPECT_EQ(attributed["os_version"], "16.4");

  // Time has stood still since the first read: just under a second on, not yet; a second on,
  // the device is read again.
  env.advance(std::chrono::milliseconds(999));
  const Json under = trackOne("under_a_second");
  EXPECT_EQ(under["os_version"], "16.4");
  // Without a registration time the install time is the clock's, new for every event.
  EXPECT_EQ(under["install_time"], platform::Clock::nowMillis());
  env.advance(std::chrono::milliseconds(1));
  const Json later = trackOne("a_second_on");
  EXPECT_EQ(later["os_version"], "17.0");
  EXPECT_EQ(later["adjust_id"], "adj-2");
}

TEST_F(KVEventProducersTest, InstallIsRecordedOnceAndOnlyForAKnownUser) {
  manager().handleAppDidFinishLaunching();
  settle();
  EXPECT_TRUE(events("app_install").empty());
  manager().updateUserInfoWithUUID("user-9", Json(1700000000123), "ios-uuid-9");
  manager().updateUserInfoWithUUID("user-9", Json("1700000000123"), "");
  settle();
  const Json install = only("app_install");
  EXPECT_EQ(install["uuid"], "user-9");
  EXPECT_EQ(install["ios_uuid"], "ios-uuid-9");
  EXPECT_EQ(install["install_time"], 1700000000123);
  EXPECT_EQ(events("app_login").size(), 1u);
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey(
      "com.orvanesdk.event.install.tracked"));
  restart();
  manager().updateUserInfoWithUUID("user-9", Json(), "");
  settle();
  EXPECT_EQ(events("app_install").size(), 1u) << "only the one restored from the cache";
}

TEST_F(KVEventProducersTest, LevelsWithTheirClamps) {
  struct Case {
    bool win;
    int64_t progress;
    int startedSecondsAgo;  // < 0: never started
    int64_t levelTime;
    int64_t recordedProgress;
  };
  const Case cases[] = {
      {true, 100, 42, 42, 100}, {true, 100, -1, 0, 100}, {true, -5, -1, 0, 100},
      {true, 130, -1, 0, 100},  {false, -1, 3, 3, 0},    {false, 40, -1, 0, 40},
  };
  int64_t level = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(level);
    if (c.startedSecondsAgo >= 0) {
      manager().trackLevelStart(level);
      advanceSeconds(c.startedSecondsAgo);
    }
    if (c.win) {
      manager().trackLevelWin(level, c.progress);
    } else {
      manager().trackLevelLose(level, c.progress);
    }
    settle();
    const auto found = events(c.win ? "level_win" : "level_lose");
    ASSERT_FALSE(found.empty());
    const Json event = found.back().toDictionary();
    EXPECT_EQ(event["levelId"], level);
    EXPECT_EQ(event["levelTime"], c.levelTime);
    EXPECT_EQ(event["levelProgress"], c.recordedProgress);
    ++level;
  }
  EXPECT_EQ(events("level_start").size(), 2u);
  EXPECT_EQ(events("level_start")[0].toDictionary()["levelId"], 1);
}

TEST_F(KVEventProducersTest, RevenueAdAndCallerTimes) {
  manager().trackIAPRevenueWithOrderId("o-1", std::nullopt, "consumable", "coins_100", "", 0.99,
                                       7.0, "CNY", 0.99);
  manager().trackAdEventWithName("ad_show", "SCENE_BANNER_LEVEL_ENTER", "unit-1", "", 0.0, "auc");
  manager().trackEventWithName("timed", {{"event_time", 5}, {"storage_time", 9}});
  manager().trackEventWithName("untimed", {{"event_time", 0}});
  settle();
  const Json iap = only("iap_revenue");
  EXPECT_EQ(iap["order_id"], "o-1");
  EXPECT_EQ(iap["order_p_id"], "");
  EXPECT_EQ(iap["product_usd"], 0.99);
  EXPECT_EQ(iap["currency"], "CNY");
  EXPECT_FALSE(iap.contains("product_name"));
  const Json ad = only("ad_show");
  EXPECT_EQ(ad["adScene"], "SCENE_BANNER_LEVEL_ENTER");
  EXPECT_EQ(ad["adUnitId"], "unit-1");
  EXPECT_EQ(ad["auctionId"], "auc");
  EXPECT_FALSE(ad.contains("adNetwork"));
  EXPECT_FALSE(ad.contains("adRevenue"));
  EXPECT_EQ(only("timed")["eventTime"], 5);
  EXPECT_EQ(only("timed")["storageTime"], 9);
  EXPECT_EQ(only("untimed")["eventTime"], kStart);
}

TEST(KVEventTimezoneTest, OffsetsAsTheServerExpects) {
  struct Case {
    int32_t seconds;
    const char* text;
  };
  for (const Case c : {Case{5 * 3600 + 45 * 60, "UTC+5:45"}, Case{8 * 3600, "UTC+8"},
                       Case{-(3 * 3600 + 30 * 60), "UTC-3:30"}, Case{0, "UTC+0"},
                       Case{-30, "UTC+0"}, Case{-3600, "UTC-1"}}) {
    EXPECT_EQ(KVEventReportManager::timezoneText(c.seconds), c.text) << c.seconds;
  }
}

TEST_F(KVEventProducersTest, ServerTimeComesFromTheAnswerHeaders) {
  struct Case {
    Json headers;
    int64_t serverTime;
  };
  const Case cases[] = {
      {{{"X-Other", "1"}, {"Date", "Thu, 01 Jan 2026 00:00:10 GMT"}}, kStart + 10000},
      {{{"Server-Time", "1767225600123"}}, 1767225600123},
      {{{"server_time", "soon"}, {"x-servertime", 1767225600999}}, 1767225600999},
  };
  for (const auto& c : cases) {
    manager().updateServerTimeFromHeaders(c.headers);
    settle();
    EXPECT_EQ(manager().snapshot().lastServerTime, c.serverTime) << c.headers.dump();
  }
  manager().trackEventWithName("t", Json::object());
  settle();
  EXPECT_EQ(only("t")["serverTime"], 1767225600999);
  manager().updateServerTimeFromHeaders({{"Date", "yesterday"}});
  manager().updateServerTimeFromHeaders(Json::object());
  settle();
  EXPECT_TRUE(env.log().contains("[EventReport] 服务器时间解析失败"));
  EXPECT_TRUE(env.log().contains("[EventReport] 服务器时间更新:  headers 为空"));
}

}  // namespace
}  // namespace orvane
