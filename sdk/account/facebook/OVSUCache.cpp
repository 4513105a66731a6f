/*
 * Keeps one archived account per keychain entry, addressed by slot number. Saving, deleting and
 * reading a slot each start with ensureInitialized(), whose ref() brings up the shared instance
 * and so runs the install check in the constructor before the slot is touched. The instance holds
 * no data of its own: what lasts is in the keychain and in the marker of the defaults store.
 */
#include "sdk/account/facebook/OVSUCache.h"

#include <string_view>

#include "platform/system/Keychain.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainQuery;

namespace {

// An entry of the cache: no service, an account of the prefix and a slot number.
bool isCacheEntry(const KeychainItem& item) {
  if (!item.service.empty()) return false;
  std::string_view account = item.account;
  if (!account.starts_with(OVSUCache::kSlotKeyPrefix)) return false;
  account.remove_prefix(std::string_view(OVSUCache::kSlotKeyPrefix).size());
  // The bare prefix "v2" names no slot, and without this test the loop below would accept it,
  // having no character to refuse.
  if (account.empty()) return false;
  for (char c : account) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The entry of a slot whatever its accessibility, so that a save always replaces it.
KeychainQuery slotQuery(uint64_t slot) {
  return KeychainQuery{.service = std::string(), .account = OVSUCache::keychainKeyForSlot(slot)};
}

}  // namespace

OVSUCache::OVSUCache(Key) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // Clearing comes before setting the marker, so a run cut short between the two clears again next
  // time.
  if (!defaults.boolForKey(kInstallMarkerKey)) clearCache();
  defaults.setBool(true, kInstallMarkerKey);
}

void OVSUCache::ensureInitialized() { ref(); }

std::string OVSUCache::keychainKeyForSlot(uint64_t slot) {
  return std::string(kSlotKeyPrefix) + std::to_string(slot);
}

void OVSUCache::saveItem(const OVSUCacheItem& item, uint64_t slot) {
  ensureInitialized();
  // The keychain refuses to add a second entry under the same service and account, so the old one
  // has to go first.
  deleteItemInSlot(slot);
  KeychainItem entry;
  entry.account = keychainKeyForSlot(slot);
  entry.accessible = std::string(platform::kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
  entry.data = item.archive();
  if (const platform::OSStatus status = Keychain::add(entry); status != platform::errSecSuccess) {
    KVLogUtils::error(KVLogTagError, "[OVSUCache] 保存账号失败: slot=%lu, status=%d", slot, status);
  }
}

void OVSUCache::deleteItemInSlot(uint64_t slot) {
  ensureInitialized();
  Keychain::deleteItems(slotQuery(slot));
}

std::optional<OVSUCacheItem> OVSUCache::itemForSlot(uint64_t slot) {
  ensureInitialized();
  const platform::KeychainCopyResult found = Keychain::copyMatching(slotQuery(slot));
  if (found.status != platform::errSecSuccess || found.items.empty()) return std::nullopt;
  const std::string& data = found.items.front().data;
  if (data.empty()) return std::nullopt;
  return OVSUCacheItem::unarchive(data);
}

void OVSUCache::clearCache() {
  // No ensureInitialized(): the first use itself clears.
  const auto all = Keychain::copyMatching(KeychainQuery{}, platform::KeychainMatchLimit::All);
  // The open query also lists entries of other owners, so each is tested: "v212" goes, "v2x"
  // stays.
  for (const KeychainItem& item : all.items) {
    if (isCacheEntry(item)) {
      Keychain::deleteItems(KeychainQuery{.service = item.service, .account = item.account});
    }
  }
}

}  // namespace orvane
