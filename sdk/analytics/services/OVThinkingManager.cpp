#include "sdk/analytics/services/OVThinkingManager.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <limits>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/Error.h"
#include "platform/system/URL.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/thinkingdata/TDConfig.h"
#include "platform/vendors/thinkingdata/ThinkingAnalytics.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

using platform::vendors::adjust::Adjust;
using platform::vendors::thinkingdata::TDConfig;
using platform::vendors::thinkingdata::TDLogLevel;
using platform::vendors::thinkingdata::TDMode;
using platform::vendors::thinkingdata::ThinkingAnalytics;

constexpr const char* kDefaultTimeZone = "GMT+0800";
constexpr uint32_t kAutoTrackMask = 63;  // the service's six lowest kinds of automatic events
constexpr int64_t kLevelOffset = 100000;

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

bool hasPrefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

std::string upperCased(const std::string& text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  unicode.toUpper(icu::Locale::getRoot());
  std::string result;
  unicode.toUTF8String(result);
  return result;
}

bool isNone(const Json& value) { return value.is_null() || value.is_discarded(); }

// JSON text as the original's parser reads it: only a dictionary or an array at the top level.
// A failure is logged with `failureFormat` and the error's description.
std::optional<Json> parseJSONText(const std::string& text, const char* failureFormat) {
  if (KVJSONUtils::isValidJSONString(text)) {
    if (auto parsed = KVJSONUtils::objectFromJSONString(text)) return parsed;
  }
  const Error error = KVJSONUtils::unreadableJSONError();
  KVLogUtils::error(KVLogTagAPI, failureFormat, error.description());
  return std::nullopt;
}

// A level moved into the service's range; saturates rather than overflow at the 64-bit edge.
int64_t offsetLevel(int64_t level) {
  int64_t shifted = 0;
  if (__builtin_add_overflow(level, kLevelOffset, &shifted)) {
    return std::numeric_limits<int64_t>::max();
  }
  return shifted;
}

}  // namespace

OVThinkingManager::OVThinkingManager(Key)
    : commonQueue_(platform::dispatch::Queue::serial("com.orvane.thinking.common")) {}

OVThinkingManager& OVThinkingManager::shareThinkingManager() { return ref(); }

OVThinkingManager& OVThinkingManager::sharedManager() { return shareThinkingManager(); }

void OVThinkingManager::thinkingConfig() {
  std::lock_guard lock(startMutex_);
  if (thinkingSDKStarted_.load()) {
    KVLogUtils::info(KVLogTagAPI, "[TA] ThinkingData SDK已初始化，跳过重复初始化");
    return;
  }
  KVLogUtils::info(KVLogTagAPI, "[TA] 进入ThinkingData初始化，isDebug=%@, kThinkingSDKStarted=%@",
                   yesNo(KVLogUtils::isDebugEnvironment()), yesNo(thinkingSDKStarted_.load()));

  const auto entry = OVConfigReader::sharedInstance().taConfig();
  const std::optional<std::string> appId = entry ? entry->app_id : std::nullopt;
  const std::optional<std::string> serverUrl = entry ? entry->server_url : std::nullopt;
  KVLogUtils::info(KVLogTagAPI, "[TA] 读取TA配置：app_id=%@, server_url=%@", appId, serverUrl);
  if (!entry || !appId || appId->empty() || !serverUrl || serverUrl->empty()) {
    KVLogUtils::error(KVLogTagAPI, "[TA] TA配置缺失或不合法，初始化失败。app_id=%@, server_url=%@",
                      appId, serverUrl);
    return;
  }
  const auto url = platform::URL::withString(*serverUrl);
  if (!url || url->scheme().empty() || !url->host() || url->host()->empty()) {
    KVLogUtils::error(KVLogTagAPI, "[TA] server_url不合法，必须包含scheme和host。server_url=%@",
                      *serverUrl);
    return;
  }
  if (!platform::ClassRegistry::shared().hasClass(
          platform::vendors::thinkingdata::kThinkingAnalyticsClassName)) {
    KVLogUtils::error(KVLogTagAPI, "[TA] %@ 类不存在，ThinkingData SDK可能未正确集成",
                      platform::vendors::thinkingdata::kThinkingAnalyticsClassName);
    return;
  }

  TDConfig config(*appId, *serverUrl);
  config.mode = TDMode::Normal;
  KVLogUtils::info(KVLogTagAPI, "[TA] TDConfig 构建完成，app_id=%@", *appId);
  config.defaultTimeZone = kDefaultTimeZone;
  KVLogUtils::info(KVLogTagAPI, "[TA] 设置默认时区：GMT+0800");

  const double nowMillis = platform::Clock::nowSeconds() * 1000.0;
  KVLogUtils::info(KVLogTagAPI, "[TA] 校准时间 (ms)：%.0f", nowMillis);
  ThinkingAnalytics::calibrateTime(nowMillis);

  ThinkingAnalytics::startAnalytics(config);
  thinkingSDKStarted_.store(true);
  KVLogUtils::info(KVLogTagAPI, "[TA] ThinkingData SDK初始化完成，app_id=%@ 数数设备 ID:%@", *appId,
                   ThinkingAnalytics::getDeviceId());

  KVLogUtils::info(KVLogTagAPI, "[TA] 开始配置第三方共享与日志等级、自动追踪");
  configureThirdPartySharing();
  logConfigurationInfo();
  configureAutoTracking();

  ThinkingAnalytics::setCustomerLibInfo("iOS", "1.0");
  KVLogUtils::info(KVLogTagAPI, "[TA] 客户库信息设置完成：libName=iOS, libVersion=1.0");

  thinkingUpdateCommonEventPropertiesWithLevelId(std::nullopt, std::string(), std::nullopt);
}

