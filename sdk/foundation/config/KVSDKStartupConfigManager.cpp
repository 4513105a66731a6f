#include "sdk/foundation/config/KVSDKStartupConfigManager.h"

#include <cmath>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagSDKInit;

constexpr char kLogEnabledKey[] = "KVSDKConfig_LogEnabled";
constexpr char kNewUserDayKey[] = "KVSDKConfig_NewUserDay";
constexpr char kUserSwitchKey[] = "KVSDKConfig_UserSwitchEnabled";
constexpr char kUSPrivacyKey[] = "KVSDKConfig_USPrivacyEnabled";
constexpr char kAdjustEventKey[] = "KVSDKConfig_AdjustEvent";
constexpr char kSDKTypeKey[] = "KVSDKConfig_SDKType";
constexpr char kAdTrackKey[] = "KVSDKConfig_AdTrackEnabled";
constexpr char kAdLoadTrackKey[] = "KVSDKConfig_AdLoadTrackEnabled";
constexpr char kFacebookControlKey[] = "KVSDKConfig_FacebookControl";
constexpr char kFacebookLevelEventKey[] = "KVSDKConfig_FacebookLevelEvent";
constexpr char kFirebaseEventKey[] = "KVSDKConfig_FirebaseEvent";
constexpr char kAttributionGateKey[] = "KVSDKConfig_ISMAXAttrGate";
constexpr char kInterTimeCtlKey[] = "KVSDKConfig_InterTimeCtl";
constexpr char kVersionTipKey[] = "KVSDKConfig_VersionTip";
constexpr char kLoginEnabledKey[] = "KVSDKConfig_LoginEnabled";
constexpr char kInitializedKey[] = "KVSDKConfig_Initialized";

constexpr const char* kAllKeys[] = {
    kLogEnabledKey,      kNewUserDayKey,
    kUserSwitchKey,      kUSPrivacyKey,
    kAdjustEventKey,     kSDKTypeKey,
    kAdTrackKey,         kAdLoadTrackKey,
    kFacebookControlKey, kFacebookLevelEventKey,
    kFirebaseEventKey,   kAttributionGateKey,
    kInterTimeCtlKey,    kVersionTipKey,
    kLoginEnabledKey,    kInitializedKey,
};

constexpr char kDefaultSDKType[] = "IS&MAX";
constexpr char kDefaultFacebookControl[] = "0;2;100";
constexpr double kDefaultAttributionGate = 5;
constexpr double kMinAttributionGate = 3;
constexpr double kMaxAttributionGate = 10;

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// A text switch as text: strings as they are, numbers by their description; none for others.
std::optional<std::string> textOf(const std::optional<Json>& value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number() || value->is_boolean()) return description(*value);
  return std::nullopt;
}

std::optional<double> numberOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) {
    return KVSDKStartupConfig::wholeNumberFromString(
        KVSDKStartupConfig::trimmed(value.get_ref<const std::string&>()));
  }
  return std::nullopt;
}

// Whole seconds stay integers in the store.
Json secondsJson(double seconds) {
  if (std::trunc(seconds) == seconds && std::fabs(seconds) < 1e15) {
    return Json(static_cast<int64_t>(seconds));
  }
  return Json(seconds);
}

struct Pair {
  std::string key;
  std::string value;
};

// "key:value" pairs separated by ";"; items without a key or a value are dropped.
std::vector<Pair> mappingPairs(std::string_view text, std::vector<std::string>& malformed) {
  std::vector<Pair> pairs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string item = KVSDKStartupConfig::trimmed(text.substr(start, end - start));
    start = end + 1;
    if (item.empty()) continue;
    size_t colon = item.find(':');
    std::string key =
        colon == std::string::npos ? "" : KVSDKStartupConfig::trimmed(item.substr(0, colon));
    std::string value =
        colon == std::string::npos ? "" : KVSDKStartupConfig::trimmed(item.substr(colon + 1));
    if (key.empty() || value.empty()) {
      malformed.push_back(std::move(item));
      continue;
    }
    pairs.push_back({std::move(key), std::move(value)});
  }
  return pairs;
}

