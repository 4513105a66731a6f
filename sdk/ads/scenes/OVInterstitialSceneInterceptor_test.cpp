/*
 * Drives the shared interstitial gate on a simulated clock and checks its answers, the values it
 * leaves in user defaults and its log lines. Most tests store a strategy for one scene, record a
 * trigger, ask for a decision and record a show, in an order that matters because triggers and
 * shows feed the decisions after them. The fixture's helpers wrap these steps and write the stored
 * inputs directly: current level, last touch and cooldown switch. A restart of the environment
 * plays a new launch, which separates what lives in memory from what stays in the defaults. Time
 * limits are probed one millisecond before their end and exactly at it.
 */
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Reason = std::optional<OVInterstitialInterceptReason>;

// This scene and the next belong to the six that need a strategy and are reset at launch and at a
// new day. The custom one lies outside that set, so only the global cooldown can block it.
constexpr char kWin[] = "SCENE_INTER_LEVEL_WIN";
constexpr char kFail[] = "SCENE_INTER_LEVEL_FAIL";
constexpr char kCustom[] = "MY_OWN_SCENE";
// The test clock starts at 08:00 in the device's zone (UTC+8): the next day begins 16 hours on.
constexpr hours kToMidnight{16};

class OVInterstitialSceneInterceptorTest : public test::OrvaneTest {
 protected:
  // Log lines are written on the log queue.
  bool logged(std::string_view line) {
    // Runs the queued work first; a line logged just before could otherwise still be missing.
    env.runUntilIdle();
    return env.log().contains(line);
  }
  // Fetched at each use instead of being kept in the fixture, because a test may restart the
  // environment halfway through.
  static OVInterstitialSceneInterceptor& interceptor() {
    return OVInterstitialSceneInterceptor::sharedInterceptor();
  }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }
  // An empty conditions object still gives the scene an enabled strategy, so it passes where a
  // scene with no strategy is blocked with strategy_missing.
  static void strategy(const std::string& scene, const Json& conditions) {
    test::storeStrategies({test::enabledSceneJson(scene, conditions)});
  }
  // The stored level is separate from the level passed to a decision. recordSceneShow takes no
  // level argument and works from this one, so tests of level rules set it before the show.
  static void setLevel(int64_t level) {
    defaults().setInteger(level, "OVInterstitialCurrentLevel");
  }
  // The control text is "<switch>;<seconds>": "1;60" blocks for 60 seconds after a show, while
  // "0;60" and "1;0" both leave the cooldown without effect.
  static void cooldown(const std::string& control) {
    KVSDKStartupConfig config;
    config.sdk_config_inter_time_ctl = control;
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  }
  // The touch time is stored in seconds as a double, while the show times are dates compared in
  // milliseconds.
  static void touchNow() {
    defaults().setDouble(platform::Clock::nowSeconds(), "OVInterstitialLastTouchTime");
  }

  // A request as the managers make it: the trigger, then the decision. The reason, or "" when
  // the scene passes.
  static std::string request(const std::optional<std::string>& scene, int64_t level = 0) {
    // The trigger has to come first: it raises the scene's trigger index and leaves the pending
    // level that the decision then settles.
    interceptor().recordSceneTrigger(scene, level);
    return decide(scene, level);
  }
  static std::string decide(const std::optional<std::string>& scene, int64_t level = 0) {
    // Starts with a value so that a pass which forgets to clear the caller's reason is caught:
    // blocked would be false while the reason is still set.
    Reason reason = "stale";
    const bool blocked = interceptor().shouldInterceptScene(scene, level, &reason);
    EXPECT_EQ(blocked, reason.has_value()) << "a block carries a reason, a pass none";
    return reason.value_or("");
  }
  // Joined here without the gate's own sceneKey, so a change to the stored key format makes these
  // tests fail.
  static std::string key(const char* prefix, const std::string& scene) {
    return std::string(prefix) + "_" + scene;
  }
};