void OVThinkingManager::thinkingUpdateCommonEventPropertiesWithLevelId(
    const std::optional<Json>& levelId, const std::optional<std::string>& sdkType,
    const std::optional<bool>& attributionLate) {
  std::lock_guard lock(commonMutex_);
  updateCommonPropertiesLocked(levelId, sdkType, attributionLate);
}

void OVThinkingManager::updateCommonPropertiesLocked(const std::optional<Json>& levelId,
                                                     const std::optional<std::string>& sdkType,
                                                     const std::optional<bool>& attributionLate) {
  if (!commonEventProperties_.is_object()) commonEventProperties_ = Json::object();
  Json& properties = commonEventProperties_;
  if (levelId && !isNone(*levelId)) {
    properties["level_id"] = *levelId;
    properties["w_level_id"] = *levelId;
  }
  if (auto version = OVConfigReader::sharedInstance().sdkVersion(); version && !version->empty()) {
    properties["sdk_version_name"] = *version;
  }
  if (sdkType) {
    const std::string type = upperCased(KVSDKStartupConfig::trimmed(*sdkType));
    if (type.empty()) {
      properties.erase("w_ad_sdk");
    } else {
      properties["w_ad_sdk"] = type;
    }
  }
  if (attributionLate) properties["attribution_late"] = *attributionLate;
  if (properties.empty()) return;

  // Handed on under the lock, so both receivers take the updates in the order they were made.
  // The pipeline waits for its own queue, so it gets its copy from ours rather than this thread.
  ThinkingAnalytics::setSuperProperties(properties);
  commonQueue_.async([weak = weak_from_this(), snapshot = properties] {
    if (!weak.lock()) return;
    if (auto events = KVEventReportManager::sharedUnlessTearingDown()) {
      events->setCommonProperties(snapshot);
    }
  });
}

Json OVThinkingManager::commonEventProperties() const {
  std::lock_guard lock(commonMutex_);
  return commonEventProperties_.is_object() ? commonEventProperties_ : Json::object();
}

void OVThinkingManager::thinkingSetSuperPropertiesJsonStr(const Json& properties) {
  if (isNone(properties)) {
    KVLogUtils::error(KVLogTagAPI, "[TA] Super properties cannot be nil");
    return;
  }
  std::optional<Json> dictionary;
  if (properties.is_object()) {
    dictionary = properties;
  } else if (properties.is_string()) {
    dictionary = parseJSONText(properties.get<std::string>(), "[TA] JSON解析失败: %@");
    // Only a dictionary names properties; any other parsed value counts as none.
    if (dictionary && !dictionary->is_object()) dictionary.reset();
  }
  KVLogUtils::info(KVLogTagAPI, "[TA] 公共属性--%@", dictionary);
  if (!dictionary) return;
  ThinkingAnalytics::setSuperProperties(*dictionary);
  KVLogUtils::info(KVLogTagAPI, "[TA] 公共属性设置成功");
}

