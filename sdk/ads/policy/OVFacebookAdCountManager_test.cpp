/*
 * Drives the counter through its public entry with a control text set in the start-up
 * configuration, then checks the stored counts, the mirrors and the log lines. The fixture's
 * helpers default to the manager "RV" and the network "Facebook", so a test names only what
 * differs. Count getters wait on the counter's queue and need no idle run, while log checks first
 * let the environment run until idle. The test clock starts on 2026-01-01, which the date and
 * reset tests rely on.
 */
#include "sdk/ads/policy/OVFacebookAdCountManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/system/UserDefaults.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

class OVFacebookAdCountManagerTest : public test::OrvaneTest {
 protected:
  // Log lines are written on the logger's queue.
  bool logged(const std::string& text) {
    env.runUntilIdle();
    return env.log().contains(text);
  }
  OVFacebookAdCountManager& counter() { return OVFacebookAdCountManager::sharedManager(); }
  // Starts from the default configuration and replaces only the Facebook control text, so the
  // other switches keep their defaults.
  void control(const std::string& text) {
    KVSDKStartupConfig config = KVSDKStartupConfig::defaultConfig();
    config.sdk_config_fb_ctl = text;
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  }
  void handle(const std::string& event, const std::string& manager = "RV",
              const std::string& network = "Facebook") {
    counter().handleFacebookAdControlWithAdNetwork(network, event, manager);
  }
  // Only the start of the warning, so a match does not depend on the counts that follow it.
  static constexpr const char* kWarning = "📊 [RV] ⚠️ Facebook广告达到控制条件";
};

TEST_F(OVFacebookAdCountManagerTest, WarnsOnceShowsAndClickRateReachTheThresholds) {
  // Two shows are needed before the rate is looked at. The second display gives 0 * 100 / 2 = 0,
  // below 10; the click then gives 1 * 100 / 2 = 50 and the warning.
  control("1;2;10");
  handle("display");
  handle("display");
  EXPECT_EQ(counter().getFacebookShowCountForManager("RV"), 2);
  EXPECT_TRUE(logged("📊 [RV] Facebook当前点击率: 0%"));
  EXPECT_FALSE(logged(kWarning)) << "no click";
  handle("click");
  EXPECT_EQ(counter().getFacebookClickCountForManager("RV"), 1);
  EXPECT_TRUE(logged(
      "📊 [RV] ⚠️ Facebook广告达到控制条件，展示次数: 2, 点击率: 50%"));
  EXPECT_EQ(counter().showCountCache(), Json({{"RV", 2}}));
  EXPECT_EQ(counter().clickCountCache(), Json({{"RV", 1}}));
}

TEST_F(OVFacebookAdCountManagerTest, TheClickRateIsAWholePercent) {
  // The threshold sits one above the rounded-down rate: 1 * 100 / 3 is 33, which stays below 34,
  // while rounding up would have warned.
  control("1;3;34");
  handle("display");
  handle("display");
  handle("display");
  handle("click");
  EXPECT_TRUE(logged("📊 [RV] Facebook当前点击率: 33%"));
  EXPECT_FALSE(logged(kWarning));
}

TEST_F(OVFacebookAdCountManagerTest, OnlyFacebookNetworksCount) {
  // Mixed case and a longer name containing the short form are accepted too.
  for (const char* name : {"Facebook", "mEtA", "FB_bidding"}) {
    EXPECT_TRUE(OVFacebookAdCountManager::isFacebookAdNetwork(std::string(name))) << name;
  }
  for (const char* name : {"", "AppLovin", "Unity"}) {
    EXPECT_FALSE(OVFacebookAdCountManager::isFacebookAdNetwork(std::string(name))) << name;
  }
  EXPECT_FALSE(OVFacebookAdCountManager::isFacebookAdNetwork(std::nullopt));
  control("1;2;10");
  handle("display", "RV", "AppLovin");
  EXPECT_EQ(counter().getFacebookShowCountForManager("RV"), 0);
  // The network and the control text both pass here, so only the event type keeps the count at 0.
  handle("impression");
  EXPECT_EQ(counter().getFacebookShowCountForManager("RV"), 0) << "other events count nothing";
}

TEST_F(OVFacebookAdCountManagerTest, AnEmptyMalformedOrOffControlCountsNothing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},  // a debug line only
      {"1;2", "Facebook控制配置格式错误: 1;2"},
      {"0;2;10", ""},
  };
  for (const auto& [text, log] : cases) {
    control(text);
    handle("display");
    EXPECT_EQ(counter().getFacebookShowCountForManager("RV"), 0) << text;
    if (!log.empty()) {
      EXPECT_TRUE(logged(log)) << text;
    }
  }
}

TEST_F(OVFacebookAdCountManagerTest, ANewDayResetsThatManagersCountersOnly) {
  // Thresholds of 100 keep the warning out of this test.
  control("1;100;100");
  handle("display", "RV");
  handle("display", "Inter");
  env.advance(24h);
  // The click triggers the check for "RV" first, which zeroes both of its counters, and is then
  // counted as the first event of the new day.
  handle("click", "RV");
  EXPECT_EQ(counter().getFacebookShowCountForManager("RV"), 0);
  EXPECT_EQ(counter().getFacebookClickCountForManager("RV"), 1);
  // The getter reads the store without a date check, so yesterday's count remains until "Inter"
  // has an event of its own.
  EXPECT_EQ(counter().getFacebookShowCountForManager("Inter"), 1) << "not checked yet";
  EXPECT_TRUE(logged("📊 [RV] 检测到新的一天，重置Facebook计数器"));
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("RV_FB_LastUpdateDate"),
            "2026-01-02");
}

TEST_F(OVFacebookAdCountManagerTest, KeysAndQueue) {
  EXPECT_EQ(OVFacebookAdCountManager::showCountKeyForManager("RV"), "RV_FB_ShowCount");
  EXPECT_EQ(OVFacebookAdCountManager::clickCountKeyForManager("RV"), "RV_FB_ClickCount");
  EXPECT_EQ(OVFacebookAdCountManager::lastUpdateDateKeyForManager("RV"), "RV_FB_LastUpdateDate");
  EXPECT_EQ(OVFacebookAdCountManager::getTodayDateString(), "2026-01-01");
  EXPECT_EQ(counter().facebookCountQueue().label(), "com.orvanesdk.facebook.count");
  EXPECT_TRUE(logged("📊 [Facebook Count Manager] 初始化完成"));
}

}  // namespace
}  // namespace orvane
