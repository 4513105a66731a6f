/*
 * Exercises the slot cache against a sandboxed keychain and defaults store: saving, replacing,
 * deleting, unreadable data, a locked keychain, clearing and reinstalling. Tests that plant
 * entries straight into the keychain make a cache call first, because the first use on a fresh
 * install clears the cache's entries and would take a planted one with it. The fixture's env
 * provides restart and reinstall, which start a new run with the install marker kept or lost.
 */
#include "sdk/account/facebook/OVSUCache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/Keychain.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainQuery;
using platform::vendors::facebook::FacebookProfile;
using platform::vendors::facebook::FacebookSandbox;

// The user id goes into both token and profile, so calls with different users differ in both
// members, and a test can rebuild the expected item from the same arguments.
OVSUCacheItem account(const std::string& token, const std::string& user) {
  OVSUCacheItem item;
  item.token = FacebookSandbox::sampleToken(token, user);
  FacebookProfile profile;
  profile.userID = user;
  profile.name = "User " + user;
  item.profile = profile;
  return item;
}

// The entries under the slot's key, whatever their service.
size_t entriesNamed(const std::string& account) {
  // The All limit matters here: with a limit of one, a duplicate would go uncounted.
  return Keychain::copyMatching(KeychainQuery{.account = account},
                                platform::KeychainMatchLimit::All)
      .items.size();
}

class OVSUCacheTest : public test::OrvaneTest {};

TEST_F(OVSUCacheTest, SlotKeysAreThePrefixAndTheDecimalSlot) {
  EXPECT_EQ(OVSUCache::keychainKeyForSlot(0), "v20");
  // The number follows the prefix with no separator or padding: "v2" and "12" give "v212".
  EXPECT_EQ(OVSUCache::keychainKeyForSlot(12), "v212");
}

TEST_F(OVSUCacheTest, ASlotHoldsNothingUntilSavedAndTheLastSaveAfterwards) {
  EXPECT_FALSE(OVSUCache::itemForSlot(0));
  OVSUCache::saveItem(account("tok-A-000000000001", "1"), 0);
  OVSUCache::saveItem(account("tok-B-000000000002", "2"), 0);
  EXPECT_EQ(OVSUCache::itemForSlot(0), account("tok-B-000000000002", "2"));
  // Two saves to one slot leave one entry, since saveItem deletes before it adds.
  EXPECT_EQ(entriesNamed("v20"), 1u);

  const auto entry = Keychain::copyMatching(KeychainQuery{.account = std::string("v20")});
  ASSERT_EQ(entry.items.size(), 1u);
  EXPECT_EQ(entry.items[0].service, "");
  EXPECT_EQ(entry.items[0].accessible, platform::kSecAttrAccessibleWhenUnlockedThisDeviceOnly);

  OVSUCache::deleteItemInSlot(0);
  EXPECT_FALSE(OVSUCache::itemForSlot(0));
}

TEST_F(OVSUCacheTest, AnItemWithoutProfileOrTokenKeepsWhatItHas) {
  OVSUCacheItem tokenOnly;
  tokenOnly.token = FacebookSandbox::sampleToken();
  OVSUCache::saveItem(tokenOnly, 3);
  EXPECT_EQ(OVSUCache::itemForSlot(3), tokenOnly);
  // An item with neither member still makes an entry, so the slot answers with an empty item and
  // not with none.
  OVSUCache::saveItem(OVSUCacheItem{}, 4);
  EXPECT_EQ(OVSUCache::itemForSlot(4), OVSUCacheItem{});
  // Null members read as absent.
  ASSERT_EQ(Keychain::add(KeychainItem{
                .service = "", .account = "v25", .data = R"({"profile":null,"token":null})"}),
            platform::errSecSuccess);
  EXPECT_EQ(OVSUCache::itemForSlot(5), OVSUCacheItem{});
}

TEST_F(OVSUCacheTest, AnEntryThatDoesNotReadIsNone) {
  OVSUCache::itemForSlot(0);  // the first use, before the entries are written
  // A token dictionary lacking just its tokenString, to show that a single missing field is enough
  // for the item to be refused.
  Json badToken = FacebookSandbox::sampleToken().toDictionary();
  badToken.erase("tokenString");
  // The cases fail at different stages: empty data is turned away in itemForSlot, the rest in
  // unarchive, be it for text that is not JSON, an array in place of an object, a member that does
  // not read, or deep nesting that is never closed.
  const std::string unreadable[] = {
      "",
      "not json",
      "[1,2]",
      R"({"token": 5})",
      R"({"profile": {"name": "no user id"}})",
      Json{{"token", badToken}}.dump(),
      std::string(4096, '['),
  };
  for (const std::string& data : unreadable) {
    // The previous case is removed directly, as the add below would be refused while its key is
    // still taken.
    Keychain::deleteItems(KeychainQuery{.service = std::string(), .account = std::string("v20")});
    ASSERT_EQ(Keychain::add(KeychainItem{.service = "", .account = "v20", .data = data}),
              platform::errSecSuccess);
    EXPECT_FALSE(OVSUCache::itemForSlot(0)) << data.substr(0, 40);
  }
}

