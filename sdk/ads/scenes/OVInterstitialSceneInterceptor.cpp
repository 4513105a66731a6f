/*
 * Decides whether an interstitial scene must be blocked and keeps the records that decision needs
 * in user defaults. A caller reports a trigger with recordSceneTrigger, asks shouldInterceptScene,
 * and reports an actual show with recordSceneShow; the spacing rules compare the trigger index and
 * level of the last show with the current ones. The rules run in a fixed order and the first match
 * supplies the reason. Daily counts are reset lazily, whenever a method that uses them notices a
 * new day. Trigger and show recording and the decision must run on the main thread.
 */
#include "sdk/ads/scenes/OVInterstitialSceneInterceptor.h"

#include <array>

#include "platform/base/Clock.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/scenes/OVInterstitialScenes.h"
#include "sdk/ads/scenes/OVInterstitialTouchHook.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/OVConditionValues.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

// The first six names are prefixes: sceneKey appends an underscore and the scene, giving each
// scene its own record. They are storage keys, so renaming one cuts off the values already saved
// under it.
constexpr char kLastShowTime[] = "OVInterstitialSceneLastShowTime";
constexpr char kDailyCount[] = "OVInterstitialSceneDailyCount";
constexpr char kTriggerIndex[] = "OVInterstitialSceneTriggerIndex";
constexpr char kLastShowTriggerIndex[] = "OVInterstitialSceneLastShowTriggerIndex";
constexpr char kLastShowLevel[] = "OVInterstitialSceneLastShowLevel";
constexpr char kLastTriggerLevel[] = "OVInterstitialSceneLastTriggerLevel";
// From here on the keys are used as they stand, shared by all scenes.
constexpr char kGlobalLastShowTime[] = "OVInterstitialGlobalLastShowTime";
constexpr char kLastTouchTime[] = "OVInterstitialLastTouchTime";
constexpr char kLastResetDate[] = "OVInterstitialLastResetDate";
constexpr char kCurrentLevel[] = "OVInterstitialCurrentLevel";

// What a full reset of one scene removes. A new per-scene key must be added here or it survives
// resetSceneRecord.
constexpr std::array<const char*, 6> kSceneRecordKeys = {
    kLastShowTime,         kDailyCount,    kTriggerIndex,
    kLastShowTriggerIndex, kLastShowLevel, kLastTriggerLevel,
};

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

bool isEmpty(const OVInterstitialSceneInterceptor::Scene& scene) {
  return !scene || scene->empty();
}

// Seconds since the stored date; none when nothing is stored.
std::optional<double> secondsSince(const std::optional<int64_t>& wallMillis) {
  // Stored dates are in milliseconds while the rules work in seconds, hence the division. Keeping
  // "no date" apart from 0 matters: 0 would look like a show that happened just now.
  if (!wallMillis) return std::nullopt;
  return platform::Clock::nowSeconds() - static_cast<double>(*wallMillis) / 1000.0;
}

// Wraps the milliseconds in a "$date" object so that a date can be told from a plain number in the
// JSON.
Json dateOrNull(const std::optional<int64_t>& wallMillis) {
  if (!wallMillis) return nullptr;
  return Json{{"$date", *wallMillis}};
}

}  // namespace

OVInterstitialSceneInterceptor::OVInterstitialSceneInterceptor(Key) : dateFormatter_("yyyy-MM-dd") {
  // Trigger indexes and last-show levels restart with each new interceptor, while show times
  // survive and daily counts last until the day changes.
  resetSessionTriggerCounters();
  checkAndResetDailyCountIfNeeded();
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 场景拦截器初始化完成");
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 最小展示间隔: %.0f秒", minimumShowInterval_);
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 每日最大展示次数: %ld", maxDailyShows_);
}

OVInterstitialSceneInterceptor& OVInterstitialSceneInterceptor::sharedInterceptor() {
  return ref();
}

void OVInterstitialSceneInterceptor::load() { OVInterstitialTouchHook::install(); }

std::string OVInterstitialSceneInterceptor::sceneKey(const char* prefix, const std::string& scene) {
  return std::string(prefix) + "_" + scene;
}

