#include "sdk/analytics/events/KVEventSystemProperties.h"

#include <cstdlib>

#include "platform/base/AsciiText.h"
#include "platform/base/format.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

void setWhenNonEmpty(Json& properties, const char* key, const std::string& value) {
  if (!value.empty()) properties[key] = value;
}

}  // namespace

std::string KVEventSystemProperties::sdkTypeDescription(const std::string& sdkType) {
  if (sdkType == "IS&MAX") return "双聚合";
  if (sdkType == "MAX") return "单聚合-MAX";
  return "单聚合-IS";
}

std::string KVEventSystemProperties::adSDKIdentifier(const std::string& sdkType) {
  return sdkType.find("MAX") != std::string::npos ? "MAX" : "IS";
}

std::string KVEventSystemProperties::attributionValue(const Json& attribution, const char* key) {
  return KVJSONUtils::stringMember(attribution, key).value_or("");
}

std::string KVEventSystemProperties::attributionNetwork(const Json& attribution) {
  const std::string network = attributionValue(attribution, "network");
  return network.empty() ? "Organic" : network;
}

std::string KVEventSystemProperties::timezoneText(int32_t secondsFromGMT) {
  const char* sign = secondsFromGMT > -60 ? "+" : "-";
  const int64_t minutes = std::llabs(static_cast<int64_t>(secondsFromGMT)) / 60;
  const int64_t hours = minutes / 60;
  const int64_t rest = minutes % 60;
  if (rest == 0) return format("UTC%@%ld", sign, hours);
  return format("UTC%@%ld:%02ld", sign, hours, rest);
}

Json KVEventSystemProperties::propertiesFrom(const KVEventSystemFacts& facts) {
  Json properties = Json::object();
  if (facts.serverTime > 0) properties["serverTime"] = facts.serverTime;

  setWhenNonEmpty(properties, "app_name", facts.appName);
  setWhenNonEmpty(properties, "app_id", facts.appId);
  setWhenNonEmpty(properties, "krt_id", facts.krtId);
  setWhenNonEmpty(properties, "bundle_id", facts.bundleId);
  setWhenNonEmpty(properties, "app_version", facts.appVersion);
  setWhenNonEmpty(properties, "sdk_version", facts.sdkVersion);
  properties["sdk_type"] = sdkTypeDescription(facts.sdkType);
  properties["ad_sdk"] = adSDKIdentifier(facts.sdkType);

  setWhenNonEmpty(properties, "uuid", facts.uuid);
  setWhenNonEmpty(properties, "distinct_id", facts.distinctId);
  setWhenNonEmpty(properties, "adjust_id", facts.adjustId);
  if (facts.installTime > 0) properties["install_time"] = facts.installTime;
  properties["network"] = attributionNetwork(facts.attribution);
  properties["campaign"] = attributionValue(facts.attribution, "campaign");
  properties["adgroup"] = attributionValue(facts.attribution, "adgroup");
  properties["creative"] = attributionValue(facts.attribution, "creative");

  setWhenNonEmpty(properties, "gaid", facts.gaid);
  setWhenNonEmpty(properties, "ios_uuid", facts.iosUUID);
  setWhenNonEmpty(properties, "idfv", facts.idfv);
  setWhenNonEmpty(properties, "idfa", facts.idfa);
  setWhenNonEmpty(properties, "device_id", facts.idfv.empty() ? facts.iosUUID : facts.idfv);
  properties["os"] = facts.os;
  setWhenNonEmpty(properties, "os_version", facts.osVersion);
  properties["manufacturer"] = "Apple";
  setWhenNonEmpty(properties, "device_model", facts.deviceModel);
  properties["screen_width"] = facts.screenWidth;
  properties["screen_height"] = facts.screenHeight;

  // The language without its script and region, in lower case: "zh-Hans-CN" is "zh".
  const std::string& language = facts.preferredLanguage;
  setWhenNonEmpty(properties, "language", asciiLowercased(language.substr(0, language.find('-'))));
  properties["timezone"] = timezoneText(facts.secondsFromGMT);
  setWhenNonEmpty(properties, "ip", facts.ip);
  if (!facts.ipCountry.empty()) {
    properties["country"] = facts.ipCountry;
  } else {
    setWhenNonEmpty(properties, "country_code", facts.countryCode);
    setWhenNonEmpty(properties, "country", facts.countryName);
  }
  return properties;
}

}  // namespace orvane
