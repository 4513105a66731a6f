#include "sdk/foundation/startup/KVUtilsManager.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Description.h"
#include "platform/base/Error.h"
#include "platform/base/Locale.h"
#include "platform/system/Files.h"
#include "platform/system/URLCache.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/device/KVDeviceUtils.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkConfig.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {
namespace {

constexpr const char* kBuildDate = __DATE__;
constexpr const char* kBuildTime = __TIME__;

constexpr double kKilobyte = 1024.0;
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kGigabyte = 1024.0 * 1024.0 * 1024.0;

std::string infoOrUnknown(std::string_view key) {
  return KVDeviceUtils::infoValue(key).value_or("Unknown");
}

// The first non-finite number in a tree, which JSON cannot hold.
std::optional<double> nonFiniteNumber(const Json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return number;
    return std::nullopt;
  }
  if (value.is_structured()) {
    for (const auto& member : value) {
      if (auto found = nonFiniteNumber(member)) return found;
    }
  }
  return std::nullopt;
}

// Characters as the platform counts them: UTF-16 units.
size_t utf16Length(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // a lead byte starts a character
    if (c >= 0xF0) ++units;           // beyond the basic plane: a surrogate pair
  }
  return units;
}

}  // namespace

void KVUtilsManager::initializeUtils() {
  auto logConfig = KVLogConfig::releaseConfig();
  logConfig->setLogDirectory((platform::Files::documentsDirectory() / "KVLogs").string());
  KVLogUtils::initWithConfig(logConfig);
  KVLogUtils::info(KVLogTagSDKInit, "使用Release环境配置");
  KVNetworkUtils::initWithConfig(KVNetworkConfig::releaseConfig());
  logSDKInitInfo();
  KVLogUtils::info(KVLogTagSDKInit, "KVUtilsManager 初始化完成");
}

void KVUtilsManager::initializeWithCustomConfig(std::shared_ptr<KVLogConfig> config) {
  if (!config) {
    initializeUtils();
    return;
  }
  KVLogUtils::initWithConfig(std::move(config));
  logSDKInitInfo();
  KVLogUtils::info(KVLogTagSDKInit, "KVUtilsManager 使用自定义配置初始化完成");
}

std::string KVUtilsManager::buildDate() { return kBuildDate; }

std::string KVUtilsManager::buildTime() { return kBuildTime; }

void KVUtilsManager::setGlobalConfig(const Json& config) {
  auto self = KVUtilsManager::shared();
  {
    std::lock_guard lock(self->configMutex_);
    if (config.is_object()) {
      self->globalConfig_ = config;
    } else {
      self->globalConfig_.reset();
    }
  }
  KVLogUtils::info(KVLogTagSDKInit, "全局配置已更新: %@", config);
}

std::optional<Json> KVUtilsManager::globalConfig() {
  auto self = KVUtilsManager::shared();
  std::lock_guard lock(self->configMutex_);
  return self->globalConfig_;
}

std::optional<Json> KVUtilsManager::configValueForKey(std::string_view key) {
  auto self = KVUtilsManager::shared();
  std::lock_guard lock(self->configMutex_);
  if (!self->globalConfig_) return std::nullopt;
  const Json* found = KVJSONUtils::member(*self->globalConfig_, key);
  if (!found) return std::nullopt;
  return *found;
}

void KVUtilsManager::setConfigValue(const std::optional<Json>& value, const std::string& key) {
  auto self = KVUtilsManager::shared();
  {
    // One change at a time, so that two callers never lose each other's key.
    std::lock_guard lock(self->configMutex_);
    Json next = self->globalConfig_.value_or(Json::object());
    if (value && !value->is_null()) {
      next[key] = *value;
    } else {
      next.erase(key);
    }
    self->globalConfig_ = std::move(next);
  }
  KVLogUtils::info(KVLogTagSDKInit, "配置项 %@ 已更新为: %@", key, value);
}

void KVUtilsManager::logSDKInitInfo() {
  KVLogUtils::info(KVLogTagSDKInit, "========== OrvaneSDK 初始化 ==========");
  KVLogUtils::info(KVLogTagSDKInit, "SDK版本: %@", sdkVersion());
  KVLogUtils::info(KVLogTagSDKInit, "构建时间: %s %s", kBuildDate, kBuildTime);
  logDeviceInfo();
  logAppInfo();
  KVLogUtils::info(KVLogTagSDKInit, "%@", std::string(44, '='));
}

void KVUtilsManager::logDeviceInfo() {
  KVLogUtils::info(KVLogTagSDKInit, "设备信息: %@", KVDeviceUtils::deviceInfo());
}

void KVUtilsManager::logAppInfo() {
  KVLogUtils::info(KVLogTagSDKInit, "应用信息:");
  KVLogUtils::info(KVLogTagSDKInit, "  应用名称: %@", infoOrUnknown("CFBundleName"));
  KVLogUtils::info(KVLogTagSDKInit, "  应用版本: %@(%@)",
                   infoOrUnknown("CFBundleShortVersionString"), infoOrUnknown("CFBundleVersion"));
  KVLogUtils::info(KVLogTagSDKInit, "  Bundle ID: %@", infoOrUnknown("CFBundleIdentifier"));
}

std::string KVUtilsManager::formatFileSize(uint64_t bytes) {
  const double size = static_cast<double>(bytes);
  if (bytes < 1024) return format("%lu B", bytes);
  if (bytes < 1048576) return format("%.1f KB", size / kKilobyte);
  if (bytes < 1073741824) return format("%.1f MB", size / kMegabyte);
  return format("%.1f GB", size / kGigabyte);
}

