#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/SharedInstance.h"
#include "sdk/account/facebook/OVSUCacheItem.h"

namespace orvane {

// Signed-in Facebook accounts in numbered slots of the device keychain, one OVSUCacheItem each
// (generic passwords, account "v2" + the slot number, no service, readable when unlocked on this
// device only). The keychain outlives a reinstall while the defaults store does not, so the first
// use in each process run checks the install marker: a fresh install finds none, clears the
// cache's own entries and sets it. Class operations only; safe from any thread.
class OVSUCache : public std::enable_shared_from_this<OVSUCache>,
                  private platform::SharedInstance<OVSUCache> {
 public:
  static constexpr const char* kInstallMarkerKey = "com.facebook.sdk.samples.switchuser.installed";
  static constexpr const char* kSlotKeyPrefix = "v2";

  explicit OVSUCache(Key);

  static std::string keychainKeyForSlot(uint64_t slot);            // keychainKeyForSlot:
  static void saveItem(const OVSUCacheItem& item, uint64_t slot);  // saveItem:slot:
  static void deleteItemInSlot(uint64_t slot);                     // deleteItemInSlot:
  static std::optional<OVSUCacheItem> itemForSlot(uint64_t slot);  // itemForSlot:
  // Removes every entry of the cache (any slot) and nothing else of the keychain.
  static void clearCache();

 private:
  // The first use in this process run (the class's initialize).
  static void ensureInitialized();
};

}  // namespace orvane
