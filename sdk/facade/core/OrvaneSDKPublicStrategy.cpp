// The strategy fetch after the login flow and the start-up switches it brings.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/ads/strategy/KVAdStrategyService.h"
#include "sdk/ads/strategy/OVNativeStrategyParser.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagSDKInit;
constexpr const char* kDefaultSDKType = "IS&MAX";

bool isBlank(const std::optional<std::string>& value) { return !value || value->empty(); }

// Keeps a switch the server left out, "not set", apart from one it turned off, "off".
std::string onOff(const std::optional<bool>& value) {
  if (!value) return "not set";
  return *value ? "on" : "off";
}

// Going through Json lets one template print both plain numbers and fields that are Json already;
// a text value such as "MAX" is printed without quotes.
template <class T>
std::string valueOrNotSet(const std::optional<T>& value) {
  return value ? orvane::description(Json(*value)) : std::string("not set");
}

// The stored mediation type, trimmed and upper-cased; may be empty.
std::string storedSDKType() {
  return asciiUppercased(KVSDKStartupConfig::trimmed(
      KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration()));
}

// A type the server sent as text; any other kind names no type.
std::optional<std::string> sdkTypeText(const std::optional<Json>& received) {
  // The kind is checked before the conversion, so a number such as 3 gives nullopt and not a
  // failed conversion.
  if (received && received->is_string()) return received->get<std::string>();
  return std::nullopt;
}

// Refills the native-ad settings from the strategies just stored: nothing else fills them, and
// without them position-based native ads never show.
void refreshNativeStrategies() {
  // The outcome is logged and goes no further: strategyFetched() carries on to the mediation
  // start-up even when this refill fails.
  OVNativeStrategyParser::sharedParser().fetchAndParseNativeStrategyWithCompletion(
      [](bool success, const std::optional<Error>& error) {
        if (success) {
          KVLogUtils::info(
              kTag, "[OrvaneSDKPublic] ✅ 原生广告策略已更新，场景数量: %lu",
              static_cast<unsigned long>(
                  OVNativeStrategyParser::sharedParser().getAllNativeStrategies().size()));
        } else {
          KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ 原生广告策略更新失败: %@",
                              error ? error->localizedDescription() : std::string());
        }
      });
}

}  // namespace

// Chooses the identity, then asks for the strategies; the two callbacks continue the start-up. The
// current user's UUID wins over the keychain's: with "U-stored" and "K-1" both present, "U-stored"
// is sent.
void OrvaneSDKPublic::executeStrategyAPIs() {
  std::optional<std::string> uuid = KVAPIManager::sharedManager().getCurrentUserUUID();
  if (isBlank(uuid)) {
    KVLogUtils::warning(
        kTag, "[OrvaneSDKPublic] ⚠️ 未获取到用户UUID，使用钥匙串登录UUID");
    uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
    if (!isBlank(uuid)) {
      auto& defaults = platform::UserDefaults::standardUserDefaults();
      // A keychain identity is saved as the current user, together with a login time in seconds,
      // so later lookups of the user find the same UUID that went to the server.
      defaults.setString(*uuid, KVPersistedLoginInfo::kUserUUIDKey);
      defaults.setDouble(platform::Clock::nowSeconds(), KVPersistedLoginInfo::kLoginTimestampKey);
      defaults.synchronize();
      KVLogUtils::info(kTag, "[OrvaneSDKPublic] 已持久化用户UUID: %@",
                       KVLogUtils::tokenFingerprintForLogging(uuid));
    }
  }
  // Checked again because the keychain can fail to give an identity, for instance while locked.
  // Neither callback runs after this return, so this call does not start the mediation.
  if (isBlank(uuid)) {
    KVLogUtils::error(kTag, "❌ 策略接口调用失败：无法获取UUID");
    return;
  }
  // The callbacks hold the facade weakly: a pending request does not keep it alive, and an answer
  // that comes after its end is dropped.
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  KVAdStrategyService::sharedService().getAdStrategyWithAppId(
      OVConfigReader::sharedInstance().sdkAppId(), uuid,
      [weak](const KVAdStrategyResponse& response) {
        if (auto self = weak.lock()) self->strategyFetched(response);
      },
      [weak](const Error& error) {
        if (auto self = weak.lock()) self->strategyFetchFailed(error);
      });
}

