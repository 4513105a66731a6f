#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/base/Json.h"

namespace orvane {

// Where a country answer came from.
struct KVCountryInfo {
  std::string countryCode;  // two upper-case letters
  std::optional<std::string> countryName;
  std::string source;  // "Locale", "TimeZone", "Default" or "IP"

  static KVCountryInfo infoWithCountryCode(
      std::string countryCode, std::optional<std::string> countryName,
      std::string source);  // infoWithCountryCode:countryName:source:

  // "KVCountryInfo{countryCode=…, countryName=…, source=…}", "Unknown" for a missing name.
  std::string description() const;
  Json toDictionary() const;

  bool operator==(const KVCountryInfo&) const = default;
};

// The main screen or a view, in pixels, and whether it counts as a short (wide) screen.
struct KVDeviceScreenInfo {
  static constexpr double kShortRatioThreshold = 0.5622;

  bool isShortDevice = false;
  double screenWidth = 0;
  double screenHeight = 0;
  double aspectRatio = 0;  // width / height
  std::string deviceTypeDescription;

  // Short when width / height is strictly above the threshold. A height that is not a positive
  // number gives ratio 0 (long), so no infinity or NaN leaves this record.
  static KVDeviceScreenInfo infoWithWidth(double width, double height);  // infoWithWidth:height:

  std::string description() const;
};

// The answer of the device service's asynchronous operations.
struct KVDeviceInfoResult {
  using Data = std::variant<std::string, KVCountryInfo>;

  bool success = false;
  int64_t errorCode = 0;
  std::optional<std::string> errorMessage;
  std::optional<Data> data;

  static KVDeviceInfoResult successWithData(Data data);  // successWithData:
  static KVDeviceInfoResult failureWithCode(int64_t code,
                                            std::string message);  // failureWithCode:message:

  // The data when it is text (a GAID), or when it is a country record.
  const std::string* stringData() const;
  const KVCountryInfo* countryData() const;

  // "KVDeviceInfoResult{success=YES, data=…}" or
  // "KVDeviceInfoResult{success=NO, errorCode=…, errorMessage=…}".
  std::string description() const;
};

}  // namespace orvane