void OVThinkingManager::thinkingTrackEventWithKey(const std::string& key, const Json& properties) {
  if (key.empty()) {
    KVLogUtils::error(KVLogTagAPI, "[TA] Event key cannot be nil or empty");
    return;
  }
  if (isNone(properties)) {
    KVLogUtils::error(KVLogTagAPI, "[TA] Event properties cannot be nil");
    return;
  }
  if (isAdShowEventKey(key) && !isAdTrackEnabled()) {
    KVLogUtils::info(KVLogTagAPI, "[TA] 广告展示行为上报已禁用，跳过展示类事件: %@", key);
    return;
  }
  if (isAdLoadEventKey(key) && !isAdLoadTrackEnabled()) {
    KVLogUtils::info(KVLogTagAPI, "[TA] 广告加载行为上报已禁用，跳过加载类事件: %@", key);
    return;
  }
  if (properties.is_object()) {
    trackParsed(key, properties);
  } else if (properties.is_string()) {
    const auto parsed =
        parseJSONText(properties.get<std::string>(), "[TA] JSON parsing failed: %@");
    if (!parsed) return;
    if (!parsed->is_object()) {
      KVLogUtils::error(KVLogTagAPI,
                        "[TA] Invalid jsonStr type, expected NSDictionary or NSString");
      return;
    }
    trackParsed(key, *parsed);
  } else {
    KVLogUtils::error(KVLogTagAPI, "[TA] Invalid jsonStr type, expected NSDictionary or NSString");
  }
}

void OVThinkingManager::thinkingTrackEventWithKey(const std::string& key,
                                                  const std::string& jsonStr) {
  thinkingTrackEventWithKey(key, Json(jsonStr));
}

void OVThinkingManager::thinkingTrackEventWithKey(const std::string& key, const char* jsonStr) {
  thinkingTrackEventWithKey(key, jsonStr ? Json(jsonStr) : Json(nullptr));
}

void OVThinkingManager::trackParsed(const std::string& key, const Json& properties) {
  ThinkingAnalytics::track(key, properties);
  KVLogUtils::info(KVLogTagAPI, "[TA] 事件上报成功: %@", key);
}

std::optional<std::string> OVThinkingManager::getDistinctId() const {
  if (!platform::ClassRegistry::shared().hasClass(
          platform::vendors::thinkingdata::kThinkingAnalyticsClassName)) {
    return std::nullopt;
  }
  std::string distinctId = ThinkingAnalytics::getDistinctId();
  if (distinctId.empty()) return std::nullopt;
  return distinctId;
}

void OVThinkingManager::thinkingTrackUserPropertiesJsonStr(const Json& properties) {
  if (isNone(properties)) {
    KVLogUtils::error(KVLogTagAPI, "[TA] User properties cannot be nil");
    return;
  }
  std::optional<Json> dictionary;
  if (properties.is_object()) {
    dictionary = properties;
  } else if (properties.is_string()) {
    dictionary = parseJSONText(properties.get<std::string>(), "[TA] JSON解析失败: %@");
    if (dictionary && !dictionary->is_object()) {
      KVLogUtils::error(KVLogTagAPI,
                        "[TA] Invalid user properties type, expected NSDictionary or NSString");
      return;
    }
  } else {
    KVLogUtils::error(KVLogTagAPI,
                      "[TA] Invalid user properties type, expected NSDictionary or NSString");
    return;
  }
  if (!dictionary || dictionary->empty()) {
    KVLogUtils::warning(KVLogTagAPI, "[TA] 用户属性为空或解析失败，忽略设置");
    return;
  }
  ThinkingAnalytics::userSet(*dictionary);
  KVLogUtils::info(KVLogTagAPI, "[TA] 用户属性设置: %@", *dictionary);
}