// A missing name and an empty one get the same reason.
TEST_F(OVInterstitialSceneInterceptorTest, AnEmptySceneIsInvalidAndSettlesNothing) {
  for (const auto& scene : std::vector<std::optional<std::string>>{std::nullopt, ""}) {
    EXPECT_EQ(decide(scene), "scene_invalid");
  }
  interceptor().recordSceneTrigger("", 3);
  EXPECT_TRUE(interceptor().pendingTriggerLevels().empty()) << "an empty scene is not counted";
  // The scene check runs before the enabled switch, so turning the gate off does not turn this
  // block into a pass.
  interceptor().setInterceptorEnabled(false);
  EXPECT_EQ(decide(""), "scene_invalid") << "even with the interceptor off";
}

TEST_F(OVInterstitialSceneInterceptorTest, OffLetsEveryNamedScenePass) {
  interceptor().setInterceptorEnabled(false);
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 拦截器状态: 禁用"));
  EXPECT_EQ(request(kWin), "") << "no strategy, still passes";
  cooldown("1;60");
  // This show would start the 60-second cooldown, and the scene asked next has no strategy either.
  // A pass therefore shows that the off switch skips both checks.
  interceptor().recordSceneShow(kWin);
  EXPECT_EQ(request(kFail), "");
}

TEST_F(OVInterstitialSceneInterceptorTest, TheGlobalCooldownBlocksEverySceneForItsSeconds) {
  cooldown("1;60");
  // With an empty strategy the scene can pass once the cooldown ends; without one the later
  // requests would give strategy_missing.
  strategy(kFail, Json::object());
  interceptor().recordSceneShow(kWin);
  env.advance(seconds(10));
  EXPECT_EQ(request(kFail, 4), "global_cooldown_block");
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastTriggerLevel", kFail)), 4)
      << "the block settles the trigger";
  EXPECT_EQ(request(kCustom, 2), "global_cooldown_block") << "names outside the set too";
  // A cooldown block settles a custom scene too, although a plain pass leaves its trigger pending.
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastTriggerLevel", kCustom)), 2);
  // 10 s plus 49.999 s is 59.999 s after the show, still blocked. One millisecond more makes
  // exactly 60 s, which passes, so the end of the cooldown is exclusive.
  env.advance(seconds(50) - milliseconds(1));
  EXPECT_EQ(request(kFail), "global_cooldown_block") << "just before its end";
  env.advance(milliseconds(1));
  EXPECT_EQ(request(kFail), "");
  EXPECT_EQ(request(kCustom), "");
}

TEST_F(OVInterstitialSceneInterceptorTest, AGlobalCooldownSwitchedOffOrWithoutSecondsDoesNotBlock) {
  strategy(kFail, Json::object());
  // The cooldown needs both the switch on and a positive number of seconds. One second after a
  // show is early enough for a working cooldown to block.
  for (const char* control : {"0;60", "1;0"}) {
    cooldown(control);
    interceptor().recordSceneShow(kWin);
    env.advance(seconds(1));
    EXPECT_EQ(request(kFail), "") << control;
  }
}

TEST_F(OVInterstitialSceneInterceptorTest, ACustomSceneWithoutCooldownPassesUnsettled) {
  // A name outside the six is let through right after the cooldown check, before the strategy
  // lookup and the settling. Level 3 therefore stays in memory and no key is written.
  EXPECT_EQ(request(kCustom, 3), "");
  EXPECT_EQ(interceptor().pendingTriggerLevels().at(kCustom), 3) << "left pending";
  EXPECT_FALSE(defaults().objectForKey(key("OVInterstitialSceneLastTriggerLevel", kCustom)));
}