// The seconds part of "flag;seconds", never negative.
double cooldownSeconds(const std::string& control) {
  size_t separator = control.find(';');
  if (separator == std::string::npos) return 0;
  double seconds = KVSDKStartupConfig::doubleFromString(control.substr(separator + 1));
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

std::optional<int64_t> cooldownFlag(const std::optional<std::string>& control) {
  if (!control) return std::nullopt;
  return KVSDKStartupConfig::integerFromString(control->substr(0, control->find(';')));
}

// The first ASCII or full-width comma of a version tip.
std::pair<size_t, size_t> versionTipComma(const std::string& tip) {
  size_t ascii = tip.find(',');
  size_t wide = tip.find("\xEF\xBC\x8C");
  if (wide != std::string::npos && (ascii == std::string::npos || wide < ascii)) return {wide, 3};
  return {ascii, 1};
}

}  // namespace

KVSDKStartupConfigManager::KVSDKStartupConfigManager(Key)
    : queue_(platform::dispatch::Queue::serial("com.orvanesdk.config")) {}

KVSDKStartupConfigManager& KVSDKStartupConfigManager::sharedManager() { return ref(); }

void KVSDKStartupConfigManager::didCreate() {
  if (read(kInitializedKey)) return;
  resetToDefaultConfiguration();
  write(kInitializedKey, Json(true));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 初始化默认配置完成");
}

// MARK: - Store

void KVSDKStartupConfigManager::write(std::string_view key, std::optional<Json> value) const {
  // The store is looked up here, not in the task: a queued write must not wait for the
  // shared-instance lock, which a thread reading a switch while it creates a service may hold.
  std::weak_ptr<platform::UserDefaults> store =
      platform::UserDefaults::standardUserDefaults().weak_from_this();
  queue_.async([store = std::move(store), key = std::string(key), value = std::move(value)] {
    auto defaults = store.lock();
    if (!defaults) return;
    if (value) {
      defaults->setObject(*value, key);
    } else {
      defaults->removeObjectForKey(key);
    }
    defaults->synchronize();
  });
}

std::optional<Json> KVSDKStartupConfigManager::read(std::string_view key) const {
  std::optional<Json> value;
  queue_.sync([&] { value = platform::UserDefaults::standardUserDefaults().objectForKey(key); });
  return value;
}

bool KVSDKStartupConfigManager::readBool(std::string_view key, bool defaultValue) const {
  std::optional<bool> value;
  queue_.sync([&] {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (defaults.objectForKey(key)) value = defaults.boolForKey(key);
  });
  return value.value_or(defaultValue);
}

std::optional<std::string> KVSDKStartupConfigManager::readString(std::string_view key) const {
  std::optional<std::string> value;
  queue_.sync([&] { value = platform::UserDefaults::standardUserDefaults().stringForKey(key); });
  return value;
}

// MARK: - Applying

void KVSDKStartupConfigManager::applySDKStartupConfig(
    const std::optional<KVSDKStartupConfig>& config) {
  if (!config) {
    KVLogUtils::warning(kTag, "[KVSDKStartupConfigManager] 配置对象为空，应用默认配置");
    applyConfig(KVSDKStartupConfig::defaultConfig());
    return;
  }
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 开始应用SDK启动配置");
  applyConfig(*config);
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] SDK启动配置应用完成");
}

void KVSDKStartupConfigManager::applyDefaultSDKStartupConfig() {
  applySDKStartupConfig(std::nullopt);
}

