/*
 * Uses two main-queue timers to decide when to ask an ad target for a scene. The level wait is a
 * poll: each tick reads the strategy and the level state kept in user defaults, and raises the
 * scene once the idle time reaches the threshold. Control runs from the fired method through the
 * trigger method to raise(), which picks a live target, and the timer is then reset. Level events
 * reach this code only through user defaults, so no call into the class is needed when the player
 * acts.
 */
#include "sdk/ads/scenes/OVInterstitialSceneManager.h"

#include <chrono>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/scenes/OVInterstitialScenes.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/OVConditionValues.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::dispatch::Timer;

// Keys shared with the code that reports level events. This class reads all three, clears the
// in-level flag at creation and rewrites the last-behaviour time when the level wait fires.
constexpr char kInLevel[] = "OVInterstitialInLevel";
constexpr char kCurrentLevel[] = "OVInterstitialCurrentLevel";
constexpr char kLastBehaviorTime[] = "OVInterstitialLastBehaviorTime";
constexpr std::chrono::seconds kLevelWaitCheck{1};

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

platform::dispatch::Duration seconds(double value) {
  return std::chrono::duration_cast<platform::dispatch::Duration>(
      std::chrono::duration<double>(value));
}

}  // namespace

OVInterstitialSceneManager::OVInterstitialSceneManager(Key) {
  // The stored flag can outlive the process, so a run that ended inside a level would otherwise
  // start with the wait already in force.
  defaults().setBool(false, kInLevel);
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 场景管理器初始化完成");
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 游戏时长间隔: %.0f秒", playTimeInterval_);
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 关卡等待间隔: %.0f秒", levelWaitInterval_);
}

// Teardown may no longer log; the timers stop with their handles.
OVInterstitialSceneManager::~OVInterstitialSceneManager() {
  playTimeTimer_.cancel();
  levelWaitTimer_.cancel();
}

OVInterstitialSceneManager& OVInterstitialSceneManager::sharedManager() { return ref(); }

void OVInterstitialSceneManager::setIronSourceManager(
    std::shared_ptr<OVInterstitialShowTarget> manager) {
  ironSourceManager_ = manager;
}

void OVInterstitialSceneManager::setMaxManager(std::shared_ptr<OVInterstitialShowTarget> manager) {
  maxManager_ = manager;
}

void OVInterstitialSceneManager::startSceneManagement() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!sceneManagerEnabled_) {
    KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 场景管理器已禁用，跳过启动");
    return;
  }
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 🚀 开始场景管理");
  stopPlayTimeTimer();
  stopLevelWaitTimer();
  startLevelWaitTimer();
}

void OVInterstitialSceneManager::stopSceneManagement() {
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 🛑 停止场景管理");
  stopPlayTimeTimer();
  stopLevelWaitTimer();
}

void OVInterstitialSceneManager::setSceneManagerEnabled(bool enabled) {
  sceneManagerEnabled_ = enabled;
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 场景管理器状态: %@", enabled ? "启用" : "禁用");
  if (enabled) {
    startSceneManagement();
  } else {
    stopSceneManagement();
  }
}

void OVInterstitialSceneManager::pauseAllTimers() {
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] ⏸️ 暂停所有定时器");
  isTimersPaused_ = true;
  stopPlayTimeTimer();
  stopLevelWaitTimer();
}

void OVInterstitialSceneManager::resumeAllTimers() {
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] ▶️ 恢复所有定时器");
  isTimersPaused_ = false;
  // Only the level wait comes back; a play-time timer that the pause stopped stays stopped. Idle
  // time keeps counting from the last behaviour during a pause, so the scene can be raised on the
  // first tick afterwards.
  if (sceneManagerEnabled_) startLevelWaitTimer();
}

void OVInterstitialSceneManager::setLevelWaitInterval(double seconds) {
  levelWaitInterval_ = seconds;
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 关卡等待间隔更新为: %.0f秒", seconds);
  if (levelWaitTimer_.isActive() && sceneManagerEnabled_) startLevelWaitTimer();
}

void OVInterstitialSceneManager::setPlayTimeInterval(double seconds) {
  playTimeInterval_ = seconds;
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 游戏时长间隔更新为: %.0f秒", seconds);
  // A running one-shot starts over with the whole new interval: changed to 40 after 30 of 50
  // seconds, it fires at second 70.
  if (playTimeTimer_.isActive() && sceneManagerEnabled_) startPlayTimeTimer();
}

// The level wait.

void OVInterstitialSceneManager::startLevelWaitTimer() {
  stopLevelWaitTimer();
  levelWaitStartTime_ = platform::Clock::nowSeconds();
  // The callback holds the manager weakly so that its own timer does not keep it alive; the lock
  // keeps it alive while the tick runs.
  levelWaitTimer_ =
      Timer::repeating(platform::dispatch::mainQueue(), kLevelWaitCheck, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->levelWaitTimerFired();
      });
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] ⏱️ 关卡等待检测已启动");
}