TEST_F(OVInterstitialSceneInterceptorTest, ASceneWithoutEnabledStrategyIsBlockedAndSettled) {
  EXPECT_EQ(request(kWin, 7), "strategy_missing");
  EXPECT_TRUE(interceptor().pendingTriggerLevels().empty());
  // Settling does not depend on the outcome: the blocked request still moves its level 7 from
  // memory to the defaults.
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastTriggerLevel", kWin)), 7);
  // Here the scene has an entry, but its one strategy is disabled, which gives the same reason as
  // having no entry.
  test::storeStrategies({test::sceneJson(kWin, {test::strategyJson("off", 0, 1, Json{})})});
  EXPECT_EQ(request(kWin), "strategy_missing") << "a disabled strategy is none";
}

TEST_F(OVInterstitialSceneInterceptorTest,
       SettlingKeepsOnlyLevelsAboveZeroAndIgnoresTheLevelAsked) {
  strategy(kWin, Json::object());
  interceptor().recordSceneTrigger(kWin, 6);
  // Asked at 99, yet 6 is stored: settling moves the level recorded by the trigger, not the one
  // passed to the decision.
  EXPECT_EQ(decide(kWin, 99), "");
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastTriggerLevel", kWin)), 6);
  // The pending 0 is removed without being written, so the key keeps 6. It holds the last settled
  // level above zero, which need not be that of the latest trigger.
  interceptor().recordSceneTrigger(kWin, 0);
  EXPECT_EQ(decide(kWin, 5), "");
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastTriggerLevel", kWin)), 6)
      << "level 0 is not stored";
  EXPECT_TRUE(interceptor().pendingTriggerLevels().empty());
  interceptor().recordSceneTrigger(kWin, 2);
  interceptor().recordSceneTrigger(kWin, 3);
  EXPECT_EQ(interceptor().pendingTriggerLevels().at(kWin), 3) << "the latest trigger wins";
}

TEST_F(OVInterstitialSceneInterceptorTest, TheMinimumLevelBlocksOnlyLevelsFromOneBelowIt) {
  // Conditions may come as numbers or as numeric strings, and both must give the same results.
  for (const Json& minimum : {Json(5), Json("5")}) {
    strategy(kWin, {{"cur_level", minimum}});
    struct Case {
      int64_t level;
      const char* reason;
    };
    // With a minimum of 5, levels 1 to 4 are blocked and 5 itself passes. Zero and negative levels
    // skip the rule instead of failing it, which is why requests made at the default level 0 are
    // not caught by it.
    for (const Case& c : std::vector<Case>{
             {0, ""}, {-1, ""}, {1, "cur_level_block"}, {4, "cur_level_block"}, {5, ""}, {9, ""}}) {
      EXPECT_EQ(request(kWin, c.level), c.reason) << minimum.dump() << " level " << c.level;
    }
  }
}

TEST_F(OVInterstitialSceneInterceptorTest, TheImpressionIntervalCountsFromTheScenesLastShow) {
  struct Case {
    Json interval;
    seconds lastAllowedBlock;  // the block ends this long after the show
  };
  // Zero and negative intervals do not switch the rule off. They fall back to 30 seconds, the
  // value minimumShowInterval starts with.
  for (const Case& c : std::vector<Case>{
           {0, seconds(30)}, {-3, seconds(30)}, {10, seconds(10)}, {"10", seconds(10)}}) {
    env.restart(hours(1));
    strategy(kWin, {{"ad_impression_interval", c.interval}});
    interceptor().recordSceneShow(kWin);
    // For an interval of 10 the request at 9.999 s is blocked and the one at 10.000 s passes.
    env.advance(c.lastAllowedBlock - milliseconds(1));
    EXPECT_EQ(request(kWin), "ad_impression_interval_block") << c.interval.dump();
    EXPECT_EQ(request(kFail), "strategy_missing") << "another scene has its own record";
    env.advance(milliseconds(1));
    EXPECT_EQ(request(kWin), "") << c.interval.dump();
  }
  env.restart(hours(1));
  strategy(kWin, Json::object());
  interceptor().recordSceneShow(kWin);
  // One second after a show would be blocked under the 30-second fallback, so leaving the key out
  // is not the same as setting it to 0.
  env.advance(seconds(1));
  EXPECT_EQ(request(kWin), "") << "without the key there is no time rule";
}