void KVSDKStartupConfigManager::applyConfig(const KVSDKStartupConfig& config) {
  bool log = config.sdk_config_log.value_or(true);
  write(kLogEnabledKey, Json(log));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 日志开关已设置: %@", yesNo(log));

  int64_t newUserDay = config.sdk_config_new_user_day.value_or(0);
  write(kNewUserDayKey, Json(newUserDay));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 新用户天数已设置: %ld", newUserDay);

  bool userSwitch = config.sdk_config_user_switch.value_or(false);
  write(kUserSwitchKey, Json(userSwitch));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 用户开关已设置: %@", yesNo(userSwitch));

  bool usPrivacy = config.sdk_config_us_privacy.value_or(false);
  write(kUSPrivacyKey, Json(usPrivacy));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] US隐私开关已设置: %@", yesNo(usPrivacy));

  applyEventMapping(kAdjustEventKey, config.sdk_config_adjust_event, "Adjust事件");

  std::string sdkType = kDefaultSDKType;
  if (config.sdk_config_sdk_type) {
    std::optional<std::string> received = textOf(config.sdk_config_sdk_type);
    if (received && (*received == "IS" || *received == "MAX" || *received == "IS&MAX")) {
      sdkType = *received;
    } else {
      KVLogUtils::warning(kTag, "[KVSDKStartupConfigManager] 无效的SDK类型: %@，使用默认值: %@",
                          description(*config.sdk_config_sdk_type), kDefaultSDKType);
    }
  }
  write(kSDKTypeKey, Json(sdkType));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] SDK类型配置已设置: %@", sdkType);

  bool adTrack = config.sdk_config_ad_track.value_or(true);
  write(kAdTrackKey, Json(adTrack));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 广告追踪开关已设置: %@", yesNo(adTrack));

  bool adLoadTrack = config.sdk_config_ad_load_track.value_or(true);
  write(kAdLoadTrackKey, Json(adLoadTrack));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 广告加载追踪开关已设置: %@",
                   yesNo(adLoadTrack));

  std::optional<std::string> control = textOf(config.sdk_config_fb_ctl);
  if (control) *control = KVSDKStartupConfig::trimmed(*control);
  if (!control || control->empty()) control = kDefaultFacebookControl;
  write(kFacebookControlKey, Json(*control));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] Facebook控制配置已设置: %@", *control);

  applyEventMapping(kFacebookLevelEventKey, config.sdk_config_fb_level_event, "Facebook等级事件");
  applyText(kFirebaseEventKey, config.sdk_config_firebase_event, "Firebase事件");

  std::optional<double> gate;
  if (config.sdk_config_ismax_attr_gate)
    gate = attributionGateSeconds(*config.sdk_config_ismax_attr_gate);
  write(kAttributionGateKey, secondsJson(gate.value_or(kDefaultAttributionGate)));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] IS&MAX归因门限已设置: %@秒",
                   descriptionOfDouble(gate.value_or(kDefaultAttributionGate)));

  std::optional<std::string> cooldown;
  if (config.sdk_config_inter_time_ctl) {
    cooldown = normalizedInterstitialCooldown(Json(*config.sdk_config_inter_time_ctl));
  }
  write(kInterTimeCtlKey, cooldown ? std::optional<Json>(*cooldown) : std::nullopt);
  if (cooldown) {
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 插屏全局冷却配置已设置: %@", *cooldown);
  } else {
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 插屏全局冷却配置已清除");
  }

  std::optional<std::string> tip;
  if (config.versionTip) tip = KVSDKStartupConfig::trimmed(*config.versionTip);
  if (tip && tip->empty()) tip.reset();
  write(kVersionTipKey, tip ? std::optional<Json>(*tip) : std::nullopt);
  if (tip) {
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 版本提示配置已设置: %@", *tip);
  } else {
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 版本提示配置已清除");
  }

  bool login = config.sdk_config_login_enabled.value_or(true);
  write(kLoginEnabledKey, Json(login));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 登录开关已设置: %@", yesNo(login));
}

