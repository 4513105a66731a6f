#include "sdk/account/login/KVLoginFlowUserInfo.h"

#include "platform/base/Clock.h"

namespace orvane {

namespace {

bool isNonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

bool holdsNonEmptyString(const Json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

Json copyOf(const Json& info) { return info.is_object() ? info : Json::object(); }

void addTimestampIfMissing(Json& info) {
  if (!info.contains(OVLoginFlowTimestampKey)) {
    info[OVLoginFlowTimestampKey] = platform::Clock::nowSeconds();
  }
}

}  // namespace

Json KVBuildLoginFlowUserInfo(int64_t status, const std::optional<std::string>& userId,
                              const std::optional<std::string>& regTs,
                              const std::optional<std::string>& message,
                              const std::optional<std::string>& accessToken,
                              const std::optional<std::string>& openId,
                              const std::optional<std::string>& deviceUuid) {
  Json info = {{OVLoginFlowStatusKey, status},
               {OVLoginFlowTimestampKey, platform::Clock::nowSeconds()},
               {OVLoginFlowUserIdKey, userId.value_or("")},
               {OVLoginFlowRegisterTimestampKey, regTs.value_or("")},
               {OVLoginFlowMessageKey, message.value_or("")}};
  if (isNonEmpty(accessToken)) info[OVLoginFlowAccessTokenKey] = *accessToken;
  if (isNonEmpty(openId)) info[OVLoginFlowOpenIdKey] = *openId;
  if (isNonEmpty(deviceUuid)) info[OVLoginFlowDeviceUUIDKey] = *deviceUuid;
  return info;
}

Json KVLoginFlowUserInfoByAppendingResponseCode(const Json& info, int64_t code) {
  Json result = copyOf(info);
  result[OVLoginFlowResponseCodeKey] = code;
  addTimestampIfMissing(result);
  return result;
}

Json KVLoginFlowUserInfoByAppendingErrorCode(const Json& info, int64_t code) {
  Json result = copyOf(info);
  result[OVLoginFlowErrorCodeKey] = code;
  addTimestampIfMissing(result);
  return result;
}

Json KVLoginFlowUserInfoByAppendingConflictUUIDs(const Json& info,
                                                 const std::optional<std::string>& oldUuid,
                                                 const std::optional<std::string>& newUuid) {
  Json result = copyOf(info);
  if (isNonEmpty(oldUuid) && !holdsNonEmptyString(result, OVLoginFlowOldDeviceUUIDKey)) {
    result[OVLoginFlowOldDeviceUUIDKey] = *oldUuid;
  }
  if (isNonEmpty(newUuid) && !holdsNonEmptyString(result, OVLoginFlowNewDeviceUUIDKey)) {
    result[OVLoginFlowNewDeviceUUIDKey] = *newUuid;
  }
  if (isNonEmpty(newUuid) && !holdsNonEmptyString(result, OVLoginFlowDeviceUUIDKey)) {
    result[OVLoginFlowDeviceUUIDKey] = *newUuid;
  }
  return result;
}

}  // namespace orvane
