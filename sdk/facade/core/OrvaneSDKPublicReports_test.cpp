/*
 * Reports events through the facade and inspects them as they wait in the event manager's pending
 * list; a last test checks the types in the network information. The queue is run between
 * reporting and reading, so that the reports have reached the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "testing/support/EventsTestSupport.h"

namespace orvane {
namespace {

class OrvaneSDKPublicReportsTest : public test::EventPipelineTest {
 protected:
  // Returns copies of the matching events, in pending order, from one snapshot.
  std::vector<KVEventPayload> events(const std::string& name) {
    std::vector<KVEventPayload> found;
    for (auto& event : manager().snapshot().pending) {
      if (event.eventName == name) found.push_back(event);
    }
    return found;
  }
  OrvaneSDKPublic& facade() { return OrvaneSDKPublic::sharedInstance(); }
};

TEST_F(OrvaneSDKPublicReportsTest, AReportedEventCarriesItsNameAndTime) {
  facade().reportEventWithName("ad_reward_show", {{"ad_scene", "s"}, {"ad_revenue", 0.2}});
  facade().reportEventWithName("ad_inter_show", {{"event_name", "kept"}, {"event_time", 5}});
  facade().reportEventWithName("ad_banner_show", Json::array());
  // An empty name stops the report; the trace it leaves is the error line checked at the end.
  facade().reportEventWithName("", {{"a", 1}});
  env.runUntilIdle();

  const auto reward = events("ad_reward_show");
  ASSERT_EQ(reward.size(), 1u);
  EXPECT_EQ(reward[0].rawAttributes["ad_scene"], "s");
  EXPECT_EQ(reward[0].rawAttributes["event_name"], "ad_reward_show");
  // Exact equality works only if the clock has not moved since the report was stamped, so nothing
  // that advances it may be added in between.
  EXPECT_EQ(reward[0].rawAttributes["event_time"], platform::Clock::nowMillis());
  const auto inter = events("ad_inter_show");
  ASSERT_EQ(inter.size(), 1u);
  EXPECT_EQ(inter[0].rawAttributes["event_name"], "kept") << "a caller's value stays";
  EXPECT_EQ(inter[0].rawAttributes["event_time"], 5);
  const auto banner = events("ad_banner_show");
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].rawAttributes["event_name"], "ad_banner_show")
      << "a non-dictionary gives the two keys only";
  EXPECT_FALSE(banner[0].rawAttributes.contains("0"));
  EXPECT_TRUE(env.log().contains("[EventReport] ❌ 事件名为空，放弃上报"));
}

TEST_F(OrvaneSDKPublicReportsTest, NetworkInformationComesFromTheDeviceService) {
  const Json info = facade().getNetworkInfo();
  EXPECT_TRUE(info["network_available"].is_boolean());
  EXPECT_TRUE(info["network_status"].is_string());
}

}  // namespace
}  // namespace orvane