// Decision.

bool OVInterstitialSceneInterceptor::shouldInterceptScene(
    const Scene& scene, int64_t currentLevel,
    std::optional<OVInterstitialInterceptReason>* reason) {
  ORVANE_ASSERT_MAIN_THREAD();
  // Cleared first, so after a false result the caller finds no reason left from an earlier call.
  if (reason) *reason = std::nullopt;
  // An invalid scene is blocked even when the interceptor is disabled, because this check comes
  // before decide reads that switch.
  if (isEmpty(scene)) {
    if (reason) *reason = OVInterstitialInterceptReasonSceneInvalid;
    return true;
  }
  return decide(*scene, currentLevel, reason);
}

bool OVInterstitialSceneInterceptor::shouldInterceptScene(const Scene& scene) {
  // Takes the level from the stored current level, for callers that do not have it at hand.
  return shouldInterceptScene(scene, defaults().integerForKey(kCurrentLevel), nullptr);
}

// Common exit for the blocking rules. It settles the pending trigger level too, so a blocked
// trigger is recorded just like an allowed one.
bool OVInterstitialSceneInterceptor::block(const std::string& scene, const char* why,
                                           std::optional<OVInterstitialInterceptReason>* reason) {
  if (reason) *reason = why;
  settle(scene);
  return true;
}