// The order matters: the native refill and the startup switches both read what
// updateStrategiesFromResponse() has stored, so running them earlier would work on the previous
// strategies.
void OrvaneSDKPublic::strategyFetched(const KVAdStrategyResponse& response) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] ✅ 广告策略获取成功: %@", response.description());
  KVAdStrategyManager::sharedManager().updateStrategiesFromResponse(response);
  refreshNativeStrategies();
  applySDKStartupConfigurationFromAdStrategy();
}

void OrvaneSDKPublic::strategyFetchFailed(const Error& error) {
  // The service has stored what the manager could build (a failed request) or kept the last
  // good switches (a refused answer); either way the mediation start-up goes on with them.
  const std::string type = cachedSDKType();
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 广告策略获取失败: %@，使用已存储的SDK类型继续: %@",
                    error.localizedDescription(), type);
  initializeAdPlatformWithSDKType(type);
}

// Picks the mediation type from three sources in turn: the strategy manager's startup config, the
// type already stored, and the default config. Each path ends in one
// initializeAdPlatformWithSDKType() call.
void OrvaneSDKPublic::applySDKStartupConfigurationFromAdStrategy() {
  const std::optional<KVSDKStartupConfig> config =
      KVAdStrategyManager::sharedManager().getSDKStartupConfig();
  if (config) {
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
    logAppliedSwitches(*config);
    // Comes after the switches are stored, so the receiver can read the new values; a missing
    // method is logged and skipped.
    callByName("OVVersionTipAnnouncementManager", "notifyStartupConfigApplied");
    // A config whose type is absent or not text hands on nullopt; the stored type is not used in
    // its place.
    initializeAdPlatformWithSDKType(sdkTypeText(config->sdk_config_sdk_type));
    return;
  }
  std::string type = storedSDKType();
  if (!type.empty()) {
    KVLogUtils::warning(
        kTag, "[OrvaneSDKPublic] ⚠️ 未获取到启动配置，使用缓存的SDK类型: %@",
        type);
  } else {
    KVLogUtils::warning(
        kTag,
        "[OrvaneSDKPublic] ⚠️ 未获取到启动配置且无缓存类型，应用默认配置");
    // Reached with no stored type, so the defaults do not overwrite switches that came with one.
    // The type is then read again, because applying the defaults can set it.
    KVSDKStartupConfigManager::sharedManager().applyDefaultSDKStartupConfig();
    type = asciiUppercased(KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration());
  }
  initializeAdPlatformWithSDKType(type);
}

// A call before initialisation is dropped, not queued, so the caller has to repeat it afterwards.
// strategyFetched() does not pass this check, as it calls the inner method directly.
void OrvaneSDKPublic::applySDKStartupConfiguration() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 应用SDK启动配置");
  if (!isSDKInitialized()) {
    KVLogUtils::warning(kTag,
                        "[OrvaneSDKPublic] ⚠️ SDK尚未初始化，无法应用启动配置");
    return;
  }
  applySDKStartupConfigurationFromAdStrategy();
}

void OrvaneSDKPublic::applyDefaultSDKStartupConfiguration() {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 应用默认SDK启动配置");
  KVSDKStartupConfigManager::sharedManager().applyDefaultSDKStartupConfig();
}

// The result is not empty: a stored " max " gives "MAX", and nothing stored gives "IS&MAX".
std::string OrvaneSDKPublic::cachedSDKType() {
  const std::string type = storedSDKType();
  return type.empty() ? std::string(kDefaultSDKType) : type;
}

// Logs one line for each listed switch, set or not, so an absent one appears as "not set" rather
// than going missing.
void OrvaneSDKPublic::logAppliedSwitches(const KVSDKStartupConfig& config) {
  const std::pair<const char*, std::string> switches[] = {
      {"日志开关", onOff(config.sdk_config_log)},
      {"新用户天数", valueOrNotSet(config.sdk_config_new_user_day)},
      {"用户分流开关", onOff(config.sdk_config_user_switch)},
      {"美国隐私弹窗", onOff(config.sdk_config_us_privacy)},
      {"Adjust事件", valueOrNotSet(config.sdk_config_adjust_event)},
      {"SDK类型", valueOrNotSet(config.sdk_config_sdk_type)},
      {"广告行为追踪", onOff(config.sdk_config_ad_track)},
      {"广告加载追踪", onOff(config.sdk_config_ad_load_track)},
      {"Facebook控制", valueOrNotSet(config.sdk_config_fb_ctl)},
      {"Facebook关卡事件", valueOrNotSet(config.sdk_config_fb_level_event)},
  };
  for (const auto& [name, value] : switches) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 启动配置 - %s: %@", name, value);
  }
}

}  // namespace orvane
