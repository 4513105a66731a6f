/*
 * Drives the manager on the test environment's clock: env.advance() moves time and runs the timers
 * that fall due, so thresholds can be checked to the second. A recording target takes the place of
 * the ad manager, and values written to user defaults that of the game's level events. The usual
 * order is start(), which stores a strategy and starts the check, then levelEvent(), which sets
 * the moment idle time counts from. With no time passing between the two, ticks fall on whole
 * seconds of idle time.
 */
#include "sdk/ads/scenes/OVInterstitialSceneManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/system/UserDefaults.h"
#include "testing/TestEnvironment.h"
#include "testing/support/AdStrategyTestSupport.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kWait[] = "SCENE_INTER_LEVEL_WAIT";

// Notes the scene names it is asked for, in order, so a test can check both which scene was raised
// and how often.
struct RecordingTarget : OVInterstitialShowTarget {
  void showInterAd(const std::optional<std::string>& scene) override {
    scenes.push_back(scene.value_or("(none)"));
  }
  std::vector<std::string> scenes;
};

class OVInterstitialSceneManagerTest : public test::OrvaneTest {
 protected:
  // Log lines are written on the log queue.
  bool logged(std::string_view line) {
    env.runUntilIdle();
    return env.log().contains(line);
  }
  static OVInterstitialSceneManager& manager() {
    return OVInterstitialSceneManager::sharedManager();
  }
  static platform::UserDefaults& defaults() {
    return platform::UserDefaults::standardUserDefaults();
  }
  // The game reports a level event now: inside level `level`.
  static void levelEvent(int64_t level, bool inLevel = true) {
    defaults().setBool(inLevel, "OVInterstitialInLevel");
    defaults().setInteger(level, "OVInterstitialCurrentLevel");
    defaults().setDouble(platform::Clock::nowSeconds(), "OVInterstitialLastBehaviorTime");
  }
  void start(const Json& conditions) {
    test::storeStrategies({test::enabledSceneJson(kWait, conditions)});
    // The manager keeps only a weak pointer, so the fixture's member is what keeps the target
    // alive.
    manager().setIronSourceManager(ironSource);
    manager().startSceneManagement();
  }

  std::shared_ptr<RecordingTarget> ironSource = std::make_shared<RecordingTarget>();
  std::shared_ptr<RecordingTarget> max = std::make_shared<RecordingTarget>();
};

TEST_F(OVInterstitialSceneManagerTest, CreationClearsTheInLevelFlagAndLogs) {
  defaults().setBool(true, "OVInterstitialInLevel");
  manager();
  EXPECT_FALSE(defaults().boolForKey("OVInterstitialInLevel"));
  // A false from boolForKey could also mean a missing key; this shows that false was really
  // stored.
  EXPECT_TRUE(defaults().objectForKey("OVInterstitialInLevel"));
  EXPECT_TRUE(logged("📱 [SceneManager] 场景管理器初始化完成"));
  EXPECT_TRUE(logged("📱 [SceneManager] 游戏时长间隔: 300秒"));
  EXPECT_TRUE(logged("📱 [SceneManager] 关卡等待间隔: 180秒"));
}

TEST_F(OVInterstitialSceneManagerTest, WithoutOnlineTimeTheSceneIsRaisedAfter180IdleSeconds) {
  start(Json::object());
  levelEvent(3);
  // Tick 179 finds 179 seconds idle and does nothing; tick 180 reaches the default of 180 and
  // raises.
  env.advance(seconds(179));
  EXPECT_TRUE(ironSource->scenes.empty());
  env.advance(seconds(1));
  EXPECT_EQ(ironSource->scenes, std::vector<std::string>{kWait});
  EXPECT_TRUE(logged("📱 [SceneManager] ⏰ 触发关卡等待场景: SCENE_INTER_LEVEL_WAIT"));
  EXPECT_DOUBLE_EQ(defaults().doubleForKey("OVInterstitialLastBehaviorTime"),
                   platform::Clock::nowSeconds());
  env.advance(seconds(179));
  EXPECT_EQ(ironSource->scenes.size(), 1u) << "a full threshold again";
  env.advance(seconds(1));
  EXPECT_EQ(ironSource->scenes.size(), 2u);
}

