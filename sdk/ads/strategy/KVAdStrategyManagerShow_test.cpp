/*
 * Checks when an ad may show, by storing strategies, moving the test clock and restarting the
 * process, then asking the shared manager. Two kinds of state matter: the strategies live in the
 * manager and go with its process, while launch counts and show records live in user defaults and
 * outlast a restart. Most tests therefore launch with one condition, record a show, let time or
 * launches pass, and ask again. The order counts, because the first use of the manager in a
 * process counts the launch and a show decision can itself rewrite the daily counter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/KVAdStrategyShowRecords.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;
using test::enabledSceneJson;
using test::sceneJson;
using test::storeStrategies;
using test::strategyJson;

// The number is also the suffix of the scene's record keys, as in "OVAdStrategyDailyCount_9", so
// the two must change together.
constexpr KVAdScene kWin = 9;  // "SCENE_INTER_LEVEL_WIN"

// The test clock starts at 08:00 on 1 January in the device's zone (UTC+8): the next calendar
// day begins 16 hours later.
constexpr hours kToMidnight{16};

class KVAdStrategyManagerShowTest : public test::OrvaneTest {
 protected:
  static KVAdStrategyManager& manager() { return KVAdStrategyManager::sharedManager(); }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }

  // A fresh process (the manager counts its launch) whose win scene has these conditions.
  void launchWith(const Json& condition, std::chrono::nanoseconds after = hours(1)) {
    // The restart must come first: strategies stored before it would go with the old manager.
    // Storing them makes the new manager, and that is what counts the launch. The default gap of
    // an hour is well over the 5 seconds under which a restart is the same launch.
    env.restart(after);
    storeStrategies({enabledSceneJson("SCENE_INTER_LEVEL_WIN", condition)});
  }

  // The default of 0 online seconds fails a positive "online_time" condition, so tests of that
  // condition pass their own value.
  bool mayShow(double onlineTime = 0) {
    return manager().shouldShowAdForScene(kWin, 1, onlineTime);
  }
};

TEST_F(KVAdStrategyManagerShowTest, TheLaunchIsCountedOncePerProcessWhenTheManagerIsMade) {
  // This must be read before the first manager() call, because making the manager writes the
  // launch count.
  EXPECT_FALSE(defaults().objectForKey("OVAdStrategyLaunchCount"));
  EXPECT_EQ(manager().appLaunchCount(), 1);
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyLaunchCount"), 1);
  EXPECT_EQ(defaults().dateForKey("OVAdStrategyInstallTime"),
            test::TestEnvironment::kStartWallMillis);
  EXPECT_EQ(defaults().dateForKey("OVAdStrategyLastLaunchTime"),
            test::TestEnvironment::kStartWallMillis);
  // User defaults give the date in milliseconds, the manager in seconds, hence the division.
  EXPECT_DOUBLE_EQ(manager().appInstallTime(), test::TestEnvironment::kStartWallMillis / 1000.0);
  manager().initializeAdStrategy();
  manager().initializeUserBehaviorData();
  EXPECT_EQ(manager().appLaunchCount(), 1) << "once per process";

  // Each gap starts at the preceding restart. After 4999 ms the count stays 1; 5 seconds later,
  // 9.999 seconds after the counted launch, it becomes 2.
  struct Step {
    std::chrono::nanoseconds after;
    int64_t count;
  };
  // A restart less than 5 seconds after the last counted launch is the same launch.
  for (const Step& step :
       std::vector<Step>{{milliseconds(4999), 1}, {seconds(5), 2}, {hours(30), 3}}) {
    env.restart(step.after);
    EXPECT_EQ(manager().appLaunchCount(), step.count);
  }
  EXPECT_DOUBLE_EQ(manager().appInstallTime(), test::TestEnvironment::kStartWallMillis / 1000.0)
      << "the install time stays";
}

TEST_F(KVAdStrategyManagerShowTest, WhatTheStoreSaysBeforeAnyCondition) {
  // Nothing stored under the number.
  storeStrategies(Json::array());
  // An empty store says no here, although isAdEnabledForScene counts the same state as enabled.
  EXPECT_FALSE(mayShow());
  // Disabled.
  storeStrategies({sceneJson("SCENE_INTER_LEVEL_WIN", {strategyJson("off", 0, 1)})});
  EXPECT_FALSE(mayShow());
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("[AdStrategyManager] 场景 9 的广告被策略(ad_status)禁用"));
  // Stored, but no enabled strategy and none disabled: no conditions, so yes.
  storeStrategies({sceneJson("SCENE_INTER_LEVEL_WIN", {strategyJson("odd", 2, 1)})});
  EXPECT_TRUE(mayShow());
  // An enabled strategy without conditions.
  storeStrategies({sceneJson("SCENE_INTER_LEVEL_WIN", {strategyJson("on", 1, 1)})});
  EXPECT_TRUE(mayShow());
}

TEST_F(KVAdStrategyManagerShowTest, LaunchTimesCountsLaunchesAcrossRestarts) {
  // No time passes and no manager exists yet, so this is launch 1 and not a second one.
  launchWith({{"launch_times", "3"}}, hours(0));
  EXPECT_EQ(manager().appLaunchCount(), 1);
  EXPECT_FALSE(mayShow());
  launchWith({{"launch_times", "3"}});
  EXPECT_FALSE(mayShow()) << "2 launches";
  launchWith({{"launch_times", "3"}});
  EXPECT_TRUE(mayShow()) << "3 launches";
}

TEST_F(KVAdStrategyManagerShowTest, DailyLimitCountsTodaysShows) {
  launchWith({{"ad_daily_limit", 2}}, hours(0));
  EXPECT_TRUE(mayShow());
  manager().updateAdShowRecord(kWin);
  EXPECT_TRUE(mayShow());
  // The level does not split the counter: this show at level 4 and the one before it at level 0
  // make 2, which reaches the limit.
  manager().updateAdShowRecord(kWin, 4);
  EXPECT_FALSE(mayShow());
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyDailyCount_9"), 2);

  // Still today one second before midnight, in another launch.
  launchWith({{"ad_daily_limit", 2}}, kToMidnight - seconds(1));
  // 08:00 plus 15:59:59 is 23:59:59, so both shows still count although the process is new.
  EXPECT_FALSE(mayShow());
  // The next day the test itself restarts the counter, even without a show.
  env.advance(seconds(1));
  EXPECT_TRUE(mayShow());
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyDailyCount_9"), 0);
  EXPECT_EQ(defaults().dateForKey("OVAdStrategyDailyDate_9"), platform::Clock::nowMillis());
}

TEST_F(KVAdStrategyManagerShowTest, DayIntervalCountsFractionalDaysSinceTheLastShow) {
  launchWith({{"ad_day_interval", 1}}, hours(0));
  EXPECT_TRUE(mayShow()) << "no show yet";
  manager().updateAdShowRecord(kWin);
  // 23 hours is about 0.96 of a day. Midnight passed after 16 hours, yet the answer stays no:
  // elapsed time counts here, not calendar days. At exactly 1.0 the show is allowed.
  launchWith({{"ad_day_interval", 1}}, hours(23));
  EXPECT_FALSE(mayShow());
  env.advance(hours(1) - milliseconds(1));
  EXPECT_FALSE(mayShow());
  env.advance(milliseconds(1));
  EXPECT_TRUE(mayShow()) << "24 hours";
}

TEST_F(KVAdStrategyManagerShowTest, TimesIntervalCountsLaunchesSinceTheLastShow) {
  // Launch 5 shows.
  defaults().setInteger(4, "OVAdStrategyLaunchCount");
  // The 4 stored beforehand plus this launch make 5. The value has to be in place before the
  // manager is made, since the launch is counted at that moment.
  launchWith({{"ad_times_interval", 2}}, hours(0));
  ASSERT_EQ(manager().appLaunchCount(), 5);
  EXPECT_TRUE(mayShow()) << "no show recorded";
  manager().updateAdShowRecord(kWin);
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyLastShowLaunch_9"), 5);
  // 6 - 5 is 1 and 7 - 5 is 2. A difference equal to the interval is still refused, unlike the day
  // interval, where reaching the value is enough.
  for (int64_t launch : {6, 7}) {
    launchWith({{"ad_times_interval", 2}});
    EXPECT_FALSE(mayShow()) << "launch " << launch;
  }
  launchWith({{"ad_times_interval", 2}});
  EXPECT_TRUE(mayShow()) << "launch 8: 8 - 5 is more than 2";
}

TEST_F(KVAdStrategyManagerShowTest, WaitTimeCountsSecondsSinceTheLaunch) {
  launchWith({{"ad_wait_time", "30"}}, hours(0));
  env.advance(seconds(29));
  EXPECT_FALSE(mayShow());
  env.advance(seconds(1));
  EXPECT_TRUE(mayShow());
  // An hour has passed since the earlier launch, but the wait is measured from the new one, so 0
  // of 30 seconds are over.
  launchWith({{"ad_wait_time", "30"}});
  EXPECT_FALSE(mayShow()) << "a new launch waits again";
}

TEST_F(KVAdStrategyManagerShowTest, OnlineTimeIsTheCallersSeconds) {
  // Text and number requirements work alike, and the comparison keeps fractions: 59.9 is short of
  // 60. Zero, a negative value and a text that is no number ask for nothing, so 0 seconds online
  // passes.
  struct Case {
    Json required;
    double online;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"60", 59.9, false},
                                         {"60", 60, true},
                                         {60, 61, true},
                                         {0, 0, true},
                                         {-5, 0, true},
                                         {"later", 0, true}}) {
    storeStrategies({enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"online_time", c.required}})});
    EXPECT_EQ(mayShow(c.online), c.allowed) << c.required.dump() << " " << c.online;
  }
}

TEST_F(KVAdStrategyManagerShowTest, AShowRecordNotesTimeDayCountAndLaunch) {
  env.advance(hours(2));
  manager().updateAdShowRecord(kWin, 3);
  const int64_t now = platform::Clock::nowMillis();
  EXPECT_EQ(defaults().dateForKey("OVAdStrategyLastShowTime_9"), now);
  EXPECT_EQ(defaults().dateForKey("OVAdStrategyDailyDate_9"), now);
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyDailyCount_9"), 1);
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyLastShowLaunch_9"), 1);
  env.advance(hours(1));
  manager().updateAdShowRecord(kWin);
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyDailyCount_9"), 2);
  // The second show, at 11:00, raises the count but leaves the date at 10:00, the first show of
  // that day.
  EXPECT_EQ(defaults().dateForKey("OVAdStrategyDailyDate_9"), now) << "the day's first show";
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("[AdStrategyManager] 更新广告展示记录: scene=9, level=3"));

  // 11:00 plus 16 hours is 03:00 on the next day, so the count starts again at 1 instead of going
  // on to 3.
  env.advance(kToMidnight);
  manager().updateAdShowRecord(kWin);
  EXPECT_EQ(defaults().integerForKey("OVAdStrategyDailyCount_9"), 1) << "a new day";
}

TEST_F(KVAdStrategyManagerShowTest, LevelBehaviourAnswersBeforeReturning) {
  storeStrategies({enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"online_time", 30}})});
  std::vector<std::pair<bool, std::optional<Json>>> answers;
  auto record = [&](bool shouldShow, const std::optional<Json>& conditions) {
    answers.emplace_back(shouldShow, conditions);
  };
  manager().reportLevelBehavior(kWin, 3, 10, record);
  manager().reportLevelBehavior(kWin, 3, 30, record);
  // An empty completion is accepted and adds no answer, so the size below stays 2. No pending work
  // is run before that check, which proves the calls were made directly.
  manager().reportLevelBehavior(kWin, 3, 30, nullptr);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].first);
  EXPECT_TRUE(answers[1].first);
  EXPECT_EQ(answers[1].second, (Json{{"online_time", 30}}));
  env.runUntilIdle();
  EXPECT_TRUE(
      env.log().contains("[AdStrategyManager] 上报关卡行为: scene=9, level=3, onlineTime=10.0"));
}

TEST_F(KVAdStrategyManagerShowTest, TheTestByNameUsesOnlyTheStrategyOfThatName) {
  storeStrategies({enabledSceneJson("SCENE_BANNER_SHOP", {{"online_time", 100}}),
                   sceneJson("SCENE_BANNER_PAUSE", {strategyJson("off", 0, 1)})});
  // By number both share 1, which holds the pause scene's disabled strategy.
  EXPECT_FALSE(manager().shouldShowAdForScene(1, 0, 500));
  EXPECT_FALSE(manager().shouldShowAdForSceneName("SCENE_BANNER_SHOP", 0, 99));
  EXPECT_TRUE(manager().shouldShowAdForSceneName("SCENE_BANNER_SHOP", 0, 100));
  EXPECT_FALSE(manager().shouldShowAdForSceneName("SCENE_BANNER_PAUSE", 0, 500));
  EXPECT_FALSE(manager().shouldShowAdForSceneName("SCENE_BANNER_MENU", 0, 500)) << "none stored";
  EXPECT_FALSE(manager().shouldShowAdForSceneName(std::nullopt, 0, 500));
  // Table names answer as by number.
  storeStrategies({enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"online_time", 10}})});
  // 10 seconds meets the requirement of 10 and 9 does not, the same inclusive bound as by number.
  EXPECT_TRUE(manager().shouldShowAdForSceneName("SCENE_INTER_LEVEL_WIN", 0, 10));
  EXPECT_FALSE(manager().shouldShowAdForSceneName("SCENE_INTER_LEVEL_WIN", 0, 9));
}

TEST_F(KVAdStrategyManagerShowTest, DaysFollowTheDevicesZone) {
  const int64_t start = test::TestEnvironment::kStartWallMillis;  // 08:00 local
  const int64_t hour = 3600 * 1000;
  // A day runs from 00:00 up to, but not including, the next 00:00. From 08:00, 16 hours less 1 ms
  // is still the same day and 16 hours is not; 8 hours back is 00:00 of the same day, and one more
  // millisecond back is the day before.
  EXPECT_TRUE(KVAdStrategyShowRecords::isSameDay(start, start + 16 * hour - 1));
  EXPECT_FALSE(KVAdStrategyShowRecords::isSameDay(start, start + 16 * hour));
  EXPECT_TRUE(KVAdStrategyShowRecords::isSameDay(start, start - 8 * hour));
  EXPECT_FALSE(KVAdStrategyShowRecords::isSameDay(start, start - 8 * hour - 1));
}

}  // namespace
}  // namespace orvane