TEST_F(OVInterstitialSceneInterceptorTest, TheDailyLimitCountsTodaysShowsOfTheScene) {
  // A negative limit falls back to the default of ten shows. The clock stands still during the
  // loop and no interval is set, so only the count can block.
  strategy(kWin, {{"ad_daily_limit", -1}});
  for (int show = 0; show < 10; ++show) {
    EXPECT_EQ(request(kWin), "") << "show " << show + 1 << " of the default ten";
    interceptor().recordSceneShow(kWin);
  }
  // The block starts when the count reaches the limit: with 10 shows recorded, the eleventh
  // request is refused.
  EXPECT_EQ(request(kWin), "ad_daily_limit_block");
  EXPECT_EQ(interceptor().getTodayShowCount(kWin), 10);
  // From 08:00 this leads to 23:59:59.999 of the same day; the next millisecond is the new day.
  // The request itself notices the change and resets the counts before it applies the limit.
  env.advance(kToMidnight - milliseconds(1));
  EXPECT_EQ(request(kWin), "ad_daily_limit_block") << "still today";
  env.advance(milliseconds(1));
  EXPECT_EQ(request(kWin), "") << "yesterday's shows do not count";
  EXPECT_TRUE(
      logged("📱 [SceneInterceptor] 🗓️ 检测到新的一天，重置每日计数器"));

  // The count is back at 0 after midnight, so with a limit of 2 one show still passes and the
  // second one brings the block.
  strategy(kWin, {{"ad_daily_limit", "2"}});
  interceptor().recordSceneShow(kWin);
  EXPECT_EQ(request(kWin), "");
  interceptor().recordSceneShow(kWin);
  EXPECT_EQ(request(kWin), "ad_daily_limit_block");
  strategy(kWin, Json::object());
  EXPECT_EQ(request(kWin), "") << "without the key there is no daily limit";
}

TEST_F(OVInterstitialSceneInterceptorTest, TheTimesIntervalBlocksTheNextTriggersAfterAShow) {
  strategy(kWin, {{"ad_times_interval", 2}});
  // A stored level is needed for the show to count: without a last-show level the times rule does
  // not apply.
  setLevel(1);
  // Before the first show there is nothing to keep a distance from, so each trigger passes.
  for (int trigger = 1; trigger <= 5; ++trigger) EXPECT_EQ(request(kWin), "") << trigger;
  interceptor().recordSceneShow(kWin);  // at trigger 5
  // The show was at trigger 5. Triggers 6 and 7 are 1 and 2 away, within the interval of 2, and
  // trigger 8 is 3 away and passes.
  EXPECT_EQ(request(kWin), "ad_times_interval_block") << "trigger 6";
  EXPECT_EQ(request(kWin), "ad_times_interval_block") << "trigger 7";
  EXPECT_EQ(request(kWin), "") << "trigger 8";

  env.restart(hours(1));
  strategy(kWin, {{"ad_times_interval", 2}});
  EXPECT_EQ(request(kWin), "") << "a new launch starts the counts again";
}