// Cheap, general checks come first, then the scene's own conditions. Returns true to block. A new
// rule should leave through block, so that the reason is set and the pending level is settled.
bool OVInterstitialSceneInterceptor::decide(const std::string& scene, int64_t level,
                                            std::optional<OVInterstitialInterceptReason>* reason) {
  // Switches off every rule below, the global cooldown included, and leaves any pending trigger
  // level unsettled.
  if (!interceptorEnabled_) return false;

  auto& switches = KVSDKStartupConfigManager::sharedManager();
  if (switches.isInterstitialGlobalCooldownEnabled()) {
    const double cooldown = switches.getInterstitialGlobalCooldownSeconds();
    const auto since = secondsSince(defaults().dateForKey(kGlobalLastShowTime));
    // Measured from the last show of any scene, and placed before the interceptable check, so it
    // also holds back scenes that are exempt from the rules below. Without an earlier show it does
    // not apply.
    if (cooldown > 0 && since && *since < cooldown) {
      return block(scene, OVInterstitialInterceptReasonGlobalCooldown, reason);
    }
  }

  if (!OVInterstitialScenes::isInterceptableScene(scene)) return false;
  checkAndResetDailyCountIfNeeded();

  const auto found =
      KVAdStrategyManager::sharedManager().getEnabledStrategyConditionsForSceneName(scene);
  // A missing strategy blocks the scene; an interceptable scene needs enabled conditions in order
  // to show.
  if (!found || !found->is_object()) {
    return block(scene, OVInterstitialInterceptReasonStrategyMissing, reason);
  }
  const Json& conditions = *found;

  const int64_t minimumLevel = ov_banner_integerValue(conditions, "cur_level");
  // A level below 1 counts as unknown and skips this rule. With a minimum of 5, level 3 is blocked
  // and level 5 passes.
  if (level >= 1 && level < minimumLevel) {
    return block(scene, OVInterstitialInterceptReasonCurLevel, reason);
  }

  // The rule exists only if the key is present. A present value of 0 or less does not switch it
  // off but selects the interceptor's own minimum interval; the rule is skipped only if that is
  // not positive either.
  if (const Json* value = KVJSONUtils::member(conditions, "ad_impression_interval")) {
    double interval = ov_interstitial_doubleValue(value);
    if (interval <= 0) interval = minimumShowInterval_;
    if (interval > 0 && isWithinInterval(scene, interval)) {
      return block(scene, OVInterstitialInterceptReasonImpressionInterval, reason);
    }
  }

  // Works like the interval: no key means no limit, and a value of 0 or less falls back to
  // maxDailyShows_. With a limit of 3, the fourth show of the day is blocked.
  if (const Json* value = KVJSONUtils::member(conditions, "ad_daily_limit")) {
    int64_t limit = ov_banner_integerValue(value);
    if (limit <= 0) limit = maxDailyShows_;
    if (limit > 0 && getTodayShowCount(scene) >= limit) {
      return block(scene, OVInterstitialInterceptReasonDailyLimit, reason);
    }
  }

  const int64_t lastShowLevel = defaults().integerForKey(sceneKey(kLastShowLevel, scene));
  // The two spacing rules count from a show at a level that meets the current minimum. If the
  // minimum is 10 and the last show was at level 8, neither applies. Without a minimum, any
  // recorded level above 0 will do.
  const bool shownAtEligibleLevel =
      minimumLevel > 0 ? lastShowLevel >= minimumLevel : lastShowLevel > 0;

  const int64_t timesInterval = ov_banner_integerValue(conditions, "ad_times_interval");
  const int64_t lastShowTrigger = defaults().integerForKey(sceneKey(kLastShowTriggerIndex, scene));
  const int64_t triggerIndex = defaults().integerForKey(sceneKey(kTriggerIndex, scene));
  // The current trigger is expected to be recorded already. With an interval of 2 and the last
  // show at trigger 4, triggers 5 and 6 give differences of 1 and 2 and are blocked; trigger 7
  // passes.
  if (timesInterval >= 1 && shownAtEligibleLevel && lastShowTrigger > 0 &&
      triggerIndex - lastShowTrigger <= timesInterval) {
    return block(scene, OVInterstitialInterceptReasonTimesInterval, reason);
  }

  const int64_t levelInterval = ov_banner_integerValue(conditions, "ad_level_interval");
  // Requires more than levelInterval levels since the last show: after a show at level 5 with an
  // interval of 2, levels 6 and 7 are blocked and level 8 passes. A current level below the last
  // show's gives a negative difference and is blocked as well.
  if (shownAtEligibleLevel && level > 0 && levelInterval > 0 && lastShowLevel > 0 &&
      level - lastShowLevel <= levelInterval) {
    return block(scene, OVInterstitialInterceptReasonLevelInterval, reason);
  }

  const double onlineTime = ov_interstitial_doubleValue(conditions, "online_time");
  if (onlineTime > 0) {
    const double lastTouch = defaults().doubleForKey(kLastTouchTime);
    // Idle time is what counts: the scene is blocked until onlineTime seconds have passed since
    // the last touch. With no touch recorded, idle is 0 and the scene is blocked.
    const double idle = lastTouch > 0 ? platform::Clock::nowSeconds() - lastTouch : 0;
    if (idle < onlineTime) return block(scene, OVInterstitialInterceptReasonOnlineTime, reason);
  }

  settle(scene);
  return false;
}

// Turns the level noted by recordSceneTrigger into the stored last trigger level, once per
// trigger. A second decision without a new trigger finds nothing pending and writes nothing.
void OVInterstitialSceneInterceptor::settle(const std::string& scene) {
  const auto pending = pendingTriggerLevels_.find(scene);
  if (pending == pendingTriggerLevels_.end()) return;
  // A level of 0 or less is dropped and the previously stored one stays.
  if (pending->second > 0)
    defaults().setInteger(pending->second, sceneKey(kLastTriggerLevel, scene));
  pendingTriggerLevels_.erase(pending);
  defaults().synchronize();
}

// Records.

void OVInterstitialSceneInterceptor::recordSceneTrigger(const Scene& scene, int64_t level) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (isEmpty(scene)) return;
  checkAndResetDailyCountIfNeeded();
  const std::string key = sceneKey(kTriggerIndex, *scene);
  defaults().setInteger(defaults().integerForKey(key) + 1, key);
  pendingTriggerLevels_[*scene] = level;
  defaults().synchronize();
}

