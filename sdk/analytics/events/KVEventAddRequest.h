#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "sdk/analytics/events/KVEventPayload.h"

namespace orvane {

// The body of the event-add request. Members go out in the order of the fields below; "always"
// members are sent even when empty, the others only when non-empty (or present).
struct KVEventAddRequest {
  std::string appName;     // always
  std::string appId;       // when non-empty
  std::string krtId;       // when non-empty
  std::string bundleId;    // always
  std::string appVersion;  // always
  std::string sdkVersion;  // always
  std::string sdkType;     // always
  std::string adSdk;       // always
  std::string uuid;        // always
  std::string distinctId;  // always
  std::string adjustId;    // always
  int64_t installTime = 0;
  std::string network;  // always
  std::string campaign;
  std::string adgroup;
  std::string creative;
  std::string gaid;
  std::string iosUuid;
  std::string androidId;
  std::string idfv;
  std::string idfa;
  std::string deviceId;
  std::string os;
  std::string osVersion;
  std::string manufacturer;
  std::string deviceModel;
  std::optional<int64_t> screenHeight;
  std::optional<int64_t> screenWidth;
  std::string language;
  std::string timezone;
  std::string ip;
  std::string countryCode;
  std::string country;
  std::vector<KVEventPayload> events;
  int64_t ts = 0;       // request time, wall ms
  std::string signKey;  // used only to sign; never sent

  // The top-level members before "events", in wire order.
  Json sanitizedParameters() const;
  // sanitizedParameters, "events", "ts" and, when a signature was made, "sign".
  Json toDictionary() const;

  // MD5 (lower-case hex) of the body's members other than "events" and "sign", sorted by key,
  // empty strings skipped, as "k=v&…&key=<signKey>". An empty key gives an empty signature.
  static std::string generateSignatureWithBody(
      const Json& body, const std::string& signKey);  // generateSignatureWithBody:signKey:
  // The text that is digested (for the same inputs).
  static std::string signingStringForBody(const Json& body, const std::string& signKey);
};

}  // namespace orvane
