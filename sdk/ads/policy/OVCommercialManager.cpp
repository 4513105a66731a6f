/*
 * Decides whether an ad may show and when to move to another ad source, using daily Facebook show
 * and click counts, per-unit performance records and server configuration. On creation it resets
 * outdated counts and fetches the configuration in the background; updateKRTConfig then replaces,
 * on the main queue, the strings and dictionaries that the decisions and the level and purchase
 * events read. The counts, the current source and the source records live in user defaults, while
 * the unit-to-network map is held in memory under a mutex. Recording a Facebook show or click can
 * itself trigger a source switch.
 */
#include "sdk/ads/policy/OVCommercialManager.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/base/AsciiText.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/JsonMember.h"
#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/policy/OVAdUnitPerformanceRecord.h"
#include "sdk/ads/policy/OVCommercialText.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

namespace dispatch = platform::dispatch;
using commercial_text::split;
using commercial_text::trimmed;

constexpr auto kTag = KVLogTagAd;
constexpr const char* kShowCountKey = "fb_show_count_today";
constexpr const char* kClickCountKey = "fb_click_count_today";
constexpr const char* kLastStatDateKey = "last_stat_date";
constexpr const char* kCurrentSourceKey = "QW_Current_Ad_Source";
constexpr const char* kSourcePrefix = "QW_AdSource_Performance_";

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// The leading integer of a field; none when it has no digits.
std::optional<int64_t> integerField(const std::string& field) {
  const std::string text = trimmed(field);
  int64_t value = 0;
  // std::from_chars does not accept a leading '+', so it is stepped over: "+5" gives 5. Trailing
  // text is ignored, so "5x" also gives 5, and a number too large for int64_t counts as none.
  const char* begin = text.data() + (text.size() > 0 && text[0] == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || end == begin) return std::nullopt;
  return value;
}