// Updates all values the rules measure from, in one go: the global and scene times, the level, the
// daily count, the trigger index and the touch time.
void OVInterstitialSceneInterceptor::recordSceneShow(const Scene& scene) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (isEmpty(scene)) {
    KVLogUtils::warning(KVLogTagAd, "📱 [SceneInterceptor] 记录展示失败：场景参数无效");
    return;
  }
  // Must come before the count is read, otherwise the first show of a new day would be added to
  // the previous day's total.
  checkAndResetDailyCountIfNeeded();
  auto& store = defaults();
  const int64_t now = platform::Clock::nowMillis();
  store.setDate(now, kGlobalLastShowTime);
  store.setDate(now, sceneKey(kLastShowTime, *scene));
  // The level comes from the stored current level, not from the one passed to the decision. If it
  // is not positive, the scene keeps its earlier show level.
  const int64_t level = store.integerForKey(kCurrentLevel);
  if (level > 0) store.setInteger(level, sceneKey(kLastShowLevel, *scene));
  const std::string countKey = sceneKey(kDailyCount, *scene);
  const int64_t count = store.integerForKey(countKey) + 1;
  store.setInteger(count, countKey);
  // Freezes the trigger index at the moment of the show; later triggers raise only the running
  // index, and the difference is what the times rule tests.
  store.setInteger(store.integerForKey(sceneKey(kTriggerIndex, *scene)),
                   sceneKey(kLastShowTriggerIndex, *scene));
  // A show counts as a touch: the idle rule starts again after it.
  store.setDouble(platform::Clock::nowSeconds(), kLastTouchTime);
  store.synchronize();
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 📊 记录场景 %@ 展示，今日第 %ld 次", *scene,
                   count);
}

// Queries.

int64_t OVInterstitialSceneInterceptor::getTodayShowCount(const Scene& scene) {
  // Not a pure read: on a new day the stored counters are removed first, so a count from an
  // earlier day is not returned.
  checkAndResetDailyCountIfNeeded();
  if (isEmpty(scene)) return 0;
  return defaults().integerForKey(sceneKey(kDailyCount, *scene));
}

std::optional<int64_t> OVInterstitialSceneInterceptor::getLastShowTime(const Scene& scene) const {
  if (isEmpty(scene)) return std::nullopt;
  return defaults().dateForKey(sceneKey(kLastShowTime, *scene));
}

bool OVInterstitialSceneInterceptor::isWithinInterval(const Scene& scene,
                                                      double minimumInterval) const {
  // A scene that was not shown yet has no time and is never within an interval, however long.
  const auto since = secondsSince(getLastShowTime(scene));
  return since && *since < minimumInterval;
}

bool OVInterstitialSceneInterceptor::isExceedingDailyLimit(const Scene& scene, int64_t dailyLimit) {
  return dailyLimit > 0 && getTodayShowCount(scene) >= dailyLimit;
}

bool OVInterstitialSceneInterceptor::isWithinMinimumInterval(const Scene& scene) const {
  return isWithinInterval(scene, minimumShowInterval_);
}

bool OVInterstitialSceneInterceptor::isExceedingDailyLimit(const Scene& scene) {
  return getTodayShowCount(scene) >= maxDailyShows_;
}

// Resets.

void OVInterstitialSceneInterceptor::checkAndResetDailyCountIfNeeded() {
  const std::string today = dateFormatter_.stringFromDate(platform::Clock::nowMillis());
  const auto stored = defaults().stringForKey(kLastResetDate);
  if (stored && *stored == today) return;
  KVLogUtils::info(KVLogTagAd,
                   "📱 [SceneInterceptor] 🗓️ 检测到新的一天，重置每日计数器");
  resetDailyCounters();
  // Storing the day is what makes later calls on the same day return early; without it each call
  // would wipe the counts.
  defaults().setString(today, kLastResetDate);
  defaults().synchronize();
}

// Covers the scenes listed in OVInterstitialScenes; a count kept under any other name is not reset
// by the day change.
void OVInterstitialSceneInterceptor::resetDailyCounters() {
  for (const auto& scene : OVInterstitialScenes::allInterstitialScenes()) {
    defaults().removeObjectForKey(sceneKey(kDailyCount, scene));
  }
}

