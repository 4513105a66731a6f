#include "sdk/foundation/device/KVDeviceInfoRecords.h"

#include <cmath>
#include <utility>

#include "platform/base/format.h"

namespace orvane {

KVCountryInfo KVCountryInfo::infoWithCountryCode(std::string countryCode,
                                                 std::optional<std::string> countryName,
                                                 std::string source) {
  return KVCountryInfo{std::move(countryCode), std::move(countryName), std::move(source)};
}

std::string KVCountryInfo::description() const {
  return format("KVCountryInfo{countryCode=%@, countryName=%@, source=%@}", countryCode,
                countryName.value_or("Unknown"), source);
}

Json KVCountryInfo::toDictionary() const {
  Json dictionary = Json::object();
  dictionary["countryCode"] = countryCode;
  if (countryName) dictionary["countryName"] = *countryName;
  dictionary["source"] = source;
  return dictionary;
}

KVDeviceScreenInfo KVDeviceScreenInfo::infoWithWidth(double width, double height) {
  KVDeviceScreenInfo info;
  info.screenWidth = width;
  info.screenHeight = height;
  const bool usable = std::isfinite(width) && std::isfinite(height) && height > 0;
  info.aspectRatio = usable ? width / height : 0;
  info.isShortDevice = info.aspectRatio > kShortRatioThreshold;
  info.deviceTypeDescription = info.isShortDevice ? "短屏设备" : "长屏设备";
  return info;
}

std::string KVDeviceScreenInfo::description() const {
  return format(
      "KVDeviceScreenInfo{width=%.0f, height=%.0f, aspectRatio=%.4f, isShortDevice=%@, "
      "type=%@}",
      screenWidth, screenHeight, aspectRatio, isShortDevice ? "YES" : "NO", deviceTypeDescription);
}

KVDeviceInfoResult KVDeviceInfoResult::successWithData(Data data) {
  KVDeviceInfoResult result;
  result.success = true;
  result.data = std::move(data);
  return result;
}

KVDeviceInfoResult KVDeviceInfoResult::failureWithCode(int64_t code, std::string message) {
  KVDeviceInfoResult result;
  result.errorCode = code;
  result.errorMessage = std::move(message);
  return result;
}

const std::string* KVDeviceInfoResult::stringData() const {
  return data ? std::get_if<std::string>(&*data) : nullptr;
}

const KVCountryInfo* KVDeviceInfoResult::countryData() const {
  return data ? std::get_if<KVCountryInfo>(&*data) : nullptr;
}

std::string KVDeviceInfoResult::description() const {
  if (success) {
    std::string text = "(null)";
    if (const auto* string = stringData()) text = *string;
    if (const auto* country = countryData()) text = country->description();
    return format("KVDeviceInfoResult{success=YES, data=%@}", text);
  }
  return format("KVDeviceInfoResult{success=NO, errorCode=%ld, errorMessage=%@}", errorCode,
                errorMessage);
}

}  // namespace orvane