void KVSDKStartupConfigManager::applyEventMapping(std::string_view key,
                                                  const std::optional<Json>& value,
                                                  const char* name) const {
  std::optional<std::string> text = textOf(value);
  if (value && !text) {
    KVLogUtils::warning(kTag, "[KVSDKStartupConfigManager] %@配置不是文本，已忽略: %@", name,
                        description(*value));
  }
  std::vector<std::string> malformed;
  std::vector<Pair> pairs = text ? mappingPairs(*text, malformed) : std::vector<Pair>{};
  for (const std::string& item : malformed) {
    KVLogUtils::warning(kTag, "[KVSDKStartupConfigManager] %@映射格式无效，已忽略: %@", name, item);
  }
  if (pairs.empty()) {
    write(key, std::nullopt);
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] %@配置已清除", name);
    return;
  }
  std::string normalized;
  for (const Pair& pair : pairs) {
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] %@映射: %@ -> %@", name, pair.key,
                     pair.value);
    if (!normalized.empty()) normalized += ';';
    normalized += pair.key + ":" + pair.value;
  }
  write(key, Json(normalized));
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] %@配置已设置: %@", name, normalized);
}

void KVSDKStartupConfigManager::applyText(std::string_view key, const std::optional<Json>& value,
                                          const char* name) const {
  std::optional<std::string> text = textOf(value);
  if (text && KVSDKStartupConfig::trimmed(*text).empty()) text.reset();
  write(key, text ? std::optional<Json>(*text) : std::nullopt);
  if (text) {
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] %@配置已设置: %@", name, *text);
  } else {
    KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] %@配置已清除", name);
  }
}

// MARK: - Normalisers

std::optional<double> KVSDKStartupConfigManager::attributionGateSeconds(const Json& value) {
  std::optional<double> seconds;
  if (value.is_object()) {
    for (const char* key : {"startup", "default", "seconds", "timeout", "value"}) {
      const Json* found = KVJSONUtils::member(value, key);
      if (!found) continue;
      seconds = numberOf(*found);
      break;
    }
  } else {
    seconds = numberOf(value);
  }
  if (seconds && !std::isfinite(*seconds)) seconds.reset();
  return seconds;
}

std::optional<std::string> KVSDKStartupConfigManager::normalizedInterstitialCooldown(
    const Json& value) {
  if (value.is_array()) {
    // [flag, seconds] reads like the text "flag;seconds"; [seconds] like a lone number.
    if (value.empty()) return std::nullopt;
    if (value.size() == 1) return KVSDKStartupConfig::normalizedInterTimeControl(value[0]);
    std::string joined;
    for (size_t i = 0; i < 2; ++i) {
      if (value[i].is_array() || value[i].is_object() || value[i].is_null()) return std::nullopt;
      if (i) joined += ';';
      joined += description(value[i]);
    }
    return KVSDKStartupConfig::normalizedInterTimeControl(Json(joined));
  }
  return KVSDKStartupConfig::normalizedInterTimeControl(value);
}

// MARK: - Reading

bool KVSDKStartupConfigManager::isLogEnabled() const { return readBool(kLogEnabledKey, true); }

int64_t KVSDKStartupConfigManager::getNewUserDay() const {
  int64_t days = 0;
  queue_.sync(
      [&] { days = platform::UserDefaults::standardUserDefaults().integerForKey(kNewUserDayKey); });
  return days;
}

bool KVSDKStartupConfigManager::isUserSwitchEnabled() const {
  return readBool(kUserSwitchKey, false);
}

bool KVSDKStartupConfigManager::isUSPrivacyEnabled() const {
  return readBool(kUSPrivacyKey, false);
}

std::optional<std::string> KVSDKStartupConfigManager::getAdjustEventConfiguration() const {
  return readString(kAdjustEventKey);
}

std::string KVSDKStartupConfigManager::getSDKTypeConfiguration() const {
  std::optional<std::string> type = readString(kSDKTypeKey);
  if (type && (*type == "IS" || *type == "MAX" || *type == "IS&MAX")) return *type;
  return kDefaultSDKType;
}

bool KVSDKStartupConfigManager::isAdTrackEnabled() const { return readBool(kAdTrackKey, true); }

bool KVSDKStartupConfigManager::isAdLoadTrackEnabled() const {
  return readBool(kAdLoadTrackKey, true);
}

