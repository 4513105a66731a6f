#include "sdk/analytics/services/AnalyticsServicesClasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "testing/HttpTestServer.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using platform::ClassRegistry;
using platform::vendors::thinkingdata::ThinkingDataSandbox;

class AnalyticsServicesClassesTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    integrateThinkingData();
    loadConfig(test::taDocument());
    OVThinkingManager::sharedManager().thinkingConfig();
  }
  void TearDown() override { platform::NetworkThread::shutdown(); }
};

TEST_F(AnalyticsServicesClassesTest, NetworkFailuresReachThinkingDataOnceRegistered) {
  env.scheduler().setSettlePeriod(std::chrono::milliseconds(50));
  test::HttpTestServer server;
  ASSERT_TRUE(server.start());
  server.on("GET", "/busy", test::Response::text("busy", 503));
  KVNetworkConfig config = KVNetworkConfig::defaultConfig();
  config.baseURL = server.baseURL();
  config.enableRetry = false;
  KVNetworkUtils::initWithConfig(config);

  auto sendAndWait = [&] {
    int failures = 0;
    auto task = KVNetworkUtils::GET("/busy", nullptr, nullptr,
                                    [&](const KVNetworkResponse&) { ++failures; });
    ASSERT_TRUE(env.runUntil([&] { return failures > 0; }));
  };
  sendAndWait();
  EXPECT_TRUE(ThinkingDataSandbox::eventsNamed("SDK_HTTP_ERROR").empty());

  analytics::services::registerClasses(ClassRegistry::shared());
  sendAndWait();
  std::vector<ThinkingDataSandbox::Event> events;
  for (const auto& event : ThinkingDataSandbox::eventsNamed("SDK_HTTP_ERROR")) {
    // Other requests of the process (the country lookup) may fail here too.
    if (event.properties.value("w_interface_path", "") == "/busy") events.push_back(event);
  }
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].properties.value("w_interface_path", ""), "/busy");
  EXPECT_EQ(events[0].properties.value("w_http_code", ""), "503");
}

TEST_F(AnalyticsServicesClassesTest, ThePipelinesDistinctIdComesFromThinkingData) {
  platform::UserDefaults::standardUserDefaults().setString("user-1", "userUUID");
  ThinkingDataSandbox::setDistinctId("td-distinct-77");
  auto& pipeline = KVEventReportManager::sharedManager();
  auto probe = [&] {
    pipeline.trackEventWithName("probe", Json::object());
    env.runUntilIdle();
    const auto pending = pipeline.snapshot().pending;
    return pending.empty() ? Json() : pending.back().rawAttributes.value("distinct_id", Json());
  };
  EXPECT_EQ(probe(), "user-1");

  analytics::services::registerClasses(ClassRegistry::shared());
  EXPECT_TRUE(ClassRegistry::shared().responds("OVThinkingManager",
                                               "-thinkingTrackEventWithKey:properties:"));
  EXPECT_EQ(probe(), "td-distinct-77");
}

TEST_F(AnalyticsServicesClassesTest, TheAreaRegistersTheAdjustManagerForTheLaunchSequence) {
  EXPECT_FALSE(ClassRegistry::shared().hasClass("OVAdjustManager"));
  analytics::services::registerClasses(ClassRegistry::shared());
  for (const char* selector :
       {"+sharedManager", "-AdjustConfigInit", "-adjustCustomEventWithCustomId:"}) {
    EXPECT_TRUE(ClassRegistry::shared().responds("OVAdjustManager", selector)) << selector;
  }
}

TEST_F(AnalyticsServicesClassesTest, TheLoginStateReachesTheProfileByName) {
  analytics::services::registerClasses(ClassRegistry::shared());
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("uuid-old"));
  for (const char* selector : {"-handleLoginDeviceUUIDUpdate:", "+handleLoginDeviceUUIDUpdate:"}) {
    EXPECT_TRUE(ClassRegistry::shared().responds("OVUserProfileManager", selector));
  }
  ClassRegistry::shared().call("OVUserProfileManager",
                               "-handleLoginDeviceUUIDUpdate:", {Json(" uuid-new ")});
  // Wrong arguments are ignored.
  ClassRegistry::shared().call("OVUserProfileManager", "-handleLoginDeviceUUIDUpdate:", {Json(3)});
  ClassRegistry::shared().call("OVUserProfileManager", "-handleLoginDeviceUUIDUpdate:", {});
  env.runUntilIdle();
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), "uuid-new");
  EXPECT_EQ(ThinkingDataSandbox::accountId(), "uuid-new");
  EXPECT_EQ(thinkingCalls().count("logout"), 1u);
}

}  // namespace
}  // namespace orvane
