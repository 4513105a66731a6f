#include "sdk/account/login/KVLoginRequest.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/format.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagLogin;
constexpr const char* kFacadeClass = "OrvaneSDKPublic";
constexpr const char* kFetchIPGeo = "-fetchIPGeo";

// The facade's IP-country lookup; "" as for a failed lookup when it cannot be asked.
std::string fetchCountry() {
  if (platform::dispatch::isMainThread()) {
    KVLogUtils::warning(kTag,
                        "[KVLoginModels] IP country lookup skipped on the main thread, "
                        "country_code left empty");
    return "";
  }
  auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>(kFacadeClass);
  if (!facade || !platform::ClassRegistry::shared().responds(kFacadeClass, kFetchIPGeo)) {
    KVLogUtils::warning(kTag, "[KVLoginModels] %@ does not answer %@, country_code left empty",
                        kFacadeClass, kFetchIPGeo);
    return "";
  }
  return facade->fetchIPGeo();
}

template <class T>
void put(Json& body, const char* key, const std::optional<T>& value) {
  if (value) body[key] = *value;
}

}  // namespace

std::shared_ptr<KVLoginRequest> KVLoginRequest::requestWithAppId(
    const std::optional<std::string>& appId, const std::optional<std::string>& iosUuid,
    const std::optional<std::string>& countryCode) {
  KVLogUtils::verbose(kTag,
                      "[KVLoginModels] Creating requestWithAppId: %@, iosUuid: %@, countryCode: %@",
                      appId, iosUuid, countryCode);
  auto request = std::make_shared<KVLoginRequest>();
  request->app_id = appId;
  request->ios_uuid = iosUuid;
  request->device_uuid = iosUuid;
  request->country_code = countryCode;
  request->is_guest = Json(1);
  return request;
}

std::shared_ptr<KVLoginRequest> KVLoginRequest::requestWithAppId(
    const std::optional<std::string>& appId, const Json& isGuest,
    const std::optional<std::string>& deviceUuid, const std::optional<std::string>& openId) {
  KVLogUtils::verbose(
      kTag,
      "[KVLoginModels] Creating requestWithAppId: %@, isGuest: %@, deviceUuid: %@, openId: %@",
      appId, isGuest, deviceUuid, openId);
  auto request = std::make_shared<KVLoginRequest>();
  request->app_id = appId;
  if (isGuest.is_boolean() || isGuest.is_number()) request->is_guest = isGuest;
  request->device_uuid = deviceUuid;
  request->ios_uuid = deviceUuid;
  request->open_id = openId;
  request->country_code = fetchCountry();
  return request;
}

void KVLoginRequest::requestWithAppId(const std::optional<std::string>& appId, const Json& isGuest,
                                      const std::optional<std::string>& deviceUuid,
                                      const std::optional<std::string>& openId,
                                      Completion completion) {
  platform::dispatch::globalQueue().async(
      [appId, isGuest, deviceUuid, openId, completion = std::move(completion)]() mutable {
        auto request = requestWithAppId(appId, isGuest, deviceUuid, openId);
        platform::dispatch::mainQueue().async(
            [request = std::move(request), completion = std::move(completion)] {
              if (completion) completion(request);
            });
      });
}

Json KVLoginRequest::toNewDictionary() const {
  Json body = Json::object();
  put(body, "app_id", app_id);
  put(body, "is_guest", is_guest);
  put(body, "device_uuid", device_uuid);
  put(body, "country_code", country_code);
  put(body, "open_id", open_id);
  put(body, "ver", ver);
  put(body, "sdk_ver", sdk_ver);
  put(body, "device_model", device_model);
  put(body, "os_version", os_version);
  put(body, "ts", ts);
  put(body, "tz", tz);
  put(body, "sign", sign);
  return body;
}

Json KVLoginRequest::toDictionary() const {
  Json dictionary = Json::object();
  put(dictionary, "app_id", app_id);
  put(dictionary, "ios_uuid", ios_uuid);
  put(dictionary, "country_code", country_code);
  return dictionary;
}

std::string KVLoginRequest::description() const {
  return format(
      "<%@: %p> app_id:%@ ios_uuid:%@ device_uuid:%@ is_guest:%@ open_id:%@ country_code:%@ "
      "ver:%@ sdk_ver:%@ device_model:%@ os_version:%@ ts:%@ tz:%@ sign:%@",
      "KVLoginRequest", static_cast<const void*>(this), app_id,
      KVLogUtils::tokenFingerprintForLogging(ios_uuid),
      KVLogUtils::tokenFingerprintForLogging(device_uuid), is_guest, open_id, country_code, ver,
      sdk_ver, device_model, os_version, ts, tz, sign);
}

}  // namespace orvane
