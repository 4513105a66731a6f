/*
 * Stores the ad strategies by scene and decides from them whether an ad may show and which
 * start-up switches apply. The constructor stores a built-in start-up scene,
 * loadStrategyFromConfig adds scenes from a bundled file, and a successful response replaces
 * everything. One mutex guards both scene maps and the launch data, and methods ending in Locked
 * expect the caller to hold it. A show decision merges the chosen strategy's conditions into one
 * dictionary and checks them against the show records. The start-up switches are gathered under
 * the lock and handed to KVSDKStartupConfigManager after it is released.
 */
#include "sdk/ads/strategy/KVAdStrategyManager.h"

#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/system/Bundle.h"
#include "platform/system/Files.h"
#include "sdk/ads/strategy/KVAdStrategyShowRecords.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

// Must stay the name that the scene table maps to KVAdSceneSDKConfig (16), since
// startupConfigLocked looks the built-in scene up by that number.
constexpr const char* kSDKConfigSceneName = "SCENE_SDK_CONFIG";

// Condition keys whose text values are read as numbers.
constexpr std::array<std::string_view, 7> kNumericConditionKeys = {
    "cur_level",    "ad_level_interval",      "ad_times_interval", "ad_daily_limit",
    "ad_wait_time", "ad_impression_interval", "online_time",
};

// The start-up switch keys extracted from the start-up scene's conditions, in order; those with
// several spellings take the first one present.
struct StartupKey {
  std::string_view key;
  // Empty when the key is its own only spelling. A non-empty list is searched alone, so it has to
  // include the key itself.
  std::initializer_list<std::string_view> spellings;
};
const std::array<StartupKey, 15> kStartupKeys = {{
    {"sdk_config_log", {}},
    {"sdk_config_new_user_day", {}},
    {"sdk_config_user_switch", {}},
    {"sdk_config_us_privacy", {}},
    {"sdk_config_adjust_event", {}},
    {"sdk_config_sdk_type", {}},
    {"sdk_config_ad_track", {}},
    {"sdk_config_ad_load_track", {}},
    {"sdk_config_fb_ctl", {}},
    // The record's own dictionary form (the built-in strategy's) spells it out in full.
    {"sdk_config_fb_lv_event", {"sdk_config_fb_lv_event", "sdk_config_fb_level_event"}},
    {"sdk_config_firebase_event", {}},
    {"sdk_config_ismax_attr_gate",
     {"sdk_config_ismax_attr_gate", "sdk_config_ismax_gate", "sdk_config_ismax_timeout",
      "sdk_config_attribution_gate", "sdk_config_attribution_timeout", "ismax_attribution_gate",
      "ismax_attribution_timeout"}},
    {"sdk_config_inter_time_ctl",
     {"sdk_config_inter_time_ctl", "sdk_config_inter_time_control", "sdk_config_inter_time",
      "inter_time_ctl", "inter_time_control", "inter_cooldown", "interstitial_cooldown",
      "inter_cooldown_time"}},
    {"versionTip", {}},
    {"sdk_config_login_enabled", {}},
}};

// The number of a text by its decimal reading (0 when it has none), as an integer when whole.
Json numberFromText(const std::string& text) {
  // For example, "30" becomes the integer 30, while "2.5" stays the floating-point number 2.5.
  const double value = KVSDKStartupConfig::doubleFromString(text);
  const auto whole = static_cast<int64_t>(value);
  if (static_cast<double>(whole) == value && value > -9.2e18 && value < 9.2e18) return whole;
  return value;
}

// The enabled strategy with the highest rate; the first of equal rates wins.
const KVAdStrategy* chosenStrategy(const KVAdSceneStrategy& scene) {
  const KVAdStrategy* best = nullptr;
  // Starting at -1 lets a rate of 0 win, while a negative rate is never chosen. With enabled rates
  // 50, 100 and 100, the second strategy is returned, because an equal rate doesn't replace the
  // best one. The result points into the scene and lives no longer than it does.
  int64_t bestRate = -1;
  for (const KVAdStrategy& strategy : scene.strategy) {
    if (strategy.ad_status == 1 && strategy.rate > bestRate) {
      best = &strategy;
      bestRate = strategy.rate;
    }
  }
  return best;
}