std::string KVSDKStartupConfigManager::getFacebookControlConfiguration() const {
  std::optional<std::string> control = readString(kFacebookControlKey);
  return control && !control->empty() ? *control : kDefaultFacebookControl;
}

std::optional<std::string> KVSDKStartupConfigManager::getFacebookLevelEventConfiguration() const {
  return readString(kFacebookLevelEventKey);
}

std::optional<std::string> KVSDKStartupConfigManager::getFirebaseEventConfiguration() const {
  return readString(kFirebaseEventKey);
}

double KVSDKStartupConfigManager::getISMAXAttributionGateSeconds() const {
  std::optional<Json> stored = read(kAttributionGateKey);
  std::optional<double> seconds = stored ? attributionGateSeconds(*stored) : std::nullopt;
  if (!seconds || *seconds < kMinAttributionGate || *seconds > kMaxAttributionGate) {
    return kDefaultAttributionGate;
  }
  return *seconds;
}

std::optional<std::string> KVSDKStartupConfigManager::getInterstitialGlobalCooldownControl() const {
  return readString(kInterTimeCtlKey);
}

bool KVSDKStartupConfigManager::isInterstitialGlobalCooldownEnabled() const {
  return cooldownFlag(getInterstitialGlobalCooldownControl()) == 1;
}

bool KVSDKStartupConfigManager::isInterstitialGloballyDisabled() const {
  return cooldownFlag(getInterstitialGlobalCooldownControl()) == 0;
}

double KVSDKStartupConfigManager::getInterstitialGlobalCooldownSeconds() const {
  std::optional<std::string> control = getInterstitialGlobalCooldownControl();
  return control ? cooldownSeconds(*control) : 0;
}

std::optional<std::string> KVSDKStartupConfigManager::getVersionTipConfiguration() const {
  return readString(kVersionTipKey);
}

bool KVSDKStartupConfigManager::isVersionTipEnabled() const {
  std::optional<std::string> tip = getVersionTipConfiguration();
  if (!tip) return false;
  auto [comma, width] = versionTipComma(*tip);
  (void)width;
  return KVSDKStartupConfig::boolFromString(KVSDKStartupConfig::trimmed(tip->substr(0, comma)));
}

std::optional<std::string> KVSDKStartupConfigManager::getVersionTipMessage() const {
  std::optional<std::string> tip = getVersionTipConfiguration();
  if (!tip) return std::nullopt;
  auto [comma, width] = versionTipComma(*tip);
  if (comma == std::string::npos) return std::nullopt;
  std::string message = KVSDKStartupConfig::trimmed(tip->substr(comma + width));
  if (message.empty()) return std::nullopt;
  return message;
}

bool KVSDKStartupConfigManager::isLoginEnabled() const { return readBool(kLoginEnabledKey, true); }

// MARK: - Maintenance

void KVSDKStartupConfigManager::resetToDefaultConfiguration() {
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 重置所有配置为默认值");
  write(kLogEnabledKey, Json(true));
  write(kNewUserDayKey, Json(0));
  write(kUserSwitchKey, Json(false));
  write(kUSPrivacyKey, Json(false));
  write(kAdjustEventKey, std::nullopt);
  write(kSDKTypeKey, Json(kDefaultSDKType));
  write(kAdTrackKey, Json(true));
  write(kAdLoadTrackKey, Json(true));
  write(kFacebookControlKey, Json(kDefaultFacebookControl));
  write(kFacebookLevelEventKey, std::nullopt);
  write(kFirebaseEventKey, std::nullopt);
  write(kAttributionGateKey, secondsJson(kDefaultAttributionGate));
  write(kInterTimeCtlKey, std::nullopt);
  write(kVersionTipKey, std::nullopt);
}

void KVSDKStartupConfigManager::clearConfigurationCache() {
  KVLogUtils::info(kTag, "[KVSDKStartupConfigManager] 清除所有配置缓存");
  for (const char* key : kAllKeys) write(key, std::nullopt);
}

}  // namespace orvane
