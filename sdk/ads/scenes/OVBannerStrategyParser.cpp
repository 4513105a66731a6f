/*
 * Decides whether a banner scene may show, from per-scene conditions kept in bannerStrategies_.
 * The table is filled in bulk by fetch and parse, or one scene at a time when a lookup misses and
 * the strategy manager knows the scene. All readers and canShowBannerScene go through
 * getBannerConfigForScene, so asking a question can itself add to the table. The wait and limit
 * rules also depend on the show records, which grow only when a caller reports a show through
 * updateLastShowTimeForScene or incrementTodayShowCountForScene; a positive answer from
 * canShowBannerScene records nothing.
 */
#include "sdk/ads/scenes/OVBannerStrategyParser.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/base/Clock.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/OVConditionValues.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;

// Used only to warn about unexpected keys. A field read by a new getter belongs here too,
// otherwise each validation of a config that carries it logs a warning.
constexpr std::array<std::string_view, 6> kKnownFields = {
    "cur_level",         "ad_wait_time",         "ad_daily_limit",
    "ad_impression_pos", "ad_banner_short_show", "ad_mob_first"};

// Scenes loaded up front by the fetch; other scenes enter the table through
// getBannerConfigForScene.
constexpr std::array<const char*, 2> kFetchedScenes = {"SCENE_BANNER_INIT",
                                                       "SCENE_BANNER_LEVEL_ENTER"};

}  // namespace

OVBannerStrategyParser::OVBannerStrategyParser(Key) : dayFormat_("yyyy-MM-dd") { loadCachedData(); }

// Runs synchronously: past the empty-completion check, each path calls the completion exactly once
// before returning, so the callback may read the new table straight away.
void OVBannerStrategyParser::fetchAndParseBannerStrategyWithCompletion(
    const Completion& completion) {
  KVLogUtils::info(kTag, "🔄 开始从广告策略接口获取Banner策略数据");
  if (!completion) {
    KVLogUtils::error(kTag, "❌ fetchAndParseBannerStrategyWithCompletion: completion回调为空");
    return;
  }
  // The manager can be null while it is being torn down; that is reported as an error and the
  // current table stays as it was.
  const auto manager = KVAdStrategyManager::sharedUnlessTearingDown();
  if (!manager) {
    completion(false, Error::withDescription(kErrorDomain, kErrorStrategyManagerUnavailable,
                                             "无法获取KVAdStrategyManager实例"));
    return;
  }
  Json strategies = Json::object();
  for (const char* scene : kFetchedScenes) {
    const std::optional<Json> conditions = manager->getEnabledStrategyConditionsForSceneName(scene);
    // A scene without usable conditions is left out and is not an error. With neither scene found,
    // an empty object is parsed, the table becomes empty and the fetch still reports success.
    if (conditions && conditions->is_object()) {
      strategies[scene] = *conditions;
      KVLogUtils::info(kTag, "✅ 获取%@策略成功", scene);
    }
  }
  if (!parseBannerStrategy(strategies)) {
    completion(false,
               Error::withDescription(kErrorDomain, kErrorParseFailed, "Banner策略解析失败"));
    return;
  }
  KVLogUtils::info(kTag, "✅ Banner策略获取和解析成功");
  completion(true, std::nullopt);
}

// Replaces the table instead of merging into it, so scenes added earlier by lazy lookups are
// dropped and get looked up again when next asked for.
bool OVBannerStrategyParser::parseBannerStrategy(const Json& strategies) {
  KVLogUtils::info(kTag, "📋 开始解析Banner广告策略数据");
  if (!strategies.is_object()) {
    KVLogUtils::error(kTag, "❌ Banner策略数据无效");
    return false;
  }
  // Emptied only after the type check, which is what keeps the old table intact on invalid input.
  bannerStrategies_ = Json::object();
  for (const auto& [scene, config] : strategies.items()) {
    if (!config.is_object()) continue;
    if (validateBannerConfig(config, scene)) {
      bannerStrategies_[scene] = config;
      KVLogUtils::info(kTag, "✅ 解析Banner场景策略成功 - %@", scene);
    } else {
      KVLogUtils::warning(kTag, "⚠️ Banner场景策略配置无效 - %@", scene);
    }
  }
  saveCachedData();
  KVLogUtils::info(kTag, "✅ Banner策略解析完成，共解析 %lu 个场景",
                   static_cast<unsigned long>(bannerStrategies_.size()));
  return true;
}

