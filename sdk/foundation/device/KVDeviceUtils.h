#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Once.h"
#include "platform/system/Geometry.h"

namespace orvane {

namespace platform {
class UserDefaults;
}  // namespace platform

// Plain device facts as class operations: a stable device id, the marketing model name, OS and
// app versions, screen, memory, language, country and the advertising identifiers, and one
// dictionary of them. Callable from any thread; the device id is worked out once per process.
class KVDeviceUtils : public std::enable_shared_from_this<KVDeviceUtils>,
                      private platform::SharedInstance<KVDeviceUtils> {
 public:
  explicit KVDeviceUtils(Key) {}
  static constexpr const char* kDeviceUUIDKey = "KVDeviceUUID";
  static constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

  // The advertising identifier while the legacy tracking flag is on, else the vendor identifier;
  // when that is missing or all zeros, a random UUID kept under "KVDeviceUUID" (made and saved on
  // the first run that needs it).
  static std::string deviceUUID();
  // The marketing name of the machine identifier, or the identifier itself when the table does
  // not know it.
  static std::string deviceModel();
  static std::optional<std::string> modelNameForIdentifier(std::string_view identifier);
  static std::string systemVersion();
  // "<CFBundleShortVersionString>(<CFBundleVersion>)", defaults "1.0" and "1".
  static std::string appVersion();
  // The main screen's bounds in points.
  static platform::Size screenSize();
  static bool isPad();
  static uint64_t totalMemory();
  // Free pages times the page size; 0 when the statistics cannot be read.
  static uint64_t availableMemory();
  static std::string networkType() { return "Unknown"; }
  static std::string carrierName() { return "Unknown"; }
  // The local time zone's name.
  static std::string timeZone();
  // The first preferred language, else "en".
  static std::string languageCode();
  // The locale's region, else "US".
  static std::string countryCode();
  // The advertising identifier only while tracking is authorised.
  static std::optional<std::string> IDFA();
  static std::optional<std::string> IDFV();
  // "uuid", "model", "system_version", "app_version", "screen_size" ({"width", "height"} in
  // points), "is_pad", "total_memory", "available_memory", "language", "country", "timezone",
  // then "idfa" and "idfv" when present.
  static Json deviceInfo();

  // A value of the main bundle's information list as text: strings as they are, numbers by
  // their description; none for a missing key or any other kind.
  static std::optional<std::string> infoValue(std::string_view key);

 private:
  // The advertising or vendor identifier the device id may use; none when it is missing or zero.
  static std::optional<std::string> systemIdentifier();
  static std::string storedOrFreshUUID(platform::UserDefaults& defaults);

  platform::dispatch::Once uuidOnce_;
  std::string deviceUUID_;
};

}  // namespace orvane
