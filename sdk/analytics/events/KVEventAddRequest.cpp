#include "sdk/analytics/events/KVEventAddRequest.h"

#include <algorithm>

#include "platform/base/Description.h"
#include "sdk/foundation/util/KVEncryptUtils.h"

namespace orvane {

namespace {

void always(Json& body, const char* key, const std::string& value) { body[key] = value; }

void whenSet(Json& body, const char* key, const std::string& value) {
  if (!value.empty()) body[key] = value;
}

}  // namespace

Json KVEventAddRequest::sanitizedParameters() const {
  Json body = Json::object();
  always(body, "appName", appName);
  whenSet(body, "appId", appId);
  whenSet(body, "krtId", krtId);
  always(body, "bundleId", bundleId);
  always(body, "appVersion", appVersion);
  always(body, "sdkVersion", sdkVersion);
  always(body, "sdkType", sdkType);
  always(body, "adSdk", adSdk);
  always(body, "uuid", uuid);
  always(body, "distinctId", distinctId);
  always(body, "adjustId", adjustId);
  body["installTime"] = installTime;
  always(body, "network", network);
  whenSet(body, "campaign", campaign);
  whenSet(body, "adgroup", adgroup);
  whenSet(body, "creative", creative);
  whenSet(body, "gaid", gaid);
  whenSet(body, "iosUuid", iosUuid);
  whenSet(body, "androidId", androidId);
  whenSet(body, "idfv", idfv);
  whenSet(body, "idfa", idfa);
  whenSet(body, "deviceId", deviceId);
  whenSet(body, "os", os);
  whenSet(body, "osVersion", osVersion);
  whenSet(body, "manufacturer", manufacturer);
  whenSet(body, "deviceModel", deviceModel);
  if (screenHeight) body["screenHeight"] = *screenHeight;
  if (screenWidth) body["screenWidth"] = *screenWidth;
  whenSet(body, "language", language);
  whenSet(body, "timezone", timezone);
  whenSet(body, "ip", ip);
  whenSet(body, "countryCode", countryCode);
  whenSet(body, "country", country);
  return body;
}

Json KVEventAddRequest::toDictionary() const {
  Json body = sanitizedParameters();
  Json list = Json::array();
  for (const KVEventPayload& event : events) {
    Json element = event.toDictionary();
    if (!element.empty()) list.push_back(std::move(element));
  }
  body["events"] = std::move(list);
  body["ts"] = ts;
  const std::string signature = generateSignatureWithBody(body, signKey);
  if (!signature.empty()) body["sign"] = signature;
  return body;
}

std::string KVEventAddRequest::signingStringForBody(const Json& body, const std::string& signKey) {
  std::vector<std::pair<std::string, const Json*>> pairs;
  if (body.is_object()) {
    for (const auto& [key, value] : body.items()) {
      if (key == "events" || key == "sign") continue;
      if (value.is_string() && value.get<std::string>().empty()) continue;
      pairs.emplace_back(key, &value);
    }
  }
  // Plain byte order: upper-case letters sort before lower-case ones.
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [key, value] : pairs) {
    if (!text.empty()) text += '&';
    text += key;
    text += '=';
    text += description(*value);
  }
  text += "&key=";
  text += signKey;
  return text;
}

std::string KVEventAddRequest::generateSignatureWithBody(const Json& body,
                                                         const std::string& signKey) {
  if (signKey.empty()) return {};
  return KVEncryptUtils::md5(signingStringForBody(body, signKey));
}

}  // namespace orvane