// The chosen strategy's conditions as one dictionary; none without an enabled strategy.
std::optional<Json> flattenedConditions(const KVAdSceneStrategy& scene) {
  const KVAdStrategy* strategy = chosenStrategy(scene);
  if (!strategy) return std::nullopt;
  Json conditions = Json::object();
  // An enabled strategy without conditions gives an empty object, unlike none, which means that no
  // strategy was chosen.
  if (!strategy->ad_cond) return conditions;
  const KVAdCondition& condition = *strategy->ad_cond;
  // Of the named members, cur_level keeps its key, level_interval is handled below under another
  // key, and ad_mob_first is not passed on.
  if (condition.cur_level) conditions["cur_level"] = *condition.cur_level;
  if (condition.additionalConditions && condition.additionalConditions->is_object()) {
    for (const auto& [key, value] : condition.additionalConditions->items()) {
      conditions[key] = value;
    }
  }
  // An explicit "ad_level_interval" takes precedence; "level_interval" only fills the gap. With
  // level_interval 3 and no "ad_level_interval" the result holds 3, but with "ad_level_interval" 5
  // it stays 5.
  if (!conditions.contains("ad_level_interval")) {
    if (condition.level_interval) {
      conditions["ad_level_interval"] = *condition.level_interval;
    } else if (conditions.contains("level_interval")) {
      conditions["ad_level_interval"] = conditions["level_interval"];
    }
  }
  // Runs after the interval is filled in, so a text "3" copied from level_interval becomes a
  // number too. Values that are not text are left as they are.
  for (std::string_view key : kNumericConditionKeys) {
    auto found = conditions.find(key);
    if (found != conditions.end() && found->is_string()) {
      *found = numberFromText(found->get<std::string>());
    }
  }
  return conditions;
}

// Only an explicit 0 can switch a scene off, and a single 1 outweighs it. Statuses {0, 1} and {2}
// count as enabled, while {0} and {0, 2} count as disabled. A missing scene also counts as enabled
// here, so callers that need a stored scene must check for it themselves.
bool isEnabled(const KVAdSceneStrategy* scene) {
  if (!scene || scene->strategy.empty()) return true;
  bool anyOn = false;
  bool anyOff = false;
  for (const KVAdStrategy& strategy : scene->strategy) {
    anyOn = anyOn || strategy.ad_status == 1;
    anyOff = anyOff || strategy.ad_status == 0;
  }
  return anyOn || !anyOff;
}

// A missing member reads as 0, which the checks in shouldShowLocked take as no limit.
int64_t integerCondition(const Json& conditions, std::string_view key) {
  const Json* value = KVJSONUtils::member(conditions, key);
  return value ? KVSDKStartupConfig::integerFromValue(*value) : 0;
}

double doubleCondition(const Json& conditions, std::string_view key) {
  const Json* value = KVJSONUtils::member(conditions, key);
  return value ? KVSDKStartupConfig::doubleFromValue(*value) : 0;
}

// The start-up switches of one strategy's conditions, added to `values`.
void extractStartupValues(const Json& conditions, Json& values) {
  // Called once per strategy with the same `values`, so a later strategy overwrites a switch that
  // an earlier one set.
  for (const StartupKey& startup : kStartupKeys) {
    if (startup.spellings.size() == 0) {
      if (const Json* value = KVJSONUtils::member(conditions, startup.key)) {
        values[std::string(startup.key)] = *value;
      }
      continue;
    }
    for (std::string_view spelling : startup.spellings) {
      if (const Json* value = KVJSONUtils::member(conditions, spelling)) {
        // The value is stored under the main key whichever spelling was found: "inter_cooldown"
        // ends up as "sdk_config_inter_time_ctl".
        values[std::string(startup.key)] = *value;
        // Without this stop, a later spelling in the list would overwrite the preferred one.
        break;
      }
    }
  }
}

}  // namespace

KVAdStrategyManager::KVAdStrategyManager(Key) {
  KVLogUtils::info(KVLogTagGeneral, "[AdStrategyManager] 广告策略管理器初始化");
  // Runs first, so the start-up scene is in place before a file or a response has been read.
  initializeDefaultStrategies();
  KVLogUtils::info(KVLogTagGeneral, "[AdStrategyManager] 加载用户行为数据");
  initializeUserBehaviorData();
}

KVAdStrategyManager& KVAdStrategyManager::sharedManager() { return ref(); }

KVAdScene KVAdStrategyManager::sceneFromName(const std::optional<std::string>& name) {
  return KVAdSceneFromName(name);
}

std::string KVAdStrategyManager::sceneNameForScene(KVAdScene scene) const {
  return KVAdSceneName(scene);
}

