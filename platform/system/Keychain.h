#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/StorageBackend.h"

namespace orvane::platform {

using OSStatus = int32_t;

inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecIO = -36;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecInteractionNotAllowed = -25308;

// When an item may be read (kSecAttrAccessible); recorded with the item, not enforced.
inline constexpr std::string_view kSecAttrAccessibleWhenUnlocked = "kSecAttrAccessibleWhenUnlocked";
inline constexpr std::string_view kSecAttrAccessibleAfterFirstUnlock =
    "kSecAttrAccessibleAfterFirstUnlock";
inline constexpr std::string_view kSecAttrAccessibleWhenUnlockedThisDeviceOnly =
    "kSecAttrAccessibleWhenUnlockedThisDeviceOnly";
inline constexpr std::string_view kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly =
    "kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly";
inline constexpr std::string_view kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly =
    "kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly";

// A generic-password item (kSecClassGenericPassword). Service and account together identify it.
struct KeychainItem {
  std::string service;                                                   // kSecAttrService
  std::string account;                                                   // kSecAttrAccount
  std::string accessible = std::string(kSecAttrAccessibleWhenUnlocked);  // kSecAttrAccessible
  std::string data;                                                      // kSecValueData, bytes
};

// The attributes an operation matches; an absent one matches every item.
struct KeychainQuery {
  std::optional<std::string> service = std::nullopt;
  std::optional<std::string> account = std::nullopt;
  std::optional<std::string> accessible = std::nullopt;
};

// What update() changes in every matching item; absent members stay as they are.
struct KeychainChanges {
  std::optional<std::string> service = std::nullopt;
  std::optional<std::string> account = std::nullopt;
  std::optional<std::string> accessible = std::nullopt;
  std::optional<std::string> data = std::nullopt;
};

enum class KeychainMatchLimit { One, All };  // kSecMatchLimitOne, kSecMatchLimitAll

struct KeychainCopyResult {
  OSStatus status = errSecItemNotFound;
  std::vector<KeychainItem> items;  // one at most for KeychainMatchLimit::One, in order added
};

// The keychain's generic passwords, shaped like the original's item functions (SecItemAdd,
// SecItemUpdate, SecItemDelete, SecItemCopyMatching), which answer a status code.
//
// Persistence: every change is saved before the call returns, as one document of the
// process-wide keychain backend. The application keeps the default: one file
// <data>/Keychains/keychain.json of mode 0600, written atomically, which Files::removeContents()
// keeps. The test environment installs a MemoryStorageBackend with setStorage() and keeps it
// across a restart and a reinstall, as a phone keeps its keychain. A document that cannot be read
// is set aside and logged, and the keychain starts empty; an item in it that is malformed is
// skipped and logged.
//
// Safe to call from any thread.
class Keychain : public std::enable_shared_from_this<Keychain>, private SharedInstance<Keychain> {
 public:
  explicit Keychain(Key);
  static OSStatus add(const KeychainItem& item);  // SecItemAdd
  static OSStatus update(const KeychainQuery& query, const KeychainChanges& changes);
  static OSStatus deleteItems(const KeychainQuery& query);  // SecItemDelete
  static KeychainCopyResult copyMatching(const KeychainQuery& query,
                                         KeychainMatchLimit limit = KeychainMatchLimit::One);

  // The backend that the keychain created from now on uses; null restores the file backend.
  static void setStorage(std::shared_ptr<StorageBackend> storage);
  static std::shared_ptr<StorageBackend> storage();

  // Control side for tests and the demo; process-wide, kept across a restart.
  struct Sandbox {
    // copyMatching answers `status` until clearFailures().
    static void failCopyMatching(OSStatus status);
    // Every operation answers errSecInteractionNotAllowed until unlock(), as a locked device does.
    static void lock();
    static void unlock();
    // Undoes failCopyMatching and lock.
    static void clearFailures();
  };

 private:
  static std::optional<OSStatus> sandboxStatus(bool copying);

  void load();
  OSStatus save(const std::vector<KeychainItem>& items);
  static bool matches(const KeychainItem& item, const KeychainQuery& query);

  const std::shared_ptr<StorageBackend> storage_;
  std::mutex mutex_;
  std::vector<KeychainItem> items_;
};

}  // namespace orvane::platform