// The result depends on the type alone; the walk over the keys exists for the warnings. One config
// with two unknown keys logs two warnings and still returns true.
bool OVBannerStrategyParser::validateBannerConfig(const Json& config,
                                                  const std::string& scene) const {
  if (!config.is_object()) return false;
  for (const auto& [key, value] : config.items()) {
    bool known = false;
    for (std::string_view field : kKnownFields) known = known || key == field;
    if (!known)
      KVLogUtils::warning(kTag, "⚠️ 未知Banner配置字段: %@ - 场景: %@", key, scene);
  }
  return true;
}

// Returns a copy, so a caller may keep it across a later parse or clear. A miss is not remembered:
// the next call asks the manager again.
std::optional<Json> OVBannerStrategyParser::getBannerConfigForScene(
    const std::optional<std::string>& scene) {
  if (!scene || scene->empty()) {
    KVLogUtils::error(kTag, "❌ 获取Banner配置失败: 场景名称为空");
    return std::nullopt;
  }
  std::optional<Json> config;
  // The table wins over the manager, so a stored scene keeps its conditions until the next parse
  // or clear.
  if (const Json* stored = KVJSONUtils::member(bannerStrategies_, *scene)) {
    config = *stored;
  } else if (const auto manager = KVAdStrategyManager::sharedUnlessTearingDown()) {
    std::optional<Json> found = manager->getEnabledStrategyConditionsForSceneName(*scene);
    if (found && found->is_object() && validateBannerConfig(*found, *scene)) {
      // The copy into the table must come before the move on the next line, which leaves the found
      // value unspecified.
      bannerStrategies_[*scene] = *found;
      config = std::move(found);
    }
  }
  if (!config) {
    KVLogUtils::warning(kTag, "⚠️ 未找到Banner配置 - 场景: %@", *scene);
    return std::nullopt;
  }
  KVLogUtils::info(kTag, "📋 获取Banner配置成功 - 场景: %@", *scene);
  return config;
}

// Checks level, wait time and daily limit in that order and stops at the first failure. A rule
// whose value is missing or below 1 is skipped, and a scene without a config, including an empty
// name, may show.
bool OVBannerStrategyParser::canShowBannerScene(const std::optional<std::string>& scene,
                                                int64_t currentLevel, double lastShowTime) {
  const std::string name = scene.value_or("");
  KVLogUtils::info(kTag, "🔍 检查Banner展示条件 - 场景: %@, 关卡: %ld", name,
                   static_cast<long>(currentLevel));
  const std::optional<Json> config = getBannerConfigForScene(scene);
  if (!config) {
    KVLogUtils::warning(kTag, "⚠️ 无Banner配置，允许展示 - 场景: %@", name);
    return true;
  }
  const int64_t requiredLevel = ov_banner_integerValue(*config, "cur_level");
  // The required level itself passes: with cur_level 5, level 4 is refused and level 5 goes on.
  if (requiredLevel > 0 && currentLevel < requiredLevel) {
    KVLogUtils::info(kTag, "❌ 关卡不满足 - 当前: %ld, 需要: %ld", static_cast<long>(currentLevel),
                     static_cast<long>(requiredLevel));
    return false;
  }
  const int64_t waitTime = ov_banner_integerValue(*config, "ad_wait_time");
  if (waitTime >= 1) {
    // A positive time from the caller takes precedence over the recorded one. If both are absent,
    // last is 0 and the test below lets the scene through.
    const double last = lastShowTime > 0 ? lastShowTime : getLastShowTimeForScene(name);
    const double elapsed = platform::Clock::nowSeconds() - last;
    // With a wait of 30, a show 10 seconds ago is refused with 20 seconds left; at exactly 30
    // seconds the rule passes.
    if (last > 0 && elapsed < static_cast<double>(waitTime)) {
      KVLogUtils::info(kTag, "❌ 等待时间不满足 - 剩余: %.0f秒",
                       static_cast<double>(waitTime) - elapsed);
      return false;
    }
  }
  const int64_t dailyLimit = ov_banner_integerValue(*config, "ad_daily_limit");
  if (dailyLimit >= 1) {
    const int64_t today = getTodayShowCountForScene(name);
    // The count covers shows already recorded, so a limit of 2 allows two shows and refuses the
    // third.
    if (today >= dailyLimit) {
      KVLogUtils::info(kTag, "❌ 每日限制已达 - 今日: %ld, 限制: %ld", static_cast<long>(today),
                       static_cast<long>(dailyLimit));
      return false;
    }
  }
  KVLogUtils::info(kTag, "✅ Banner展示条件满足 - 场景: %@", name);
  return true;
}

