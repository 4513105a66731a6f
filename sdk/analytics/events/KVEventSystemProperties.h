#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// What the event pipeline knows of the app, the player and the device when it stamps an event,
// gathered by the pipeline from the configuration, the bundle, the login state and the device.
struct KVEventSystemFacts {
  int64_t serverTime = 0;  // ms from the answers' headers; 0 before the first
  std::string appName;     // configured, else the bundle's display name, else its name
  std::string appId;
  std::string krtId;
  std::string bundleId;
  std::string appVersion;  // configured, else the bundle's short version
  std::string sdkVersion;
  std::string sdkType;  // the start-up switches' "IS&MAX", "MAX", …
  std::string uuid;
  std::string distinctId;
  std::string adjustId;
  int64_t installTime = 0;
  Json attribution;  // the Adjust attribution's dictionary form, or null
  std::string gaid;
  std::string iosUUID;
  std::string idfv;
  std::string idfa;
  std::string os;
  std::string osVersion;
  std::string deviceModel;
  int64_t screenWidth = 0;
  int64_t screenHeight = 0;
  std::string preferredLanguage;  // the first preferred language, "zh-Hans-CN"
  int32_t secondsFromGMT = 0;
  std::string ip;
  std::string ipCountry;  // the country the IP lookup named; empty: the device's below
  std::string countryCode;
  std::string countryName;

  bool operator==(const KVEventSystemFacts&) const = default;
};

// The system properties every event carries, built from the facts alone.
class KVEventSystemProperties {
 public:
  static Json propertiesFrom(const KVEventSystemFacts& facts);

  // "双聚合" for "IS&MAX", "单聚合-MAX" for "MAX", else "单聚合-IS".
  static std::string sdkTypeDescription(const std::string& sdkType);
  // "MAX" when the type names it, else "IS".
  static std::string adSDKIdentifier(const std::string& sdkType);
  // A string member of the attribution; empty otherwise.
  static std::string attributionValue(const Json& attribution, const char* key);
  // The network of an attribution, "Organic" without one.
  static std::string attributionNetwork(const Json& attribution);
  // "UTC+8", "UTC+5:45", "UTC-3:30" for an offset from GMT.
  static std::string timezoneText(int32_t secondsFromGMT);
};

}  // namespace orvane