TEST_F(OVInterstitialSceneManagerTest, TheStrategysOnlineTimeIsTheThreshold) {
  // The strategy may give the time as a number or as a string; both must read as 30.
  for (const Json& onlineTime : {Json(30), Json("30")}) {
    // Each value gets a new run and a new target, so neither the count nor the timer carries over.
    env.restart(seconds(1));
    ironSource = std::make_shared<RecordingTarget>();
    start({{"online_time", onlineTime}});
    levelEvent(1);
    env.advance(seconds(29));
    EXPECT_TRUE(ironSource->scenes.empty()) << onlineTime.dump();
    env.advance(seconds(1));
    EXPECT_EQ(ironSource->scenes.size(), 1u) << onlineTime.dump();
  }
  env.restart(seconds(1));
  ironSource = std::make_shared<RecordingTarget>();
  start({{"online_time", 0}});
  levelEvent(1);
  env.advance(seconds(179));
  EXPECT_TRUE(ironSource->scenes.empty()) << "0 falls back to the interval";
  env.advance(seconds(1));
  EXPECT_EQ(ironSource->scenes.size(), 1u);
}

TEST_F(OVInterstitialSceneManagerTest, BelowTheMinimumLevelNothingFires) {
  start({{"cur_level", 5}, {"online_time", 10}});
  levelEvent(4);
  env.advance(seconds(600));
  EXPECT_TRUE(ironSource->scenes.empty());
  // At the minimum itself the scene is allowed; only lower known levels are held back.
  levelEvent(5);
  env.advance(seconds(10));
  EXPECT_EQ(ironSource->scenes.size(), 1u);
  levelEvent(0);  // level unknown: the minimum does not apply
  env.advance(seconds(10));
  EXPECT_EQ(ironSource->scenes.size(), 2u);
}