TEST_F(OVSUCacheTest, AnEntryOfOtherAccessibilityIsReplacedBySave) {
  // Without this first use, the install check inside saveItem would clear the planted entry, and
  // the test would no longer show that the delete by slot finds it.
  OVSUCache::itemForSlot(0);
  ASSERT_EQ(Keychain::add(KeychainItem{
                .service = "",
                .account = "v20",
                .accessible = std::string(platform::kSecAttrAccessibleAfterFirstUnlock),
                .data = account("tok-OLD-00000000001", "9").archive()}),
            platform::errSecSuccess);
  OVSUCache::saveItem(account("tok-NEW-00000000002", "2"), 0);
  EXPECT_EQ(OVSUCache::itemForSlot(0), account("tok-NEW-00000000002", "2"));
  // A count of one shows that the delete matched the old entry although its accessibility differs
  // from the one saveItem writes.
  EXPECT_EQ(entriesNamed("v20"), 1u);
}

TEST_F(OVSUCacheTest, ASaveTheKeychainRefusesIsLogged) {
  // The install check runs while the keychain is still unlocked, which leaves the add as the step
  // under test.
  OVSUCache::itemForSlot(0);
  Keychain::Sandbox::lock();
  OVSUCache::saveItem(account("tok-A-000000000001", "1"), 0);
  Keychain::Sandbox::unlock();
  // Read after unlocking, so the empty answer comes from the refused save and not from the lock.
  EXPECT_FALSE(OVSUCache::itemForSlot(0));
  // saveItem returns no status, so the log is where the failure shows; pending work and the log
  // are flushed before it is searched.
  env.runUntilIdle();
  KVLogUtils::flushForTesting();
  EXPECT_TRUE(env.log().contains("[OVSUCache] 保存账号失败: slot=0, status=-25308"));
}

TEST_F(OVSUCacheTest, ClearingRemovesTheCacheEntriesOnly) {
  OVSUCache::saveItem(account("tok-A-000000000001", "1"), 0);
  OVSUCache::saveItem(account("tok-B-000000000002", "2"), 17);
  // Other items of the application, some with names close to the cache's.
  const KeychainItem others[] = {
      {.service = "com.other", .account = "v20", .data = "kept"},
      {.service = "", .account = "v2", .data = "kept"},
      {.service = "", .account = "v2x", .data = "kept"},
      {.service = "", .account = "loginAccessToken", .data = "kept"},
  };
  // Each of the four misses one condition of isCacheEntry: a service is set, no digit follows the
  // prefix, a letter follows it, or the prefix is absent.
  for (const auto& item : others) ASSERT_EQ(Keychain::add(item), platform::errSecSuccess);
  OVSUCache::clearCache();
  EXPECT_FALSE(OVSUCache::itemForSlot(0));
  EXPECT_FALSE(OVSUCache::itemForSlot(17));
  // The whole keychain is counted: two saved and four planted entries make six, and four remain.
  EXPECT_EQ(Keychain::copyMatching(KeychainQuery{}, platform::KeychainMatchLimit::All).items.size(),
            std::size(others));
}

TEST_F(OVSUCacheTest, ARestartKeepsTheCacheAndAReinstallEmptiesIt) {
  // Taken before the reinstall and compared at the end, this item of another class shows that the
  // clean-up leaves other entries alone.
  const std::optional<std::string> loginUUID = KVKeychainUUIDManager::getOrCreateLoginUUID();
  ASSERT_TRUE(loginUUID);
  OVSUCache::saveItem(account("tok-A-000000000001", "1"), 0);
  EXPECT_TRUE(
      platform::UserDefaults::standardUserDefaults().boolForKey(OVSUCache::kInstallMarkerKey));

  env.restart();
  EXPECT_EQ(OVSUCache::itemForSlot(0), account("tok-A-000000000001", "1"));

  env.reinstall();
  // The keychain outlived the reinstall: the entry is there until the cache's first use.
  EXPECT_EQ(entriesNamed("v20"), 1u);
  EXPECT_FALSE(OVSUCache::itemForSlot(0));
  // The lookup above triggered the clean-up, so the entry is gone from the keychain itself and not
  // just left out of the answer.
  EXPECT_EQ(entriesNamed("v20"), 0u);
  EXPECT_TRUE(
      platform::UserDefaults::standardUserDefaults().boolForKey(OVSUCache::kInstallMarkerKey));
  // Another part's keychain item stays.
  EXPECT_EQ(KVKeychainUUIDManager::getOrCreateLoginUUID(), loginUUID);

  // Saved after the first use of this install: kept from now on.
  OVSUCache::saveItem(account("tok-B-000000000002", "2"), 0);
  env.restart();
  EXPECT_EQ(OVSUCache::itemForSlot(0), account("tok-B-000000000002", "2"));
}

}  // namespace
}  // namespace orvane