void KVAdStrategyManager::initializeDefaultStrategies() {
  KVAdSceneStrategy scene;
  scene.scene_name = Json(kSDKConfigSceneName);
  scene.scene_desc = Json("默认SDK配置场景");
  scene.country = Json("ALL");
  scene.user_type = 3;
  KVAdStrategy& strategy = scene.strategy.emplace_back();
  strategy.strategy_id = Json("DEFAULT_SDK_CONFIG");
  strategy.ad_status = 1;
  strategy.rate = 100;
  // The switches go into additionalConditions because startupConfigLocked reads them from there;
  // built-in and received scenes thus take the same path.
  strategy.ad_cond.emplace().additionalConditions = getDefaultSDKStartupConfig().toDictionary();
  std::lock_guard lock(mutex_);
  storeLocked(scene);
  KVLogUtils::info(KVLogTagGeneral,
                   "[AdStrategyManager] 已初始化默认SDK配置场景策略，包含 %lu 个策略",
                   static_cast<unsigned long>(scene.strategy.size()));
}

// Both maps share one constant copy of the scene. Names outside the scene table all get number 1,
// so the last one stored is the one found under that number, while each stays reachable by its own
// name. A scene without a text name is stored by number only.
void KVAdStrategyManager::storeLocked(const KVAdSceneStrategy& scene) {
  auto stored = std::make_shared<const KVAdSceneStrategy>(scene);
  const std::optional<std::string> name = scene.sceneName();
  // The number entry takes its copy of the pointer before the name entry moves it away.
  byNumber_[sceneFromName(name)] = stored;
  if (name) byName_[*name] = std::move(stored);
}

// The pointer is borrowed from the map, so it may only be used while the lock is held; an update
// can release the scene.
const KVAdSceneStrategy* KVAdStrategyManager::byNameLocked(const std::string& name) const {
  auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second.get();
}

const KVAdSceneStrategy* KVAdStrategyManager::byNumberLocked(KVAdScene scene) const {
  auto found = byNumber_.find(scene);
  return found == byNumber_.end() ? nullptr : found->second.get();
}

std::optional<Json> KVAdStrategyManager::conditionsLocked(const std::string& name) const {
  // Empty text is what a number without a name turns into, and it finds no conditions.
  const KVAdSceneStrategy* scene = name.empty() ? nullptr : byNameLocked(name);
  return scene ? flattenedConditions(*scene) : std::nullopt;
}

std::optional<Json> KVAdStrategyManager::getEnabledStrategyConditionsForSceneName(
    const std::optional<std::string>& name) const {
  if (!name) return std::nullopt;
  std::lock_guard lock(mutex_);
  return conditionsLocked(*name);
}

// The lookup goes through the name, so a number without one, such as 1 or 15, gives none even when
// a scene is stored under that number.
std::optional<Json> KVAdStrategyManager::getConditionForScene(KVAdScene scene) const {
  const std::string name = sceneNameForScene(scene);
  if (name.empty()) return std::nullopt;
  return getEnabledStrategyConditionsForSceneName(name);
}

bool KVAdStrategyManager::isAdEnabledForScene(KVAdScene scene) const {
  std::lock_guard lock(mutex_);
  return isEnabled(byNumberLocked(scene));
}

// The scene is found by number and its conditions by name. The player's level takes no part in the
// decision.
bool KVAdStrategyManager::shouldShowAdForScene(KVAdScene scene, int64_t /*userLevel*/,
                                               double onlineTime) {
  std::lock_guard lock(mutex_);
  return shouldShowLocked(byNumberLocked(scene), conditionsLocked(sceneNameForScene(scene)), scene,
                          std::to_string(scene), onlineTime);
}

bool KVAdStrategyManager::shouldShowAdForSceneName(const std::optional<std::string>& name,
                                                   int64_t /*userLevel*/, double onlineTime) {
  std::lock_guard lock(mutex_);
  const KVAdSceneStrategy* scene = name ? byNameLocked(*name) : nullptr;
  // The show records are kept by number, so names outside the scene table share the records of
  // number 1.
  return shouldShowLocked(scene, name ? conditionsLocked(*name) : std::nullopt, sceneFromName(name),
                          name.value_or("(null)"), onlineTime);
}