TEST_F(OVInterstitialSceneManagerTest, OutsideALevelOrWithoutStrategyOrBehaviourNothingFires) {
  start({{"online_time", 10}});
  levelEvent(3, false);
  env.advance(seconds(60));
  EXPECT_TRUE(ironSource->scenes.empty()) << "not inside a level";

  // The in-level flag is turned on here so that the missing time is the only thing left to stop
  // the raise.
  defaults().setBool(true, "OVInterstitialInLevel");
  defaults().removeObjectForKey("OVInterstitialLastBehaviorTime");
  env.advance(seconds(60));
  EXPECT_TRUE(ironSource->scenes.empty()) << "no level event ever recorded";

  // The level wait needs a strategy of its own; one stored for another scene does not turn it on.
  test::storeStrategies({test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", Json::object())});
  levelEvent(3);
  env.advance(seconds(60));
  EXPECT_TRUE(ironSource->scenes.empty()) << "no strategy for the wait scene";
}

TEST_F(OVInterstitialSceneManagerTest, TheIronSourceTargetIsPreferredAndALostOneIsSkipped) {
  manager().setMaxManager(max);
  start({{"online_time", 10}});
  levelEvent(2);
  env.advance(seconds(10));
  EXPECT_EQ(ironSource->scenes.size(), 1u);
  EXPECT_TRUE(max->scenes.empty());

  // Dropping the only owner expires the manager's weak pointer, and the next raise falls through
  // to the MAX target.
  ironSource.reset();
  env.advance(seconds(10));
  EXPECT_EQ(max->scenes, std::vector<std::string>{kWait});

  max.reset();
  env.advance(seconds(10));
  EXPECT_TRUE(logged("📱 [SceneManager] ❌ 没有可用的插屏广告管理器"));
  env.advance(seconds(10));
  EXPECT_TRUE(manager().isLevelWaitTimerRunning()) << "the check goes on";
}

TEST_F(OVInterstitialSceneManagerTest, TheSwitchPauseAndResume) {
  // Disabled before start(), so startSceneManagement() must return without arming anything;
  // enabling later starts the check by itself.
  manager().setSceneManagerEnabled(false);
  EXPECT_TRUE(logged("📱 [SceneManager] 场景管理器状态: 禁用"));
  start({{"online_time", 10}});
  EXPECT_TRUE(logged("📱 [SceneManager] 场景管理器已禁用，跳过启动"));
  EXPECT_FALSE(manager().isLevelWaitTimerRunning());

  manager().setSceneManagerEnabled(true);
  EXPECT_TRUE(manager().isLevelWaitTimerRunning());
  levelEvent(2);
  manager().pauseAllTimers();
  EXPECT_TRUE(manager().isTimersPaused());
  env.advance(seconds(30));
  EXPECT_TRUE(ironSource->scenes.empty()) << "paused";
  // The level event was 30 seconds ago, so the first tick after resuming finds 31 seconds idle
  // against a threshold of 10.
  manager().resumeAllTimers();
  env.advance(seconds(1));
  EXPECT_EQ(ironSource->scenes.size(), 1u);

  manager().stopSceneManagement();
  levelEvent(2);
  env.advance(seconds(60));
  EXPECT_EQ(ironSource->scenes.size(), 1u) << "stopped";
  manager().setSceneManagerEnabled(false);
  // A direct call skips the idle checks, so only the trigger's own test of the switch can stop it.
  manager().triggerLevelWaitScene();
  EXPECT_EQ(ironSource->scenes.size(), 1u);
  EXPECT_TRUE(logged("📱 [SceneManager] 场景管理器已禁用，跳过关卡等待场景触发"));
}

TEST_F(OVInterstitialSceneManagerTest, TheIntervalSettersRestartOnlyARunningTimer) {
  manager().setLevelWaitInterval(60);
  EXPECT_FALSE(manager().isLevelWaitTimerRunning());
  start(Json::object());
  levelEvent(1);
  env.advance(seconds(30));
  // The change at second 30 restarts the ticks but not the idle count: 30 + 9 = 39 is below 40,
  // and one more second reaches it.
  manager().setLevelWaitInterval(40);
  EXPECT_TRUE(logged("📱 [SceneManager] 关卡等待间隔更新为: 40秒"));
  env.advance(seconds(9));
  EXPECT_TRUE(ironSource->scenes.empty());
  env.advance(seconds(1));
  EXPECT_EQ(ironSource->scenes.size(), 1u) << "idle since the level event, not since the change";

  manager().setPlayTimeInterval(50);
  EXPECT_FALSE(manager().isPlayTimeTimerRunning()) << "nothing arms the play-time timer";
}

TEST_F(OVInterstitialSceneManagerTest, ThePlayTimeTimerRaisesItsSceneWhenArmed) {
  manager().setIronSourceManager(ironSource);
  manager().setPlayTimeInterval(50);
  manager().startPlayTimeTimer();
  env.advance(seconds(50) - milliseconds(1));
  EXPECT_TRUE(ironSource->scenes.empty());
  env.advance(milliseconds(1));
  EXPECT_EQ(ironSource->scenes, std::vector<std::string>{"SCENE_INTER_PLAY_TIME"});
  EXPECT_TRUE(manager().isPlayTimeTimerRunning()) << "armed again";
  // Set right after the shot at second 50, when the timer is armed for another 50. The change
  // restarts it, so the next raise comes at second 70, not 100.
  manager().setPlayTimeInterval(20);
  env.advance(seconds(20));
  EXPECT_EQ(ironSource->scenes.size(), 2u);
  manager().stopSceneManagement();
  EXPECT_FALSE(manager().isPlayTimeTimerRunning());
}

}  // namespace
}  // namespace orvane