std::optional<double> decimalField(const std::string& field) {
  const std::string text = trimmed(field);
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod accepts "inf" and "nan" and returns infinity on overflow; the finite check rejects all
  // of these. Trailing text is ignored: "2.5abc" gives 2.5.
  if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "key:value;key:value" into a dictionary; items that are not exactly two non-empty parts are
// skipped with `skipLog`.
template <class Convert>
Json parsePairs(const std::string& text, const char* skipLog, Convert convert) {
  Json result = Json::object();
  for (const std::string& rawItem : split(text, ';')) {
    const std::string item = trimmed(rawItem);
    if (item.empty()) continue;
    const auto parts = split(item, ':');
    // A value cannot itself contain a colon: "a:b:c" splits into three parts and is skipped.
    if (parts.size() != 2 || trimmed(parts[0]).empty() || trimmed(parts[1]).empty()) {
      KVLogUtils::warning(kTag, skipLog, item);
      continue;
    }
    const auto value = convert(trimmed(parts[1]));
    // A repeated key keeps its last value, and a null from convert drops the item without a log.
    if (!value.is_null()) result[trimmed(parts[0])] = value;
  }
  return result;
}

// A leading sdk_fb_lv_event":"..." wrapper, as the server sometimes sends the list.
std::string unwrapFacebookList(std::string text) {
  const std::string prefix = "sdk_fb_lv_event\":";
  // rfind with position 0 is a starts-with test. The input sdk_fb_lv_event":"fb_level_win_1:0.5"
  // loses the prefix, then the opening quote, then the closing one, leaving fb_level_win_1:0.5.
  if (text.rfind(prefix, 0) == 0) {
    text.erase(0, prefix.size());
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
  }
  // Runs with or without the prefix, so a lone trailing quote is removed as well.
  if (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

}  // namespace

OVCommercialManager::OVCommercialManager(Key) {}

// This work cannot move into the constructor: loadStartupConfiguration calls weak_from_this(),
// which yields an empty pointer until a shared_ptr owns the object.
void OVCommercialManager::didCreate() {
  checkAndResetDailyStats();
  loadStartupConfiguration();
}

void OVCommercialManager::loadStartupConfiguration() {
  KVLogUtils::info(kTag, "🏷️ [Commercial] 开始从广告策略接口获取SDK启动配置");
  // A weak pointer keeps the queued work from extending the manager's life; if the manager is gone
  // when the main-queue step runs, the result is dropped.
  std::weak_ptr<OVCommercialManager> weak = weak_from_this();
  dispatch::globalQueue().async([weak] {
    auto strategy = KVAdStrategyManager::sharedUnlessTearingDown();
    if (!strategy) return;
    const auto record = strategy->getSDKStartupConfig();
    if (!record) {
      KVLogUtils::warning(kTag, "🏷️ [Commercial] SDK启动配置获取失败或配置为空");
      return;
    }
    Json config = Json::object();
    // Copies string values only. A setting that is absent stays out of config, and updateKRTConfig
    // then leaves its current value alone.
    auto take = [&config](const std::optional<Json>& value, const char* key) {
      if (value && value->is_string()) config[key] = *value;
    };
    take(record->sdk_config_fb_ctl, "sdk_fb_ctl");
    take(record->sdk_config_adjust_event, "sdk_adjust_event");
    take(record->sdk_config_fb_level_event, "sdk_fb_lv_event");
    if (config.empty()) {
      KVLogUtils::warning(kTag, "🏷️ [Commercial] 未找到有效的配置数据");
      return;
    }
    // updateKRTConfig changes its fields without taking a lock, so the update hops from the
    // background queue to the main queue.
    dispatch::mainQueue().async([weak, config] {
      auto self = weak.lock();
      if (!self) return;
      KVLogUtils::info(
          kTag, "🏷️ [Commercial] 配置数据转换成功，调用updateKRTConfig更新");
      self->updateKRTConfig(config);
      KVLogUtils::info(kTag, "🏷️ [Commercial] SDK启动配置初始化完成");
    });
  });
}

// Reads "switch;show threshold;click rate in percent": "1;5;3.5" means on, 5 shows and 3.5 %. A
// field missing from the end keeps FacebookControl's own default, while one that is present but
// unreadable gets the fallback given here, so "1;x;y" means on, 2 shows and 100 %.
OVCommercialManager::FacebookControl OVCommercialManager::parseFacebookControl(
    const std::string& text) {
  FacebookControl control;
  if (trimmed(text).empty()) {
    KVLogUtils::debug(
        kTag, "🏷️ [Commercial] FB控制配置为空，使用默认点击率阈值: 1.0");
    return control;
  }
  const auto fields = split(text, ';');
  // An empty optional never equals 1, so unreadable text leaves the control off, as does any
  // number other than 1.
  control.enabled = integerField(fields[0]) == 1;
  if (fields.size() >= 2) control.showThreshold = integerField(fields[1]).value_or(2);
  if (fields.size() >= 3) {
    control.clickRateThreshold = decimalField(fields[2]).value_or(100.0);
  } else {
    KVLogUtils::debug(
        kTag, "🏷️ [Commercial] FB控制配置为空，使用默认点击率阈值: 1.0");
  }
  return control;
}

// The ad type is ignored; the one configuration switch answers for all types.
bool OVCommercialManager::isDualAdEnabledForAdType(const std::optional<std::string>&) {
  return OVConfigReader::isDualAdConfigEnabled();
}

bool OVCommercialManager::isFacebookNetwork(const std::string& network) {
  const std::string lower = asciiLowercased(network);
  return lower.find("facebook") != std::string::npos || lower.find("meta") != std::string::npos ||
         lower.find("fb") != std::string::npos;
}

bool OVCommercialManager::facebookLimitReached() {
  const FacebookControl control = parseFacebookControl(fbControlConfig_);
  // Shows must exceed the threshold, while the click rate need only equal it. With "1;5;3.5", five
  // shows are not enough, but six shows with one click (16.7 %) reach the limit. The enabled
  // switch is not checked here; callers test it first.
  return todayFacebookShowCount() > control.showThreshold &&
         todayFacebookClickRatePercent() >= control.clickRateThreshold;
}

bool OVCommercialManager::shouldShowAd(const std::optional<std::string>& adUnitId,
                                       const std::optional<std::string>& adType,
                                       bool isSecondaryAdUnit) {
  if (!adUnitId || !adType) {
    KVLogUtils::warning(kTag, "🏷️ [Commercial] shouldShowAd:isSecondaryAdUnit: 参数无效");
    return true;
  }
  const auto network = getAdNetworkInfo(adUnitId);
  // A unit whose network has not been recorded is allowed, so the Facebook rules apply only after
  // recordAdNetworkInfo has named its network.
  if (!network || !isFacebookNetwork(*network)) return true;
  // A primary unit is judged by the daily limit in the two-argument overload. A secondary one
  // ignores the counts: its rewarded video is refused whenever the control is on.
  if (!isSecondaryAdUnit) return shouldShowAd(adUnitId, adType);
  const bool enabled = parseFacebookControl(fbControlConfig_).enabled;
  return !(enabled && *adType == "rewarded_video");
}

bool OVCommercialManager::shouldShowAd(const std::optional<std::string>& adUnitId,
                                       const std::optional<std::string>& adType) {
  if (!adUnitId || !adType) return true;
  // The network is not examined here; the three-argument overload does that before calling in.
  if (*adType != "rewarded_video" || !parseFacebookControl(fbControlConfig_).enabled) return true;
  if (facebookLimitReached()) {
    KVLogUtils::info(kTag,
                     "🏷️ [Commercial] FB策略阻止展示: "
                     "展示次数超阈值且点击率达标，切换其他广告源");
    return false;
  }
  return true;
}

bool OVCommercialManager::shouldShowAdWithAdUnitId(const std::optional<std::string>& adUnitId,
                                                   const std::optional<std::string>& adType) {
  return shouldShowAd(adUnitId, adType);
}

bool OVCommercialManager::shouldSwitchAdForType(const std::optional<std::string>& adType,
                                                const std::optional<std::string>& adUnitId) {
  if (!adType || !adUnitId) {
    KVLogUtils::warning(kTag, "🏷️ [Commercial] shouldSwitchAdForType: 参数无效");
    return false;
  }
  // With the control on, the daily limit alone decides for rewarded video and the unit's
  // performance record is not consulted.
  if (*adType == "rewarded_video" && parseFacebookControl(fbControlConfig_).enabled) {
    const bool reached = facebookLimitReached();
    if (reached)
      KVLogUtils::info(
          kTag,
          "🏷️ [Commercial] FB策略触发切换: 展示次数超阈值且点击率达标");
    return reached;
  }
  const Json record = getAdUnitPerformanceData(*adUnitId);
  const int64_t shows = OVAdUnitPerformanceRecord::count(record, "totalShows");
  // Below 10 shows there is no switch. From 10 on, a fill rate under 0.3 is enough, but a low eCPM
  // counts only from 20: with a fill rate of 0.5 and an eCPM of 0.2, the unit stays at 15 shows
  // and switches at 20. An absent field reads as 0.0 and so counts as low.
  if (shows < 10) return false;
  if (OVAdUnitPerformanceRecord::number(record, "fillRate") < 0.3) return true;
  return OVAdUnitPerformanceRecord::number(record, "averageECPM") < 0.5 && shows >= 20;
}

void OVCommercialManager::recordAdNetworkInfo(const std::optional<std::string>& network,
                                              const std::optional<std::string>& adUnitId) {
  if (!network || !adUnitId || adUnitId->empty()) return;
  std::lock_guard lock(networkMutex_);
  // A later record for the same unit replaces the earlier one, so the map holds the latest network
  // only.
  adNetworkInfoDict_[*adUnitId] = *network;
}

std::optional<std::string> OVCommercialManager::getAdNetworkInfo(
    const std::optional<std::string>& adUnitId) const {
  if (!adUnitId) return std::nullopt;
  std::lock_guard lock(networkMutex_);
  const auto found = adNetworkInfoDict_.find(*adUnitId);
  if (found == adNetworkInfoDict_.end() || !found->is_string()) return std::nullopt;
  // The result is a copy, so it stays valid after the lock is released.
  return found->get<std::string>();
}

std::string OVCommercialManager::getTodayDateKey() const {
  return platform::DateFormat::format(platform::Clock::nowMillis(), "yyyy-MM-dd");
}

void OVCommercialManager::checkAndResetDailyStats() {
  const std::string today = getTodayDateKey();
  // Any different date resets the counts, including an earlier one after the clock is set back,
  // and so does a first run with no date stored.
  if (defaults().stringForKey(kLastStatDateKey) == today) return;
  defaults().setInteger(0, kShowCountKey);
  defaults().setInteger(0, kClickCountKey);
  // The date is written last, so a reset interrupted before this point is repeated on the next
  // call.
  defaults().setString(today, kLastStatDateKey);
  KVLogUtils::info(kTag, "🏷️ [Commercial] Daily stats reset for date: %@", today);
}

int64_t OVCommercialManager::todayFacebookShowCount() {
  // Resetting on read means that no midnight timer is needed: the first read on a new day already
  // returns 0.
  checkAndResetDailyStats();
  return defaults().integerForKey(kShowCountKey);
}

int64_t OVCommercialManager::todayFacebookClickCount() {
  checkAndResetDailyStats();
  return defaults().integerForKey(kClickCountKey);
}

double OVCommercialManager::todayFacebookClickRatePercent() {
  const int64_t shows = todayFacebookShowCount();
  if (shows <= 0) return 0.0;
  // In percent, to match the configured threshold: 3 clicks on 60 shows give 5.0.
  return static_cast<double>(todayFacebookClickCount()) * 100.0 / static_cast<double>(shows);
}

void OVCommercialManager::recordFacebookAdShow() {
  // The count is read through the method that does the daily reset, so the first show of a new day
  // is stored as 1. The check comes after the write and therefore sees the new count.
  defaults().setInteger(todayFacebookShowCount() + 1, kShowCountKey);
  checkFacebookControl();
}

void OVCommercialManager::recordFacebookAdClick() {
  defaults().setInteger(todayFacebookClickCount() + 1, kClickCountKey);
  checkFacebookControl();
}

void OVCommercialManager::checkFacebookControl() {
  const FacebookControl control = parseFacebookControl(fbControlConfig_);
  if (!control.enabled) return;
  const int64_t shows = todayFacebookShowCount();
  const double rate =
      shows > 0 ? static_cast<double>(todayFacebookClickCount()) / static_cast<double>(shows) : 0.0;
  // The rate is a fraction here, hence the division: a threshold of 3.5 % becomes 0.035. The
  // condition differs from facebookLimitReached(): shows at the threshold already suffice, and it
  // is a rate below the limit that triggers the switch.
  if (shows >= control.showThreshold && rate < control.clickRateThreshold / 100.0) {
    switchToOptimalAdSource();
  }
}

std::string OVCommercialManager::currentAdSource() const {
  return defaults().stringForKey(kCurrentSourceKey).value_or("primary");
}

void OVCommercialManager::switchToOptimalAdSource() {
  const std::string current = currentAdSource();
  std::string best = current;
  double bestScore = 0.0;
  for (const char* source : {"primary", "secondary", "backup"}) {
    // The current source is not scored, so another source needs only a score above 0 to replace
    // it. If none has one, the source stays.
    if (current == source) continue;
    const Json record =
        defaults().dictionaryForKey(kSourcePrefix + std::string(source)).value_or(Json::object());
    // clickRate is stored as a fraction and scaled to percent before weighting. Revenue 10, click
    // rate 0.05 and 1000 shows score 5.0 + 1.5 + 0.2 = 6.7.
    const double score =
        OVAdUnitPerformanceRecord::number(record, "revenue") * 0.5 +
        OVAdUnitPerformanceRecord::number(record, "clickRate") * 100.0 * 0.3 +
        static_cast<double>(OVAdUnitPerformanceRecord::count(record, "shows")) * 0.0002;
    // The strict comparison gives a tie to the source listed first.
    if (score > bestScore) {
      bestScore = score;
      best = source;
    }
  }
  if (best == current) return;
  // Stored before the notification is posted, so an observer that asks currentAdSource() already
  // gets the new one.
  defaults().setString(best, kCurrentSourceKey);
  KVLogUtils::info(kTag, "🏷️ [Commercial] Ad source switched: %@ -> %@", current, best);
  platform::NotificationCenter::defaultCenter().post(
      "QWAdSourceSwitched", nullptr,
      Json{{"from", current}, {"to", best}, {"timestamp", platform::Clock::nowSeconds()}});
}

// Replaces the source's whole record, so the caller passes totals, not increments; 5 clicks on 200
// shows are stored as a clickRate of 0.025. Only records under "primary", "secondary" and "backup"
// are read when a source is chosen.
void OVCommercialManager::updateAdSourcePerformance(const std::string& source, double revenue,
                                                    int64_t shows, int64_t clicks) {
  const double clickRate = shows > 0 ? static_cast<double>(clicks) / static_cast<double>(shows) : 0;
  defaults().setObject(Json{{"revenue", revenue},
                            {"clickRate", clickRate},
                            {"shows", shows},
                            {"clicks", clicks},
                            {"lastUpdate", platform::Clock::nowSeconds()}},
                       kSourcePrefix + source);
}

void OVCommercialManager::updateKRTConfig(const Json& config) {
  if (!config.is_object()) {
    KVLogUtils::warning(kTag, "🏷️ [Commercial] Invalid KRT config: %@", config);
    return;
  }
  // Kept as raw text and parsed at each decision, so a new value takes effect at once. Unlike the
  // two lists below, an empty string replaces the old value and brings back FacebookControl's
  // defaults.
  if (const auto* control = jsonStringMember(config, "sdk_fb_ctl")) fbControlConfig_ = *control;
  if (const auto* levels = jsonStringMember(config, "sdk_fb_lv_event")) {
    fbLevelEventConfig_ = *levels;
    const std::string list = unwrapFacebookList(trimmed(*levels));
    if (list.empty()) {
      KVLogUtils::info(kTag,
                       "🏷️ [Commercial] FB等级事件配置为空，保持当前配置");
    } else {
      // A non-empty list replaces the whole dictionary rather than merging into it, so levels it
      // does not name are lost, and a list with no valid pair leaves the dictionary empty.
      fbLevelEventDict_ =
          parsePairs(list, "🏷️ [Commercial] FB事件对格式错误，跳过: %@",
                     [](const std::string& value) -> Json {
                       const auto number = decimalField(value);
                       // An unreadable number becomes 0.0 instead of dropping the pair, so
                       // setLevelWin still finds the level and sends its event.
                       return number ? Json(*number) : Json(0.0);
                     });
    }
  }
  if (const auto* adjust = jsonStringMember(config, "sdk_adjust_event")) {
    adjustEventConfig_ = *adjust;
    const std::string list = trimmed(*adjust);
    if (list.empty()) {
      KVLogUtils::info(kTag, "🏷️ [Commercial] Adjust事件配置为空，保持当前配置");
    } else {
      adjustEventDict_ =
          parsePairs(list, "🏷️ [Commercial] Adjust事件对格式错误，跳过: %@",
                     [](const std::string& value) { return Json(value); });
    }
  }
}

// Parses the text and logs the outcome without storing anything; the control in force changes only
// through updateKRTConfig.
void OVCommercialManager::parseFBControlConfig(const std::string& text) {
  const FacebookControl control = parseFacebookControl(text);
  KVLogUtils::info(
      kTag,
      "🏷️ [Commercial] FB控制配置 - 开关: %d, 展示阈值: %ld, 点击率阈值: %.2f",
      control.enabled ? 1 : 0, static_cast<long>(control.showThreshold),
      control.clickRateThreshold);
}

}  // namespace orvane