// Each condition can only refuse, and the first refusal ends the check. A condition that is
// missing, zero or negative is skipped.
bool KVAdStrategyManager::shouldShowLocked(const KVAdSceneStrategy* scene,
                                           const std::optional<Json>& conditions, KVAdScene number,
                                           const std::string& label, double onlineTime) const {
  if (!isEnabled(scene)) {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategyManager] 场景 %@ 的广告被策略(ad_status)禁用",
                        label);
    return false;
  }
  // isEnabled lets a missing scene through, so it is refused here with a log message of its own.
  if (!scene) {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategyManager] 未找到场景策略: %@", label);
    return false;
  }
  // An enabled scene without conditions has nothing left to check.
  if (!conditions || !conditions->is_object() || conditions->empty()) return true;
  const int64_t now = platform::Clock::nowMillis();
  const int64_t launches = KVAdStrategyShowRecords::launchCount();

  const int64_t launchTimes = integerCondition(*conditions, "launch_times");
  // With "launch_times" 3, launches 1 and 2 are refused and launch 3 is the first to pass.
  if (launchTimes >= 1 && launches < launchTimes) return false;

  const int64_t dailyLimit = integerCondition(*conditions, "ad_daily_limit");
  if (dailyLimit >= 1 && KVAdStrategyShowRecords::isDailyLimitReached(number, dailyLimit)) {
    return false;
  }

  const int64_t dayInterval = integerCondition(*conditions, "ad_day_interval");
  if (dayInterval >= 1) {
    const std::optional<int64_t> lastShow = KVAdStrategyShowRecords::lastShowTime(number);
    // Days are elapsed time, not calendar dates: milliseconds are divided by 1000 and then 86400.
    // With an interval of 1, a show 23 hours ago gives about 0.96 and is refused, while one
    // exactly 24 hours ago passes. A scene with no recorded show passes.
    if (lastShow &&
        static_cast<double>(now - *lastShow) / 1000 / 86400 < static_cast<double>(dayInterval)) {
      return false;
    }
  }

  const int64_t timesInterval = integerCondition(*conditions, "ad_times_interval");
  if (timesInterval >= 1) {
    const int64_t lastShowLaunch = KVAdStrategyShowRecords::lastShowLaunch(number);
    // The interval counts the launches to leave out after a show. With an interval of 2 and the
    // last show in launch 5, launches 5, 6 and 7 are refused and launch 8 passes.
    if (lastShowLaunch >= 1 && launches >= 1 && launches - lastShowLaunch <= timesInterval) {
      return false;
    }
  }

  const double waitTime = doubleCondition(*conditions, "ad_wait_time");
  if (waitTime > 0) {
    const std::optional<int64_t> lastLaunch = KVAdStrategyShowRecords::lastLaunchTime();
    // The wait is in seconds and the clock in milliseconds, hence the division. With a wait of 30,
    // a request 29.5 seconds after the recorded launch is refused.
    if (lastLaunch && static_cast<double>(now - *lastLaunch) / 1000 < waitTime) return false;
  }

  const double requiredOnline = doubleCondition(*conditions, "online_time");
  // `onlineTime` comes from the caller and must be in the same unit as the condition; reaching the
  // required value exactly is enough.
  return requiredOnline <= 0 || onlineTime >= requiredOnline;
}

void KVAdStrategyManager::reportLevelBehavior(KVAdScene scene, int64_t level, double onlineTime,
                                              const LevelBehaviorCompletion& completion) {
  KVLogUtils::info(KVLogTagGeneral,
                   "[AdStrategyManager] 上报关卡行为: scene=%ld, level=%ld, onlineTime=%.1f", scene,
                   level, onlineTime);
  // This call and the next each take and release the lock, so a strategy update can fall between
  // them. The completion then runs on the calling thread without the lock and may call the manager
  // again.
  const bool shouldShow = shouldShowAdForScene(scene, level, onlineTime);
  const std::optional<Json> conditions = getConditionForScene(scene);
  if (completion) completion(shouldShow, conditions);
}

void KVAdStrategyManager::updateAdShowRecord(KVAdScene scene, int64_t level) {
  KVLogUtils::info(KVLogTagGeneral, "[AdStrategyManager] 更新广告展示记录: scene=%ld, level=%ld",
                   scene, level);
  // shouldShowLocked reads the show records under the same lock, so a show is not recorded in the
  // middle of a decision. The level is only logged.
  std::lock_guard lock(mutex_);
  KVAdStrategyShowRecords::recordShow(scene);
}

