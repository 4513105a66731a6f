#include "sdk/foundation/device/KVKeychainUUIDManager.h"

#include "platform/base/UUID.h"
#include "sdk/foundation/device/KVKeychainStore.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

using platform::OSStatus;

namespace {

std::string fingerprint(const std::string& uuid) {
  return KVLogUtils::tokenFingerprintForLogging(uuid);
}

void logSaved(OSStatus status, const std::string& uuid) {
  if (status == platform::errSecSuccess) {
    KVLogUtils::info(KVLogTagLogin, "[KVKeychainUUIDManager] UUID保存到钥匙串成功: %@",
                     fingerprint(uuid));
  } else {
    KVLogUtils::error(KVLogTagLogin, "[KVKeychainUUIDManager] UUID保存到钥匙串失败: %d", status);
  }
}

}  // namespace

std::optional<std::string> KVKeychainUUIDManager::read(OSStatus& status) {
  auto found = KVKeychainStore::read(kService, kAccount);
  status = found.status;
  if (status == platform::errSecItemNotFound) {
    KVLogUtils::info(KVLogTagLogin, "[KVKeychainUUIDManager] 钥匙串中未找到UUID（首次使用）");
  } else if (status != platform::errSecSuccess) {
    KVLogUtils::error(KVLogTagLogin, "[KVKeychainUUIDManager] 从钥匙串获取UUID失败: %d", status);
  } else if (found.value && KVLogUtils::wouldLog(KVLogLevelDebug)) {
    KVLogUtils::debug(KVLogTagLogin, "[KVKeychainUUIDManager] 从钥匙串获取UUID成功: %@",
                      fingerprint(*found.value));
  }
  return found.value;
}

std::optional<std::string> KVKeychainUUIDManager::getOrCreateLoginUUID() {
  OSStatus status = platform::errSecSuccess;
  auto stored = read(status);
  if (stored && !stored->empty()) return stored;

  if (status != platform::errSecSuccess && status != platform::errSecItemNotFound) {
    // A locked or failing keychain may still hold the identity: never create one over it.
    KVLogUtils::warning(KVLogTagLogin,
                        "[KVKeychainUUIDManager] 钥匙串暂不可读，本次不创建新UUID: %d", status);
    return std::nullopt;
  }

  std::string fresh = platform::UUID::make();
  if (status == platform::errSecSuccess) {
    // An empty or unreadable value is no identity; replace it in place.
    logSaved(KVKeychainStore::write(kService, kAccount, fresh), fresh);
    return fresh;
  }

  OSStatus added = KVKeychainStore::add(kService, kAccount, fresh);
  if (added == platform::errSecDuplicateItem) {
    // Another caller created the identity first (or the read missed it): keep theirs.
    auto theirs = KVKeychainStore::read(kService, kAccount).value;
    if (theirs && !theirs->empty()) return theirs;
    KVLogUtils::warning(KVLogTagLogin,
                        "[KVKeychainUUIDManager] 钥匙串暂不可读，本次不创建新UUID: %d", added);
    return std::nullopt;
  }
  logSaved(added, fresh);
  return fresh;
}

bool KVKeychainUUIDManager::hasLoginUUID() {
  auto stored = getLoginUUIDFromKeychain();
  return stored && !stored->empty();
}

std::optional<std::string> KVKeychainUUIDManager::getLoginUUIDFromKeychain() {
  OSStatus status = platform::errSecSuccess;
  return read(status);
}

bool KVKeychainUUIDManager::saveLoginUUIDToKeychain(const std::string& uuid) {
  OSStatus status = KVKeychainStore::write(kService, kAccount, uuid);
  logSaved(status, uuid);
  return status == platform::errSecSuccess;
}

void KVKeychainUUIDManager::clearLoginUUID() {
  OSStatus status = KVKeychainStore::remove(kService, kAccount);
  if (status == platform::errSecSuccess || status == platform::errSecItemNotFound) {
    KVLogUtils::info(KVLogTagLogin, "[KVKeychainUUIDManager] 登录UUID已清除");
  } else {
    KVLogUtils::error(KVLogTagLogin, "[KVKeychainUUIDManager] 清除登录UUID失败: %d", status);
  }
}

}  // namespace orvane