TEST_F(OVInterstitialSceneInterceptorTest, TheTimesIntervalNeedsAShowAtAnEligibleLevel) {
  // Shown at level 3 below the minimum level 5: the rule does not apply.
  strategy(kWin, {{"ad_times_interval", 2}, {"cur_level", 5}});
  setLevel(3);
  // Asked at level 0, which the minimum-level rule lets through, so the passes in this part say
  // something about the times rule alone.
  EXPECT_EQ(request(kWin), "");
  interceptor().recordSceneShow(kWin);
  EXPECT_EQ(request(kWin), "");
  // Shown with no level stored: nothing counts as shown.
  env.restart(hours(1));
  // The restart has dropped the last-show level, and with no current level the show below cannot
  // write a new one.
  defaults().removeObjectForKey("OVInterstitialCurrentLevel");
  strategy(kWin, {{"ad_times_interval", 2}});
  EXPECT_EQ(request(kWin), "");
  interceptor().recordSceneShow(kWin);
  EXPECT_EQ(request(kWin), "");
  // Shown at the minimum level: it does.
  env.restart(hours(1));
  strategy(kWin, {{"ad_times_interval", 2}, {"cur_level", 5}});
  setLevel(5);
  // Level 5 meets the minimum of 5 for the request and for the recorded show alike, so the next
  // trigger, 1 after the show, falls within the interval.
  EXPECT_EQ(request(kWin, 5), "");
  interceptor().recordSceneShow(kWin);
  EXPECT_EQ(request(kWin, 5), "ad_times_interval_block");
}

TEST_F(OVInterstitialSceneInterceptorTest, TheLevelIntervalBlocksTheNextLevelsAfterAShow) {
  strategy(kWin, {{"ad_level_interval", 2}});
  setLevel(10);
  // No trigger is needed here, because the level rule compares with the level stored at the show.
  interceptor().recordSceneShow(kWin);
  struct Case {
    int64_t level;
    const char* reason;
  };
  // The show was at level 10, so levels 10 to 12 are 0 to 2 away and blocked, and 13 is the first
  // to pass. Level 0 skips this rule as well.
  for (const Case& c : std::vector<Case>{{0, ""},
                                         {10, "ad_level_interval_block"},
                                         {11, "ad_level_interval_block"},
                                         {12, "ad_level_interval_block"},
                                         {13, ""}}) {
    EXPECT_EQ(request(kWin, c.level), c.reason) << "level " << c.level;
  }
  env.restart(hours(1));
  strategy(kWin, {{"ad_level_interval", 2}});
  EXPECT_EQ(request(kWin, 11), "") << "a new launch forgets the last-show level";
}

TEST_F(OVInterstitialSceneInterceptorTest, TheOnlineTimeNeedsThatLongWithoutATouch) {
  strategy(kWin, {{"online_time", 15}});
  // A missing touch time blocks; it is not taken as a long idle time.
  EXPECT_EQ(request(kWin), "online_time_block") << "no touch ever stored";
  touchNow();
  env.advance(seconds(5));
  EXPECT_EQ(request(kWin), "online_time_block");
  // 14.999 s after the touch is still too early, and exactly 15 s is enough.
  env.advance(seconds(10) - milliseconds(1));
  EXPECT_EQ(request(kWin), "online_time_block");
  env.advance(milliseconds(1));
  EXPECT_EQ(request(kWin), "");
  // The show writes a new touch time, so the wait of 15 seconds starts over and 14 seconds are not
  // enough.
  interceptor().recordSceneShow(kWin);
  env.advance(seconds(14));
  EXPECT_EQ(request(kWin), "online_time_block") << "a show counts as a touch";
  // Zero switches this rule off, unlike ad_impression_interval, where zero means the 30-second
  // fallback.
  strategy(kWin, {{"online_time", "0"}});
  EXPECT_EQ(request(kWin), "");
}