void KVAdStrategyManager::updateStrategiesFromResponse(
    const std::optional<KVAdStrategyResponse>& response) {
  // A missing or failed response returns before anything is cleared, so the strategies already
  // stored stay in use.
  if (!response) {
    KVLogUtils::error(KVLogTagGeneral, "[AdStrategyManager] 广告策略响应为空，无法更新策略数据");
    return;
  }
  if (!response->isSuccess()) {
    KVLogUtils::error(KVLogTagGeneral,
                      "[AdStrategyManager] 广告策略接口调用失败，code: %ld, message: %@",
                      response->code, response->message);
    return;
  }
  size_t loaded = 0;
  {
    // Clearing and refilling happen under one lock, so readers see either the old set or the new
    // one. The built-in start-up scene is cleared as well; if the response brings no replacement,
    // startupConfigLocked falls back to the default switches.
    std::lock_guard lock(mutex_);
    byNumber_.clear();
    byName_.clear();
    for (const KVAdSceneStrategy& scene : response->data) {
      storeLocked(scene);
      ++loaded;
    }
  }
  KVLogUtils::info(KVLogTagGeneral,
                   "[AdStrategyManager] 策略数据更新完成，成功加载 %ld/%lu 个场景策略",
                   static_cast<long>(loaded), static_cast<unsigned long>(response->data.size()));
}

std::optional<KVSDKStartupConfig> KVAdStrategyManager::startupConfigLocked() const {
  const KVAdSceneStrategy* scene = byNumberLocked(KVAdSceneSDKConfig);
  if (!scene) {
    KVLogUtils::warning(KVLogTagGeneral,
                        "[AdStrategyManager] 容错检查也未找到SDK配置策略，使用默认配置");
    return getDefaultSDKStartupConfig();
  }
  Json values = Json::object();
  int64_t index = 0;
  // Every strategy of the scene contributes, whatever its ad_status or rate, unlike in
  // flattenedConditions. If the first sets "sdk_config_log" and the second sets it again, the
  // second value is kept.
  for (const KVAdStrategy& strategy : scene->strategy) {
    if (strategy.ad_cond && strategy.ad_cond->additionalConditions) {
      extractStartupValues(*strategy.ad_cond->additionalConditions, values);
    } else {
      KVLogUtils::warning(KVLogTagGeneral, "[AdStrategyManager] 策略 %ld 缺少additionalConditions",
                          index);
    }
    ++index;
  }
  // Strategies that carry none of the known switches are treated like a missing scene.
  if (values.empty()) {
    KVLogUtils::warning(KVLogTagGeneral,
                        "[AdStrategyManager] SDK配置场景中未找到配置参数，使用默认配置");
    return getDefaultSDKStartupConfig();
  }
  // This is the one path that can return none; applySDKStartupConfig then applies the default
  // configuration.
  std::optional<KVSDKStartupConfig> config = KVSDKStartupConfig::configFromDictionary(values);
  if (!config) KVLogUtils::error(KVLogTagGeneral, "[AdStrategyManager] ❌ SDK配置对象创建失败");
  return config;
}

std::optional<KVSDKStartupConfig> KVAdStrategyManager::currentSDKStartupConfig() const {
  std::lock_guard lock(mutex_);
  return startupConfigLocked();
}

// Reading through this method also applies the result; currentSDKStartupConfig only reads.
std::optional<KVSDKStartupConfig> KVAdStrategyManager::getSDKStartupConfig() {
  std::optional<KVSDKStartupConfig> config = currentSDKStartupConfig();
  // The switch store runs on its own queue; it is never called with the lock held.
  applySDKStartupConfig(config);
  return config;
}

void KVAdStrategyManager::applySDKStartupConfiguration() {
  // The call itself does the applying, and the result only selects the log message. The default
  // configuration has been applied even when the warning is logged.
  if (getSDKStartupConfig()) {
    KVLogUtils::info(KVLogTagGeneral, "[AdStrategyManager] SDK启动配置应用完成");
  } else {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategyManager] 未能获取SDK启动配置");
  }
}

void KVAdStrategyManager::applySDKStartupConfig(
    const std::optional<KVSDKStartupConfig>& config) const {
  if (config) {
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  } else {
    KVSDKStartupConfigManager::sharedManager().applyDefaultSDKStartupConfig();
  }
}

