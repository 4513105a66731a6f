#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/system/Keychain.h"

namespace orvane {

// The stored login state of the last successful login. Every value but the access token lives in
// the standard user-defaults store; the token lives in the keychain (generic password, service
// "com.kv.orvanesdk", account "loginAccessToken", readable when unlocked, this device only), so
// the login flow that writes it and the readers here agree on one item.
struct KVPersistedLoginInfo {
  static constexpr const char* kUserUUIDKey = "userUUID";
  static constexpr const char* kLoginTimestampKey = "loginTimestamp";
  static constexpr const char* kRegisterTimestampKey = "loginRegisterTimestamp";
  static constexpr const char* kAccessTokenKey = "loginAccessToken";
  static constexpr const char* kDeviceUuidKey = "loginDeviceUuid";
  static constexpr const char* kOpenIdKey = "loginOpenId";
  static constexpr const char* kLoginErrorKey = "loginError";
  static constexpr const char* kKeychainService = "com.kv.orvanesdk";

  std::optional<std::string> userUUID;
  std::optional<double> loginTimestamp;  // seconds since 1970
  std::optional<std::string> registerTimestamp;
  std::optional<std::string> accessToken;
  std::optional<std::string> deviceUuid;
  std::optional<std::string> openId;

  // What is stored now; a value of the wrong kind reads as absent.
  static KVPersistedLoginInfo load();

  // The keychain token: none when missing, empty, unreadable or the keychain fails.
  static std::optional<std::string> readAccessToken();
  // In place when present, added otherwise; false when the keychain refused.
  static bool saveAccessToken(const std::string& token);
  static platform::OSStatus deleteAccessToken();

  // The stored keys and values; the token only as its fingerprint.
  Json toDictionary() const;
  std::string description() const;
};

}  // namespace orvane