void OVThinkingManager::thinkingUser_setOnceWithKey(const std::string& key,
                                                    const std::optional<Json>& value) {
  if (key.empty()) {
    KVLogUtils::error(KVLogTagAPI, "[TA] User property key cannot be nil or empty");
    return;
  }
  if (!value || isNone(*value)) {
    KVLogUtils::warning(KVLogTagAPI,
                        "[TA] User property value is nil, this will not set the property");
    return;
  }
  ThinkingAnalytics::userSetOnce(Json{{key, *value}});
  KVLogUtils::info(KVLogTagAPI, "[TA] 用户属性(一次)设置: %@=%@", key, *value);
}

void OVThinkingManager::thinkingTrackLevelEnter(int64_t level) {
  trackLevelEventWithEventName("w_level_enter", level);
}
void OVThinkingManager::thinkingTrackLevelStart(int64_t level) {
  trackLevelEventWithEventName("w_level_start", level);
}
void OVThinkingManager::thinkingTrackLevelWin(int64_t level) {
  trackLevelEventWithEventName("w_level_win", level);
}
void OVThinkingManager::thinkingTrackLevelFail(int64_t level) {
  trackLevelEventWithEventName("w_level_fail", level);
}
void OVThinkingManager::thinkingTrackLevelRevive(int64_t level) {
  trackLevelEventWithEventName("w_level_revive", level);
}
void OVThinkingManager::thinkingTrackLevelRetry(int64_t level) {
  trackLevelEventWithEventName("w_level_retry", level);
}
void OVThinkingManager::thinkingTrackLevelProp(int64_t level) {
  trackLevelEventWithEventName("w_level_prop", level);
}

void OVThinkingManager::trackLevelEventWithEventName(const std::string& eventName, int64_t level) {
  if (eventName.empty()) {
    KVLogUtils::error(KVLogTagAPI, "[TA] Event name cannot be nil or empty");
    return;
  }
  if (level < 0) {
    KVLogUtils::warning(KVLogTagAPI, "[TA] Level %ld is negative, this might be unintended", level);
  }
  const int64_t shifted = offsetLevel(level);
  KVLogUtils::info(KVLogTagAPI, "[TA] 关卡事件：%@, level=%ld(偏移后=%ld)", eventName, level,
                   shifted);
  thinkingTrackEventWithKey(eventName, Json{{"level", std::to_string(shifted)}});
}

bool OVThinkingManager::isAdTrackEnabled() const {
  return KVSDKStartupConfigManager::sharedManager().isAdTrackEnabled();
}

bool OVThinkingManager::isAdLoadTrackEnabled() const {
  return KVSDKStartupConfigManager::sharedManager().isAdLoadTrackEnabled();
}

bool OVThinkingManager::isAdShowEventKey(std::string_view key) {
  return hasPrefix(key, "SDK_ad_show_");
}

bool OVThinkingManager::isAdLoadEventKey(std::string_view key) {
  return hasPrefix(key, "SDK_ad_fill_");
}

void OVThinkingManager::configureThirdPartySharing() { updateAdjustWithThinkingDistinctId(); }

void OVThinkingManager::logConfigurationInfo() {
  ThinkingAnalytics::setLogLevel(TDLogLevel::None);
  KVLogUtils::info(KVLogTagAPI, "[TA] ThinkingData 日志等级：None（Release）");
}

void OVThinkingManager::configureAutoTracking() {
  ThinkingAnalytics::enableAutoTrack(kAutoTrackMask);
}

void OVThinkingManager::updateAdjustWithThinkingDistinctId() {
  if (!thinkingSDKStarted_.load()) {
    KVLogUtils::warning(KVLogTagAPI, "[TA] ThinkingData SDK 未启动，无法同步 distinctId 到 Adjust");
    return;
  }
  const std::string distinctId = ThinkingAnalytics::getDistinctId();
  if (distinctId.empty()) {
    KVLogUtils::warning(KVLogTagAPI, "[TA] 获取 distinctId 失败，跳过同步 Adjust 参数");
    return;
  }
  Adjust::addGlobalCallbackParameter("ta_distinct_id", distinctId);
  KVLogUtils::info(KVLogTagAPI, "[TA] 已将 distinctId 同步到 Adjust (ta_distinct_id)");
}

}  // namespace orvane
