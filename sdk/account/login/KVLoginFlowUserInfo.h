#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The login-flow result dictionary, the one form in which every login road (the login flow, the
// facade's start-up and its login operations) reports its outcome. Its keys:
inline constexpr const char* OVLoginFlowStatusKey = "loginFlowStatus";  // an OVLoginStateCode
inline constexpr const char* OVLoginFlowTimestampKey = "timestamp";     // Unix seconds, fractional
inline constexpr const char* OVLoginFlowUserIdKey = "userId";
inline constexpr const char* OVLoginFlowRegisterTimestampKey = "regTs";
inline constexpr const char* OVLoginFlowMessageKey = "message";
inline constexpr const char* OVLoginFlowAccessTokenKey = "access_token";
inline constexpr const char* OVLoginFlowOpenIdKey = "open_id";
inline constexpr const char* OVLoginFlowDeviceUUIDKey = "device_uuid";
inline constexpr const char* OVLoginFlowResponseCodeKey = "code";  // the server's result code
inline constexpr const char* OVLoginFlowErrorCodeKey = "errorCode";
inline constexpr const char* OVLoginFlowOldDeviceUUIDKey = "old_device_uuid";
inline constexpr const char* OVLoginFlowNewDeviceUUIDKey = "new_device_uuid";

// The builders return a new dictionary; an `info` that is not a dictionary counts as an empty one.

// Status, the time now, the user id, registration time and message ("" when missing), then the
// token, open id and device id, each only when non-empty.
Json KVBuildLoginFlowUserInfo(int64_t status, const std::optional<std::string>& userId,
                              const std::optional<std::string>& regTs,
                              const std::optional<std::string>& message,
                              const std::optional<std::string>& accessToken,
                              const std::optional<std::string>& openId,
                              const std::optional<std::string>& deviceUuid);
// "code" set; "timestamp" added when missing.
Json KVLoginFlowUserInfoByAppendingResponseCode(const Json& info, int64_t code);
// "errorCode" set; "timestamp" added when missing.
Json KVLoginFlowUserInfoByAppendingErrorCode(const Json& info, int64_t code);
// "old_device_uuid" and "new_device_uuid" set to the given non-empty ids unless the dictionary
// already holds a non-empty string there; "device_uuid" to the new id on the same terms.
Json KVLoginFlowUserInfoByAppendingConflictUUIDs(const Json& info,
                                                 const std::optional<std::string>& oldUuid,
                                                 const std::optional<std::string>& newUuid);

}  // namespace orvane