TEST_F(OVInterstitialSceneInterceptorTest, TheFirstBlockingRuleGivesTheReason) {
  // Every rule would block; the rules are dropped one by one in their order.
  const std::vector<std::pair<const char*, const char*>> rules = {
      {"cur_level", "cur_level_block"},
      {"ad_impression_interval", "ad_impression_interval_block"},
      {"ad_daily_limit", "ad_daily_limit_block"},
      {"ad_times_interval", "ad_times_interval_block"},
      {"ad_level_interval", "ad_level_interval_block"},
      {"online_time", "online_time_block"},
  };
  // The clock never moves in this test, so the 60 and 600 second rules keep blocking. The times
  // interval of 10 is wide enough for the triggers used up by earlier rounds: when its turn comes,
  // the request is trigger 5, only 4 after the show.
  Json conditions = {{"cur_level", 5},         {"ad_impression_interval", 60},
                     {"ad_daily_limit", 1},    {"ad_times_interval", 10},
                     {"ad_level_interval", 3}, {"online_time", 600}};
  setLevel(2);
  strategy(kWin, conditions);
  interceptor().recordSceneTrigger(kWin, 2);
  interceptor().recordSceneShow(kWin);  // at trigger 1, level 2
  for (const auto& [rule, reason] : rules) {
    strategy(kWin, conditions);
    // Level 3 is under the minimum of 5 and 1 above the show's level 2, so it fits both level
    // rules. Removing the rule just seen must bring up the next one in the list.
    EXPECT_EQ(request(kWin, 3), reason);
    conditions.erase(rule);
    // Without a minimum level the show at level 2 counts as shown at an eligible level.
  }
  strategy(kWin, conditions);
  EXPECT_EQ(request(kWin, 3), "");
}

TEST_F(OVInterstitialSceneInterceptorTest, AShowRecordsItsTimesLevelCountAndTouch) {
  setLevel(8);
  // Two triggers and one show make the trigger index 2 and the daily count 1, so a mix-up of the
  // two keys would be noticed.
  interceptor().recordSceneTrigger(kWin, 8);
  interceptor().recordSceneTrigger(kWin, 8);
  env.advance(seconds(3));
  interceptor().recordSceneShow(kWin);
  // The show comes 3 s after the start of the clock. Both show times are compared in milliseconds,
  // and the touch time in seconds, hence the division below.
  const int64_t now = test::TestEnvironment::kStartWallMillis + 3000;
  EXPECT_EQ(defaults().dateForKey("OVInterstitialGlobalLastShowTime"), now);
  EXPECT_EQ(defaults().dateForKey(key("OVInterstitialSceneLastShowTime", kWin)), now);
  EXPECT_EQ(interceptor().getLastShowTime(kWin), now);
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastShowLevel", kWin)), 8);
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneDailyCount", kWin)), 1);
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneTriggerIndex", kWin)), 2);
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastShowTriggerIndex", kWin)), 2);
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVInterstitialLastTouchTime"), now / 1000.0);
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 📊 记录场景 SCENE_INTER_LEVEL_WIN 展示，今日第 1 次"));

  setLevel(0);
  interceptor().recordSceneShow(kWin);
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastShowLevel", kWin)), 8)
      << "level 0 keeps the last one";
  interceptor().recordSceneShow(kCustom);
  EXPECT_EQ(interceptor().getTodayShowCount(kCustom), 1) << "any scene name is recorded";

  // An empty scene only leads to a log line, as there is no name to build keys from.
  interceptor().recordSceneShow("");
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 记录展示失败：场景参数无效"));
}