// Folds a missing config, a missing field and values below 1 into -1, the same threshold
// canShowBannerScene uses to skip the rule.
int64_t OVBannerStrategyParser::getBannerWaitTimeForScene(const std::optional<std::string>& scene) {
  const std::optional<Json> config = getBannerConfigForScene(scene);
  const int64_t value = config ? ov_banner_integerValue(*config, "ad_wait_time") : 0;
  return value >= 1 ? value : -1;
}

int64_t OVBannerStrategyParser::getBannerDailyLimitForScene(
    const std::optional<std::string>& scene) {
  const std::optional<Json> config = getBannerConfigForScene(scene);
  const int64_t value = config ? ov_banner_integerValue(*config, "ad_daily_limit") : 0;
  return value >= 1 ? value : -1;
}

std::string OVBannerStrategyParser::getBannerPositionForScene(
    const std::optional<std::string>& scene) {
  const std::optional<Json> config = getBannerConfigForScene(scene);
  const std::optional<std::string> position =
      config ? KVJSONUtils::stringMember(*config, "ad_impression_pos") : std::nullopt;
  // An empty position string is treated like a missing one and gives the default.
  return position && !position->empty() ? *position : kDefaultPosition;
}

bool OVBannerStrategyParser::isBannerShortShowEnabledForScene(
    const std::optional<std::string>& scene) {
  const std::optional<Json> config = getBannerConfigForScene(scene);
  return config && ov_banner_boolValue(*config, "ad_banner_short_show");
}

bool OVBannerStrategyParser::isAdMobFirstForScene(const std::optional<std::string>& scene) {
  const std::optional<Json> config = getBannerConfigForScene(scene);
  return config && ov_banner_boolValue(*config, "ad_mob_first");
}

// The day is part of the key, so counts start again at 0 when the formatted day changes, without
// any reset step.
std::string OVBannerStrategyParser::todayKey(const std::string& scene) const {
  return scene + "_" + dayFormat_.stringFromDate(platform::Clock::nowMillis());
}

// Uses find instead of operator[], so reading a count does not create an entry.
int64_t OVBannerStrategyParser::getTodayShowCountForScene(const std::string& scene) const {
  const auto found = dailyShowCounts_.find(todayKey(scene));
  return found == dailyShowCounts_.end() ? 0 : found->second;
}

void OVBannerStrategyParser::incrementTodayShowCountForScene(const std::string& scene) {
  dailyShowCounts_[todayKey(scene)] = getTodayShowCountForScene(scene) + 1;
  saveCachedData();
}

double OVBannerStrategyParser::getLastShowTimeForScene(const std::string& scene) const {
  const auto found = lastShowTimes_.find(scene);
  return found == lastShowTimes_.end() ? 0 : found->second;
}

// The one call to make after a show: it sets the time for the wait rule and, through the
// increment, the count for the daily limit. Calling the increment as well would count the show
// twice.
void OVBannerStrategyParser::updateLastShowTimeForScene(const std::string& scene) {
  lastShowTimes_[scene] = platform::Clock::nowSeconds();
  incrementTodayShowCountForScene(scene);
}

// Drops the show records along with the conditions, so running waits and used-up limits are
// forgotten too. Later lookups fill the table from the manager again.
void OVBannerStrategyParser::clearAllStrategies() {
  bannerStrategies_ = Json::object();
  dailyShowCounts_.clear();
  lastShowTimes_.clear();
  saveCachedData();
}

void OVBannerStrategyParser::loadCachedData() {
  KVLogUtils::info(kTag, "📋 加载Banner策略缓存数据");
}

void OVBannerStrategyParser::saveCachedData() {
  KVLogUtils::info(kTag, "💾 保存Banner策略缓存数据");
}

}  // namespace orvane