std::string KVUtilsManager::formatDuration(double seconds) {
  if (seconds < 1) return format("%.0f ms", seconds * 1000);
  if (seconds < 60) return format("%.1f s", seconds);
  if (seconds < 3600) return format("%.1f min", seconds / 60);
  return format("%.1f h", seconds / 3600);
}

std::string KVUtilsManager::currentTimestamp() {
  platform::DateFormat formatter("yyyy-MM-dd HH:mm:ss",
                                 platform::Locale::current().timeZoneIdentifier(), "en_US_POSIX");
  return formatter.stringFromDate(platform::Clock::nowMillis());
}

std::string KVUtilsManager::iso8601Timestamp() {
  platform::DateFormat formatter("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", "UTC", "en_US_POSIX");
  return formatter.stringFromDate(platform::Clock::nowMillis());
}

void KVUtilsManager::printSystemInfo() {
  const Json info = KVDeviceUtils::deviceInfo();
  const Json memory = memoryInfo();
  KVLogUtils::info(KVLogTagGeneral, "========== 系统信息 ==========");
  for (const auto& [key, value] : info.items()) {
    KVLogUtils::info(KVLogTagGeneral, "%@: %@", key, value);
  }
  KVLogUtils::info(KVLogTagGeneral, "总内存: %@", formatFileSize(memory["total"].get<uint64_t>()));
  KVLogUtils::info(KVLogTagGeneral, "可用内存: %@",
                   formatFileSize(memory["available"].get<uint64_t>()));
  KVLogUtils::info(KVLogTagGeneral, "内存使用率: %.1f%%", memory["used_percentage"].get<double>());
  KVLogUtils::info(KVLogTagGeneral, "日志文件数量: %lu",
                   static_cast<uint64_t>(KVLogUtils::allLogFilePaths().size()));
  KVLogUtils::info(KVLogTagGeneral, "日志文件总大小: %@",
                   formatFileSize(KVLogUtils::totalLogFileSize()));
  KVLogUtils::info(KVLogTagGeneral, "%@", std::string(28, '='));
}

void KVUtilsManager::clearAllCaches() {
  KVLogUtils::info(KVLogTagGeneral, "开始清理缓存...");
  KVLogUtils::cleanLogFiles();
  platform::URLCache::sharedURLCache().removeAllCachedResponses();
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.removeObjectForKey(kTempDataKey);
  defaults.synchronize();
  KVLogUtils::info(KVLogTagGeneral, "缓存清理完成");
}

Json KVUtilsManager::appInfo() {
  Json info = Json::object();
  info["name"] = infoOrUnknown("CFBundleName");
  info["version"] = infoOrUnknown("CFBundleShortVersionString");
  info["build"] = infoOrUnknown("CFBundleVersion");
  info["bundle_id"] = infoOrUnknown("CFBundleIdentifier");
  return info;
}

Json KVUtilsManager::memoryInfo() {
  const uint64_t total = KVDeviceUtils::totalMemory();
  const uint64_t available = KVDeviceUtils::availableMemory();
  // In doubles: available memory above the total must not wrap round. A total of 0 gives a
  // non-finite share, which the export refuses.
  const double used = (static_cast<double>(total) - static_cast<double>(available)) * 100 /
                      static_cast<double>(total);
  Json info = Json::object();
  info["total"] = total;
  info["available"] = available;
  info["used_percentage"] = used;
  return info;
}

Json KVUtilsManager::gatherDiagnosticInfo() {
  Json diagnostics = Json::object();
  diagnostics["sdk_info"] = {
      {"version", sdkVersion()}, {"build_date", kBuildDate}, {"build_time", kBuildTime}};
  diagnostics["device_info"] = KVDeviceUtils::deviceInfo();
  diagnostics["app_info"] = appInfo();
  diagnostics["memory_info"] = memoryInfo();
  diagnostics["log_info"] = {
      {"file_count", static_cast<uint64_t>(KVLogUtils::allLogFilePaths().size())},
      {"total_size", KVLogUtils::totalLogFileSize()},
      {"current_level", KVLogUtils::currentLogLevel()}};
  if (auto config = globalConfig()) diagnostics["global_config"] = *config;
  diagnostics["timestamp"] = iso8601Timestamp();
  return diagnostics;
}

std::optional<std::string> KVUtilsManager::exportDiagnosticInfo() {
  const Json diagnostics = gatherDiagnosticInfo();
  if (auto number = nonFiniteNumber(diagnostics)) {
    const Error error = Error::withDescription(
        "KVUtilsManager", -1,
        format("Invalid number value (%@) in JSON write", descriptionOfDouble(*number)));
    KVLogUtils::error(KVLogTagGeneral, "导出诊断信息失败: %@", error.description());
    return std::nullopt;
  }
  std::string text = diagnostics.dump(2, ' ', false, Json::error_handler_t::replace);
  KVLogUtils::info(KVLogTagGeneral, "诊断信息导出成功，大小: %lu 字符",
                   static_cast<uint64_t>(utf16Length(text)));
  return text;
}

bool KVUtilsManager::saveDiagnosticInfoToFile(const std::string& path) {
  auto text = exportDiagnosticInfo();
  if (!text) return false;
  auto written = platform::Files::writeAtomically(path, *text);
  if (!written) {
    KVLogUtils::error(KVLogTagGeneral, "保存诊断信息失败: %@", written.error);
    return false;
  }
  KVLogUtils::info(KVLogTagGeneral, "诊断信息已保存到: %@", path);
  return true;
}

}  // namespace orvane