void OVInterstitialSceneManager::stopLevelWaitTimer() {
  if (!levelWaitTimer_.isActive()) return;
  levelWaitTimer_.cancel();
  KVLogUtils::debug(KVLogTagAd, "📱 [SceneManager] 关卡等待定时器已停止");
}

void OVInterstitialSceneManager::resetLevelWaitTimer() {
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 🔄 重置关卡等待定时器");
  stopLevelWaitTimer();
  if (sceneManagerEnabled_ && !isTimersPaused_) startLevelWaitTimer();
}

void OVInterstitialSceneManager::levelWaitTimerFired() {
  const auto conditions =
      KVAdStrategyManager::sharedManager().getEnabledStrategyConditionsForSceneName(
          std::string(SCENE_INTER_LEVEL_WAIT));
  if (!conditions || !conditions->is_object()) return;
  const int64_t minimumLevel = ov_banner_integerValue(*conditions, "cur_level");
  if (!defaults().boolForKey(kInLevel)) return;
  const int64_t level = defaults().integerForKey(kCurrentLevel);
  // The minimum applies only when both numbers are at least 1. With cur_level 5, level 4 stops
  // here, while 5 goes on, and so does 0.
  if (minimumLevel >= 1 && level >= 1 && level < minimumLevel) return;

  const double onlineTime = ov_interstitial_doubleValue(*conditions, "online_time");
  const double threshold = onlineTime > 0 ? onlineTime : levelWaitInterval_;
  // Without this, a zero threshold would be met at once and the scene raised on every tick.
  if (threshold <= 0) return;
  const double now = platform::Clock::nowSeconds();
  const double lastBehavior = defaults().doubleForKey(kLastBehaviorTime);
  // With no recorded behaviour idle is 0, which never reaches a positive threshold. At 1000 with
  // the last behaviour at 820, idle is 180 and meets the default interval.
  const double idle = lastBehavior > 0 ? now - lastBehavior : 0;
  if (idle < threshold) return;

  // The next raise waits a full threshold again.
  defaults().setDouble(now, kLastBehaviorTime);
  // The time above is stored whether or not a target is found, so a missing one costs a warning
  // per threshold, not per second.
  triggerLevelWaitScene();
}

void OVInterstitialSceneManager::triggerLevelWaitScene() {
  if (!sceneManagerEnabled_) {
    KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 场景管理器已禁用，跳过关卡等待场景触发");
    return;
  }
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] ⏰ 触发关卡等待场景: %@", SCENE_INTER_LEVEL_WAIT);
  raise(SCENE_INTER_LEVEL_WAIT);
  // Resetting after the raise respects a pause or disabling that happened during it, as the reset
  // then leaves the timer stopped.
  resetLevelWaitTimer();
}

// The play time.

void OVInterstitialSceneManager::startPlayTimeTimer() {
  stopPlayTimeTimer();
  playTimeStartTime_ = platform::Clock::nowSeconds();
  playTimeTimer_ = Timer::oneShot(platform::dispatch::mainQueue(), seconds(playTimeInterval_),
                                  [weak = weak_from_this()] {
                                    if (auto self = weak.lock()) self->playTimeTimerFired();
                                  });
  KVLogUtils::info(KVLogTagAd,
                   "📱 [SceneManager] ⏱️ 游戏时长定时器已启动，%.0f秒后触发",
                   playTimeInterval_);
}

void OVInterstitialSceneManager::stopPlayTimeTimer() {
  if (!playTimeTimer_.isActive()) return;
  playTimeTimer_.cancel();
  KVLogUtils::debug(KVLogTagAd, "📱 [SceneManager] 游戏时长定时器已停止");
}

void OVInterstitialSceneManager::resetPlayTimeTimer() {
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 🔄 重置游戏时长定时器");
  stopPlayTimeTimer();
  if (sceneManagerEnabled_ && !isTimersPaused_) startPlayTimeTimer();
}

void OVInterstitialSceneManager::playTimeTimerFired() {
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 🔔 游戏时长定时器触发");
  triggerPlayTimeScene();
  // The timer fires once, so this reset is what makes the scene recur; it arms nothing while
  // disabled or paused.
  resetPlayTimeTimer();
}

void OVInterstitialSceneManager::triggerPlayTimeScene() {
  if (!sceneManagerEnabled_) {
    KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] 场景管理器已禁用，跳过游戏时长场景触发");
    return;
  }
  KVLogUtils::info(KVLogTagAd, "📱 [SceneManager] ⏰ 触发游戏时长场景: %@", SCENE_INTER_PLAY_TIME);
  raise(SCENE_INTER_PLAY_TIME);
}

std::shared_ptr<OVInterstitialShowTarget> OVInterstitialSceneManager::target() const {
  // The returned strong pointer keeps the chosen target alive through showInterAd().
  if (auto ironSource = ironSourceManager_.lock()) return ironSource;
  return maxManager_.lock();
}

void OVInterstitialSceneManager::raise(const std::string& scene) {
  if (auto manager = target()) {
    manager->showInterAd(scene);
  } else {
    KVLogUtils::warning(KVLogTagAd, "📱 [SceneManager] ❌ 没有可用的插屏广告管理器");
  }
}

}  // namespace orvane