KVSDKStartupConfig KVAdStrategyManager::getDefaultSDKStartupConfig() {
  // The defaults pass through the same dictionary reader as received values. The keys
  // "sdk_config_inter_time_ctl", "versionTip" and "sdk_config_login_enabled" have no entry here
  // and are left to that reader.
  const Json defaults = {
      {"sdk_config_log", true},          {"sdk_config_new_user_day", 7},
      {"sdk_config_user_switch", true},  {"sdk_config_us_privacy", false},
      {"sdk_config_adjust_event", ""},   {"sdk_config_sdk_type", "IS&MAX"},
      {"sdk_config_ad_track", true},     {"sdk_config_ad_load_track", true},
      {"sdk_config_fb_ctl", "0;2;100"},  {"sdk_config_fb_lv_event", ""},
      {"sdk_config_ismax_attr_gate", 5}, {"sdk_config_firebase_event", ""},
  };
  return KVSDKStartupConfig::configFromDictionary(defaults).value_or(KVSDKStartupConfig{});
}

void KVAdStrategyManager::initializeAdStrategy() {
  KVLogUtils::info(KVLogTagGeneral, "[AdStrategyManager] 初始化广告策略");
  // Has no effect when the constructor has already counted the launch.
  initializeUserBehaviorData();
  size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    // Counts scene numbers, so several names that share number 1 count once.
    count = byNumber_.size();
  }
  KVLogUtils::info(KVLogTagGeneral,
                   "[AdStrategyManager] 广告策略初始化完成，当前策略数量: %lu (等待网络接口更新)",
                   static_cast<unsigned long>(count));
}

// Adds to the stored scenes and replaces those with the same name or number, without clearing the
// rest. Each early return leaves the strategies as they were.
void KVAdStrategyManager::loadStrategyFromConfig() {
  std::optional<std::filesystem::path> path;
  if (auto bundle = platform::Bundle::mainBundle()) {
    path = bundle->pathForResource("sdk_config_mediation", "json");
  }
  // A missing main bundle and a missing resource both end here.
  if (!path) {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategyManager] 配置文件不存在，使用默认策略");
    return;
  }
  const std::optional<std::string> text = platform::Files::readFile(*path);
  if (!text) {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategyManager] 配置文件读取失败，使用默认策略");
    return;
  }
  const std::optional<Json> document = KVJSONUtils::objectFromJSONString(*text);
  if (!document) {
    KVLogUtils::warning(KVLogTagGeneral, "[AdStrategyManager] 配置文件解析失败: %@，使用默认策略",
                        path->string());
    return;
  }
  const Json* config = KVJSONUtils::member(*document, "ad_strategy_config");
  if (!config) {
    KVLogUtils::info(KVLogTagGeneral,
                     "[AdStrategyManager] 配置文件中未找到广告策略配置，使用默认策略");
    return;
  }
  const std::optional<Json> scenes = KVJSONUtils::safeArrayFromDictionary(*config, "scenes");
  if (!scenes) return;
  for (const Json& element : *scenes) {
    std::optional<KVAdSceneStrategy> scene =
        KVAdSceneStrategy::sceneStrategyFromDictionary(element);
    // An element that is not an object is skipped, and the remaining scenes still load.
    if (!scene) continue;
    KVLogUtils::info(KVLogTagGeneral, "[AdStrategyManager] 加载场景策略: %@ - %@",
                     scene->scene_name, scene->scene_desc);
    // The lock is taken for each scene separately, so a reader can see the file partly loaded,
    // unlike a response update.
    std::lock_guard lock(mutex_);
    storeLocked(*scene);
  }
}

void KVAdStrategyManager::initializeUserBehaviorData() {
  std::lock_guard lock(mutex_);
  // The constructor and initializeAdStrategy both call this method; the flag keeps one run of the
  // app from being counted as two launches. Checking and setting it under the lock also covers
  // calls from different threads.
  if (launchCounted_) return;
  const KVAdStrategyShowRecords::Launch launch = KVAdStrategyShowRecords::countLaunch();
  appInstallTime_ = launch.installTime;
  appLaunchCount_ = launch.launchCount;
  launchCounted_ = true;
  KVLogUtils::info(KVLogTagGeneral, "[AdStrategyManager] 启动次数: %ld", appLaunchCount_);
}

// Returns a copy of the map. The scenes in it are shared but constant, so the caller can read them
// without the lock, and they stay alive after an update replaces them.
KVAdStrategyManager::SceneStrategies KVAdStrategyManager::sceneStrategies() const {
  std::lock_guard lock(mutex_);
  return byNumber_;
}

double KVAdStrategyManager::appInstallTime() const {
  std::lock_guard lock(mutex_);
  return appInstallTime_;
}

int64_t KVAdStrategyManager::appLaunchCount() const {
  std::lock_guard lock(mutex_);
  return appLaunchCount_;
}

}  // namespace orvane
