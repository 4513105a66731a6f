/*
 * Keeps a filtered set of native ad settings per scene and answers typed questions about it. A
 * fetch gathers the conditions of two scenes from the strategy manager into one object and hands
 * it to the parse, which drops invalid entries and swaps the result in as a whole. The readers go
 * through one lookup that copies a single value out under the mutex and then convert it or fall
 * back to a default. Types are checked at the parse, so the readers rely on what it let in.
 */
#include "sdk/ads/strategy/OVNativeStrategyParser.h"

#include <utility>

#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagNative;

// A boolean passes as a number, so a "max_show_count" of true is kept and later reads as 1.
bool isNumber(const Json& value) { return value.is_number() || value.is_boolean(); }

bool isValidSettings(const Json& settings) {
  // Only the presence of "enabled" matters here. Even a null is accepted, and booleanValue later
  // reads it as no.
  if (!settings.is_object() || !settings.contains("enabled")) return false;
  if (const Json* position = KVJSONUtils::member(settings, "position");
      position && !position->is_string()) {
    return false;
  }
  // A key that is absent is fine, since its reader has a default. A key present with null is
  // refused, as null is not a number.
  for (const char* key : {"wait_time", "max_show_count", "cooldown_time", "priority"}) {
    const Json* value = KVJSONUtils::member(settings, key);
    if (value && !isNumber(*value)) return false;
  }
  return true;
}

// The boolean value of a setting: a number is yes when not zero, a text by the platform's
// string-to-boolean rule; anything else is no.
bool booleanValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Compared as a double, so 0.5 counts as yes; a cast to an integer first would make it 0 and so
  // no.
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    return KVSDKStartupConfig::boolFromString(value.get_ref<const std::string&>());
  }
  return false;
}

}  // namespace

OVNativeStrategyParser& OVNativeStrategyParser::sharedParser() { return ref(); }

void OVNativeStrategyParser::fetchAndParseNativeStrategyWithCompletion(
    const Completion& completion) {
  if (!completion) {
    KVLogUtils::warning(kTag, "[OVNativeStrategyParser] 完成回调为空，不获取原生广告策略");
    return;
  }
  const auto manager = KVAdStrategyManager::sharedUnlessTearingDown();
  if (!manager) {
    KVLogUtils::error(kTag, "[OVNativeStrategyParser] 广告策略管理器不可用");
    completion(false, Error::withDescription(kErrorDomain, kErrorStrategyManagerUnavailable,
                                             "广告策略管理器不可用"));
    return;
  }
  // Starts as an object, not null, so that finding no conditions still parses. The fetch then
  // succeeds and leaves the store empty, dropping whatever it held before.
  Json strategies = Json::object();
  for (const auto& [scene, name] : {std::pair{kNativeSettlementScene, kNativeSettlement},
                                    std::pair{kNativeSettlement2Scene, kNativeSettlement2}}) {
    const std::optional<Json> conditions = manager->getConditionForScene(scene);
    if (conditions && conditions->is_object()) strategies[name] = *conditions;
  }
  if (!parseNativeStrategy(strategies)) {
    completion(false,
               Error::withDescription(kErrorDomain, kErrorParseFailed, "原生广告策略解析失败"));
    return;
  }
  // The parse has released the mutex by now, so the completion may call the readers. Calling it
  // with the non-recursive mutex held would deadlock them.
  completion(true, std::nullopt);
}

bool OVNativeStrategyParser::parseNativeStrategy(const Json& strategies) {
  if (!strategies.is_object()) {
    KVLogUtils::error(kTag, "[OVNativeStrategyParser] 原生广告策略数据无效: %@", strategies);
    return false;
  }
  // The new set is built in a local without the lock, so a concurrent reader sees the old set or
  // the new one, never a half-filled mix.
  Json store = Json::object();
  for (const auto& [scene, settings] : strategies.items()) {
    if (isValidSettings(settings)) {
      store[scene] = settings;
    } else {
      KVLogUtils::warning(kTag, "[OVNativeStrategyParser] 场景 %@ 的原生广告配置无效，跳过: %@",
                          scene, settings);
    }
  }
  // The sizes must be read before the move below, which leaves the local set without its entries.
  KVLogUtils::info(kTag, "[OVNativeStrategyParser] 原生广告策略解析完成，有效场景: %lu/%lu",
                   static_cast<unsigned long>(store.size()),
                   static_cast<unsigned long>(strategies.size()));
  std::lock_guard lock(mutex_);
  nativeStrategies_ = std::move(store);
  return true;
}

// Returns a copy, because the pointers found inside lead into the store and hold only while the
// mutex is locked; a parse on another thread may replace the store right after.
std::optional<Json> OVNativeStrategyParser::settingValue(const std::optional<std::string>& scene,
                                                         const char* key) const {
  if (!scene || scene->empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  const Json* settings = KVJSONUtils::member(nativeStrategies_, *scene);
  if (!settings) return std::nullopt;
  if (const Json* value = KVJSONUtils::member(*settings, key)) return *value;
  return std::nullopt;
}

int64_t OVNativeStrategyParser::integerSetting(const std::optional<std::string>& scene,
                                               const char* key, int64_t defaultValue) const {
  const std::optional<Json> value = settingValue(scene, key);
  // The default stands in only for a missing value. A stored 0 or -1 is returned as it is, and 2.9
  // is cut to 2.
  return value ? KVSDKStartupConfig::integerFromValue(*value) : defaultValue;
}

bool OVNativeStrategyParser::isNativeEnabledForScene(
    const std::optional<std::string>& scene) const {
  const std::optional<Json> value = settingValue(scene, "enabled");
  return value && booleanValue(*value);
}

std::string OVNativeStrategyParser::getNativePositionForScene(
    const std::optional<std::string>& scene) const {
  const std::optional<Json> value = settingValue(scene, "position");
  // The kind is tested before get_ref, which needs a string.
  if (value && value->is_string() && !value->get_ref<const std::string&>().empty()) {
    return value->get<std::string>();
  }
  return kDefaultPosition;
}

int64_t OVNativeStrategyParser::getNativeWaitTimeForScene(
    const std::optional<std::string>& scene) const {
  return integerSetting(scene, "wait_time", kDefaultWaitTime);
}

int64_t OVNativeStrategyParser::getNativeMaxShowCountForScene(
    const std::optional<std::string>& scene) const {
  return integerSetting(scene, "max_show_count", kDefaultMaxShowCount);
}

int64_t OVNativeStrategyParser::getNativeCooldownTimeForScene(
    const std::optional<std::string>& scene) const {
  return integerSetting(scene, "cooldown_time", kDefaultCooldownTime);
}

int64_t OVNativeStrategyParser::getNativePriorityForScene(
    const std::optional<std::string>& scene) const {
  return integerSetting(scene, "priority", kDefaultPriority);
}

void OVNativeStrategyParser::clearAllStrategies() {
  {
    // The inner block ends the lock before the log call, so logging does not hold up the readers.
    std::lock_guard lock(mutex_);
    nativeStrategies_ = Json::object();
  }
  KVLogUtils::info(kTag, "[OVNativeStrategyParser] 已清空原生广告策略");
}

Json OVNativeStrategyParser::getAllNativeStrategies() const {
  std::lock_guard lock(mutex_);
  // The returned copy is made before the guard unlocks, so it is a consistent snapshot.
  return nativeStrategies_;
}

}  // namespace orvane
