#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/foundation/log/KVLogConfig.h"

namespace orvane {

// The utilities start-up and a small diagnostics toolbox, as class operations: installs the
// logger's and the network utilities' release settings, writes the SDK, device and app banner,
// keeps a process-wide dictionary of free-form settings, formats sizes, durations and time
// stamps, clears caches, and gathers diagnostics that can be exported as JSON or saved to a file.
// Callable from any thread.
class KVUtilsManager : public std::enable_shared_from_this<KVUtilsManager>,
                       private platform::SharedInstance<KVUtilsManager> {
 public:
  explicit KVUtilsManager(Key) {}
  static constexpr const char* kTempDataKey = "KVTempData";

  // The facade's start-up: release log settings writing under Documents/KVLogs (the folder is not
  // made here), release network settings, then the banner. The release minimum level is WARNING,
  // so the start-up's own INFO lines stay silent.
  static void initializeUtils();
  // None: initializeUtils. Otherwise these log settings and the banner; the network settings stay.
  static void initializeWithCustomConfig(std::shared_ptr<KVLogConfig> config);

  static std::string sdkVersion() { return "1.0.0"; }
  // When this library was compiled, as the compiler writes it ("Jan  1 2026", "12:00:00").
  static std::string buildDate();
  static std::string buildTime();

  // Free-form settings for the process. A value that is not a dictionary clears them.
  static void setGlobalConfig(const Json& config);  // setGlobalConfig:
  static std::optional<Json> globalConfig();
  static std::optional<Json> configValueForKey(std::string_view key);  // configValueForKey:
  // None (or null) removes the key.
  static void setConfigValue(const std::optional<Json>& value,
                             const std::string& key);  // setConfigValue:forKey:

  // The banner, at INFO.
  static void logSDKInitInfo();
  static void logDeviceInfo();
  static void logAppInfo();

  // "1023 B", "1.0 KB", "1.0 MB", "1.0 GB".
  static std::string formatFileSize(uint64_t bytes);  // formatFileSize:
  // "500 ms", "59.9 s", "1.0 min", "1.0 h".
  static std::string formatDuration(double seconds);  // formatDuration:
  // Local "yyyy-MM-dd HH:mm:ss"; and UTC "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'".
  static std::string currentTimestamp();
  static std::string iso8601Timestamp();

  static void printSystemInfo();
  // Log files, the shared URL cache and the "KVTempData" default.
  static void clearAllCaches();

  static Json gatherDiagnosticInfo();
  // Pretty-printed JSON; none (after an ERROR line) when a value cannot be written, such as a
  // non-finite memory percentage.
  static std::optional<std::string> exportDiagnosticInfo();
  // Written atomically to an absolute path; false after an ERROR line when that fails.
  static bool saveDiagnosticInfoToFile(const std::string& path);  // saveDiagnosticInfoToFile:

 private:
  static Json appInfo();
  static Json memoryInfo();

  mutable std::mutex configMutex_;
  std::optional<Json> globalConfig_;
};

}  // namespace orvane