TEST_F(OVInterstitialSceneInterceptorTest, ALaunchForgetsTriggersAndLevelsButKeepsTimesAndCounts) {
  setLevel(4);
  interceptor().recordSceneTrigger(kWin, 4);
  // This decision settles level 4 into the defaults. Without it the level would exist only in
  // memory and be gone after the restart.
  EXPECT_EQ(decide(kWin, 4), "strategy_missing");
  interceptor().recordSceneShow(kWin);
  // Left unsettled on purpose of the check at the end: the pending level must vanish with the
  // restart, while the trigger index of this scene stays stored.
  interceptor().recordSceneTrigger(kCustom, 4);
  env.restart(seconds(30));
  // The bare call makes sure the gate exists again, so its launch resets have run before the keys
  // are read.
  interceptor();
  for (const char* prefix :
       {"OVInterstitialSceneTriggerIndex", "OVInterstitialSceneLastShowTriggerIndex",
        "OVInterstitialSceneLastShowLevel"}) {
    EXPECT_FALSE(defaults().objectForKey(key(prefix, kWin))) << prefix;
  }
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneTriggerIndex", kCustom)), 1)
      << "only the six scenes are reset";
  EXPECT_TRUE(defaults().dateForKey(key("OVInterstitialSceneLastShowTime", kWin)));
  EXPECT_EQ(interceptor().getTodayShowCount(kWin), 1);
  EXPECT_EQ(defaults().integerForKey(key("OVInterstitialSceneLastTriggerLevel", kWin)), 4);
  EXPECT_TRUE(defaults().dateForKey("OVInterstitialGlobalLastShowTime"));
  EXPECT_TRUE(interceptor().pendingTriggerLevels().empty()) << "memory only";
}

TEST_F(OVInterstitialSceneInterceptorTest, ANewDayResetsTheSixScenesCountsOnly) {
  interceptor().recordSceneShow(kWin);
  interceptor().recordSceneShow(kCustom);
  EXPECT_EQ(defaults().stringForKey("OVInterstitialLastResetDate"), "2026-01-01");
  env.advance(kToMidnight);
  // Reading the count also performs the day check. This call resets the counts and moves the
  // stored date on, so it has to come before the date is read again.
  EXPECT_EQ(interceptor().getTodayShowCount(kWin), 0);
  EXPECT_EQ(interceptor().getTodayShowCount(kCustom), 1) << "other names are never reset";
  EXPECT_EQ(defaults().stringForKey("OVInterstitialLastResetDate"), "2026-01-02");
}

TEST_F(OVInterstitialSceneInterceptorTest, TheIntervalAndLimitTests) {
  EXPECT_FALSE(interceptor().isWithinInterval(kWin, 30)) << "never shown";
  EXPECT_FALSE(interceptor().isWithinMinimumInterval(kWin));
  interceptor().recordSceneShow(kWin);
  env.advance(seconds(20));
  // 20 seconds have passed: that is within 21 but not within 20, since the comparison is strict.
  EXPECT_TRUE(interceptor().isWithinInterval(kWin, 21));
  EXPECT_FALSE(interceptor().isWithinInterval(kWin, 20));
  EXPECT_TRUE(interceptor().isWithinMinimumInterval(kWin));
  interceptor().setMinimumShowInterval(20);
  EXPECT_FALSE(interceptor().isWithinMinimumInterval(kWin));
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 最小展示间隔更新为: 20秒"));

  // One show reaches a limit of 1 but not of 2. A limit of 0 passed as an argument means no limit.
  EXPECT_TRUE(interceptor().isExceedingDailyLimit(kWin, 1));
  EXPECT_FALSE(interceptor().isExceedingDailyLimit(kWin, 2));
  EXPECT_FALSE(interceptor().isExceedingDailyLimit(kWin, 0)) << "no limit";
  EXPECT_FALSE(interceptor().isExceedingDailyLimit(kWin));
  interceptor().setMaxDailyShows(1);
  EXPECT_TRUE(interceptor().isExceedingDailyLimit(kWin));
  // The overload without an argument compares directly with the default: a scene never shown has
  // count 0, which already reaches a limit of 0.
  interceptor().setMaxDailyShows(0);
  EXPECT_TRUE(interceptor().isExceedingDailyLimit(kFail)) << "no > 0 guard on the default";
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 每日最大展示次数更新为: 0"));
  EXPECT_EQ(interceptor().getTodayShowCount(""), 0);
  EXPECT_FALSE(interceptor().getLastShowTime(""));
}

