#include "sdk/analytics/push/OVPushEngagementManager.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::vendors::firebase::FirebaseSandbox;

constexpr double kDay = 86400;

class OVPushEngagementManagerTest : public test::OrvaneTest {
 protected:
  static OVPushEngagementManager& manager() { return OVPushEngagementManager::sharedManager(); }
  static platform::UserDefaults& store() {
    return platform::UserDefaults::suite(OVPushEngagementManager::kSuiteName);
  }
  static double now() { return platform::Clock::nowSeconds(); }
};

TEST_F(OVPushEngagementManagerTest, LevelsFollowTheDaysSinceTheLastTap) {
  EXPECT_EQ(manager().daysSinceLastPushOpen(), -1);
  EXPECT_EQ(manager().currentEngagementLevel(), 0);
  EXPECT_EQ(manager().engagementLevelString(), "dead");
  struct Case {
    double secondsAgo;
    int64_t days;
    const char* level;
  };
  const Case cases[] = {
      {0, 0, "high"},           {7 * kDay - 1, 6, "high"}, {7 * kDay, 7, "high"},
      {8 * kDay, 8, "medium"},  {30 * kDay, 30, "medium"}, {31 * kDay, 31, "low"},
      {400 * kDay, 400, "low"}, {-2 * kDay, -2, "dead"},
  };
  for (const auto& c : cases) {
    store().setDouble(now() - c.secondsAgo, OVPushEngagementManager::kLastClickKey);
    EXPECT_EQ(manager().daysSinceLastPushOpen(), c.days) << c.secondsAgo;
    EXPECT_EQ(manager().engagementLevelString(), c.level) << c.secondsAgo;
  }
  store().setDouble(-5, OVPushEngagementManager::kLastClickKey);
  EXPECT_EQ(manager().engagementLevelString(), "dead");
}

TEST_F(OVPushEngagementManagerTest, LevelTexts) {
  const std::pair<int64_t, const char*> cases[] = {{0, "dead"}, {1, "low"},  {2, "medium"},
                                                   {3, "high"}, {7, "high"}, {-1, "high"}};
  for (const auto& [level, text] : cases) {
    EXPECT_EQ(OVPushEngagementManager::levelStringForLevel(level), text) << level;
  }
}

TEST_F(OVPushEngagementManagerTest, TapWritesThePropertiesAndCounts) {
  manager().updateNotificationOptIn(false);
  env.runUntilIdle();
  EXPECT_EQ(FirebaseSandbox::userProperty("notification_opt_in"), "false");
  manager().recordPushClick();
  manager().recordPushClick();
  env.runUntilIdle();
  EXPECT_EQ(FirebaseSandbox::userProperty("notification_opt_in"), "true");
  EXPECT_EQ(FirebaseSandbox::userProperty("last_push_open_days"), "0");
  EXPECT_EQ(FirebaseSandbox::userProperty("push_engagement_level"), "high");
  EXPECT_EQ(FirebaseSandbox::userProperty("last_notification_clicked_at"), "2026-01-01T00:00:00Z");
  EXPECT_EQ(store().integerForKey(OVPushEngagementManager::kTotalClicksKey), 2);
  EXPECT_TRUE(env.log().contains(
      "[PushEngagement] 活跃度更新: level=high, days=0, clicked_at=2026-01-01T00:00:00Z"));
  EXPECT_TRUE(env.log().contains("[PushEngagement] notification_opt_in = false"));

  // Arriving at the target screen changes neither the level nor a property.
  env.advance(std::chrono::hours(24 * 10));
  const auto before = FirebaseSandbox::userProperties();
  manager().recordPushDeepLinkArrive();
  env.runUntilIdle();
  EXPECT_EQ(FirebaseSandbox::userProperties(), before);
  EXPECT_EQ(manager().engagementLevelString(), "medium");
  EXPECT_DOUBLE_EQ(store().doubleForKey(OVPushEngagementManager::kLastDeepLinkKey), now());
}

}  // namespace
}  // namespace orvane
