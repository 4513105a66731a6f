#include "sdk/foundation/api/KVPersistedLoginInfo.h"

#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/device/KVKeychainStore.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

std::optional<std::string> storedString(const platform::UserDefaults& defaults, const char* key) {
  auto value = defaults.objectForKey(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

KVPersistedLoginInfo KVPersistedLoginInfo::load() {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  KVPersistedLoginInfo info;
  info.userUUID = storedString(defaults, kUserUUIDKey);
  if (auto stamp = defaults.objectForKey(kLoginTimestampKey); stamp && stamp->is_number()) {
    info.loginTimestamp = stamp->get<double>();
  }
  info.registerTimestamp = storedString(defaults, kRegisterTimestampKey);
  info.accessToken = readAccessToken();
  info.deviceUuid = storedString(defaults, kDeviceUuidKey);
  info.openId = storedString(defaults, kOpenIdKey);
  return info;
}

std::optional<std::string> KVPersistedLoginInfo::readAccessToken() {
  auto token = KVKeychainStore::read(kKeychainService, kAccessTokenKey).value;
  if (!token || token->empty()) return std::nullopt;
  return token;
}

bool KVPersistedLoginInfo::saveAccessToken(const std::string& token) {
  return KVKeychainStore::write(kKeychainService, kAccessTokenKey, token) ==
         platform::errSecSuccess;
}

platform::OSStatus KVPersistedLoginInfo::deleteAccessToken() {
  return KVKeychainStore::remove(kKeychainService, kAccessTokenKey);
}

Json KVPersistedLoginInfo::toDictionary() const {
  Json dictionary = Json::object();
  if (userUUID) dictionary[kUserUUIDKey] = *userUUID;
  if (loginTimestamp) dictionary[kLoginTimestampKey] = *loginTimestamp;
  if (registerTimestamp) dictionary[kRegisterTimestampKey] = *registerTimestamp;
  if (accessToken) {
    dictionary[kAccessTokenKey] = KVLogUtils::tokenFingerprintForLogging(accessToken);
  }
  if (deviceUuid) dictionary[kDeviceUuidKey] = *deviceUuid;
  if (openId) dictionary[kOpenIdKey] = *openId;
  return dictionary;
}

std::string KVPersistedLoginInfo::description() const {
  return orvane::description(toDictionary());
}

}  // namespace orvane