// Index, last-show index and last-show level have to go together: an old last-show index next to a
// restarted index would give a negative difference and block triggers that should pass.
void OVInterstitialSceneInterceptor::resetSessionTriggerCounters() {
  for (const auto& scene : OVInterstitialScenes::allInterstitialScenes()) {
    for (const char* prefix : {kTriggerIndex, kLastShowTriggerIndex, kLastShowLevel}) {
      defaults().removeObjectForKey(sceneKey(prefix, scene));
    }
  }
  defaults().synchronize();
}

void OVInterstitialSceneInterceptor::resetSceneRecord(const Scene& scene) {
  if (isEmpty(scene)) return;
  for (const char* prefix : kSceneRecordKeys)
    defaults().removeObjectForKey(sceneKey(prefix, *scene));
  KVLogUtils::debug(KVLogTagAd, "📱 [SceneInterceptor] 重置场景 %@ 的展示记录", *scene);
}

void OVInterstitialSceneInterceptor::resetAllSceneRecords() {
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 🔄 重置所有场景展示记录");
  // Removes the scene records one by one; the global show time belongs to no scene and is removed
  // separately, which also ends a running global cooldown.
  for (const auto& scene : OVInterstitialScenes::allInterstitialScenes()) resetSceneRecord(scene);
  defaults().removeObjectForKey(kGlobalLastShowTime);
  defaults().synchronize();
}

// Snapshot for diagnosis. It runs the real decision with the stored current level, so it can also
// settle a pending trigger level and reset the daily counts.
Json OVInterstitialSceneInterceptor::getSceneInterceptInfo(const Scene& scene) {
  if (isEmpty(scene)) return Json::object();
  const std::string& name = *scene;
  std::optional<OVInterstitialInterceptReason> reason;
  const bool wouldIntercept =
      shouldInterceptScene(scene, defaults().integerForKey(kCurrentLevel), &reason);
  const auto lastShow = getLastShowTime(scene);
  const auto since = secondsSince(lastShow);
  auto& store = defaults();
  return Json{
      {"scene", name},
      {"interceptorEnabled", interceptorEnabled_},
      {"wouldIntercept", wouldIntercept},
      {"reason", reason ? Json(*reason) : Json(nullptr)},
      {"lastShowTime", dateOrNull(lastShow)},
      {"timeSinceLastShow", since ? *since : 0.0},
      {"todayShowCount", getTodayShowCount(scene)},
      {"minimumShowInterval", minimumShowInterval_},
      {"maxDailyShows", maxDailyShows_},
      {"lastGlobalShowTime", dateOrNull(store.dateForKey(kGlobalLastShowTime))},
      {"triggerIndex", store.integerForKey(sceneKey(kTriggerIndex, name))},
      {"lastShowTriggerIndex", store.integerForKey(sceneKey(kLastShowTriggerIndex, name))},
      {"lastTriggerLevel", store.integerForKey(sceneKey(kLastTriggerLevel, name))},
      {"lastShowLevel", store.integerForKey(sceneKey(kLastShowLevel, name))},
      {"isInterceptableScene", OVInterstitialScenes::isInterceptableScene(scene)},
  };
}

// Settings.

void OVInterstitialSceneInterceptor::setInterceptorEnabled(bool enabled) {
  interceptorEnabled_ = enabled;
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 拦截器状态: %@", enabled ? "启用" : "禁用");
}

// Kept in memory only. In the decision it serves as the fallback for a scene whose interval is
// present but not positive; a positive interval in the strategy takes precedence.
void OVInterstitialSceneInterceptor::setMinimumShowInterval(double seconds) {
  minimumShowInterval_ = seconds;
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 最小展示间隔更新为: %.0f秒", seconds);
}

// Also an in-memory fallback, for a daily limit that is present but not positive. Lowering it
// below today's count blocks such scenes at the next decision.
void OVInterstitialSceneInterceptor::setMaxDailyShows(int64_t count) {
  maxDailyShows_ = count;
  KVLogUtils::info(KVLogTagAd, "📱 [SceneInterceptor] 每日最大展示次数更新为: %ld", count);
}

}  // namespace orvane