TEST_F(OVInterstitialSceneInterceptorTest, ResetsRemoveTheRecords) {
  setLevel(3);
  interceptor().recordSceneTrigger(kWin, 3);
  // The decision writes the last-trigger-level key. Together with the trigger and the show, each
  // of the six keys checked below exists before the reset, so its absence afterwards means
  // something.
  EXPECT_EQ(decide(kWin, 3), "strategy_missing");
  interceptor().recordSceneShow(kWin);
  interceptor().recordSceneShow(kCustom);
  // Resetting by name also works for a scene outside the six.
  interceptor().resetSceneRecord(kCustom);
  EXPECT_EQ(interceptor().getTodayShowCount(kCustom), 0);
  interceptor().resetAllSceneRecords();
  for (const char* prefix :
       {"OVInterstitialSceneLastShowTime", "OVInterstitialSceneDailyCount",
        "OVInterstitialSceneTriggerIndex", "OVInterstitialSceneLastShowTriggerIndex",
        "OVInterstitialSceneLastShowLevel", "OVInterstitialSceneLastTriggerLevel"}) {
    EXPECT_FALSE(defaults().objectForKey(key(prefix, kWin))) << prefix;
  }
  EXPECT_FALSE(defaults().objectForKey("OVInterstitialGlobalLastShowTime"));
  EXPECT_TRUE(defaults().objectForKey("OVInterstitialLastTouchTime")) << "never reset";
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 🔄 重置所有场景展示记录"));
}

TEST_F(OVInterstitialSceneInterceptorTest, TheDiagnosticsRunTheDecisionAndDescribeTheScene) {
  EXPECT_EQ(interceptor().getSceneInterceptInfo(""), Json::object());
  setLevel(2);
  strategy(kWin, {{"cur_level", 5}});
  interceptor().recordSceneTrigger(kWin, 2);
  // The description runs a real decision at the stored level 2, below the minimum of 5, so it
  // reports a block and uses up the pending trigger.
  const Json info = interceptor().getSceneInterceptInfo(kWin);
  // The number of fields is fixed here, so adding or removing one means changing this check.
  EXPECT_EQ(info.size(), 15u);
  EXPECT_EQ(info["scene"], kWin);
  EXPECT_EQ(info["wouldIntercept"], true);
  EXPECT_EQ(info["reason"], "cur_level_block");
  EXPECT_EQ(info["lastShowTime"], nullptr);
  // A scene never shown also reports 0.0, the same as one shown this instant; the null
  // lastShowTime tells the two apart.
  EXPECT_EQ(info["timeSinceLastShow"], 0.0);
  EXPECT_EQ(info["triggerIndex"], 1);
  EXPECT_EQ(info["lastTriggerLevel"], 2) << "the decision settled the trigger";
  EXPECT_EQ(info["isInterceptableScene"], true);
  EXPECT_EQ(info["minimumShowInterval"], 30.0);
  EXPECT_EQ(info["maxDailyShows"], 10);

  interceptor().recordSceneShow(kCustom);
  env.advance(seconds(4));
  const Json custom = interceptor().getSceneInterceptInfo(kCustom);
  EXPECT_EQ(custom["reason"], nullptr);
  EXPECT_EQ(custom["wouldIntercept"], false);
  // The time since the last show is given in seconds, not in the milliseconds used for show times.
  EXPECT_EQ(custom["timeSinceLastShow"], 4.0);
  EXPECT_EQ(custom["todayShowCount"], 1);
  EXPECT_EQ(custom["isInterceptableScene"], false);
  EXPECT_NE(custom["lastGlobalShowTime"], nullptr);
}

TEST_F(OVInterstitialSceneInterceptorTest, CreationLogsItsSettings) {
  // Creating the gate writes the three lines below. The values are the member defaults 30.0 and
  // 10, and the interval is logged without decimals.
  interceptor();
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 场景拦截器初始化完成"));
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 最小展示间隔: 30秒"));
  EXPECT_TRUE(logged("📱 [SceneInterceptor] 每日最大展示次数: 10"));
}

}  // namespace
}  // namespace orvane
