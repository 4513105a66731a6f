#include "sdk/foundation/device/KVKeychainUUIDManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/UUID.h"
#include "platform/system/Keychain.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::Keychain;

// Memory storage whose writes can be made to fail, as a full disk does.
class FailingStorage : public platform::MemoryStorageBackend {
 public:
  platform::Files::WriteResult save(const std::string& name, std::string_view bytes) override {
    if (failing.load()) return {false, "no space left"};
    return MemoryStorageBackend::save(name, bytes);
  }
  std::atomic<bool> failing{false};
};

class KVKeychainUUIDManagerTest : public test::OrvaneTest {
 protected:
  static std::vector<platform::KeychainItem> identityItems() {
    return Keychain::copyMatching(
               {.service = "com.kv.orvanesdk", .account = "com.kv.orvanesdk.login.uuid"},
               platform::KeychainMatchLimit::All)
        .items;
  }

  static void store(const std::string& value) {
    ASSERT_EQ(Keychain::add({.service = "com.kv.orvanesdk",
                             .account = "com.kv.orvanesdk.login.uuid",
                             .data = value}),
              platform::errSecSuccess);
  }

  // Lines of the logger, once its queue has written them.
  std::string logText() {
    env.runUntilIdle();
    std::string text;
    for (const auto& line : env.log().lines()) text += line + "\n";
    return text;
  }

  // Installs storage whose writes can fail; the keychain is created afresh over it.
  std::shared_ptr<FailingStorage> useFailingStorage() {
    auto storage = std::make_shared<FailingStorage>();
    env.restart();
    Keychain::setStorage(storage);
    return storage;
  }
};

TEST_F(KVKeychainUUIDManagerTest, FirstCallCreatesAStoredDeviceBoundIdentity) {
  EXPECT_FALSE(KVKeychainUUIDManager::hasLoginUUID());

  auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  ASSERT_TRUE(uuid);
  EXPECT_TRUE(platform::UUID::isValid(*uuid));
  EXPECT_EQ(*uuid, platform::UUID::fromString(*uuid)->UUIDString()) << "upper-case form";

  auto items = identityItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data, *uuid);
  EXPECT_EQ(items[0].accessible, "kSecAttrAccessibleWhenUnlockedThisDeviceOnly");
  EXPECT_TRUE(KVKeychainUUIDManager::hasLoginUUID());
  EXPECT_EQ(KVKeychainUUIDManager::getOrCreateLoginUUID(), uuid);
}

TEST_F(KVKeychainUUIDManagerTest, IdentitySurvivesRestartAndReinstall) {
  auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  env.restart();
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), uuid);
  env.reinstall();
  EXPECT_EQ(KVKeychainUUIDManager::getOrCreateLoginUUID(), uuid);
}

TEST_F(KVKeychainUUIDManagerTest, EmptyOrNonTextValueIsReplacedInPlace) {
  for (const std::string& stored : {std::string(), std::string("\xff\xfe", 2)}) {
    KVKeychainUUIDManager::clearLoginUUID();
    store(stored);
    EXPECT_FALSE(KVKeychainUUIDManager::hasLoginUUID());

    auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
    ASSERT_TRUE(uuid);
    EXPECT_TRUE(platform::UUID::isValid(*uuid));
    auto items = identityItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].data, *uuid);
  }
}

TEST_F(KVKeychainUUIDManagerTest, ReadFailuresOtherThanNotFoundCreateNothing) {
  struct Case {
    const char* name;
    platform::OSStatus status;
    bool lockDevice;
  };
  const Case cases[] = {
      {"locked device", platform::errSecInteractionNotAllowed, true},
      {"interaction not allowed", platform::errSecInteractionNotAllowed, false},
      {"I/O error", platform::errSecIO, false},
      {"unexpected status", -25291, false},
  };
  auto original = KVKeychainUUIDManager::getOrCreateLoginUUID();
  ASSERT_TRUE(original);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.log().clear();
    if (c.lockDevice) {
      Keychain::Sandbox::lock();
    } else {
      Keychain::Sandbox::failCopyMatching(c.status);
    }

    EXPECT_EQ(KVKeychainUUIDManager::getOrCreateLoginUUID(), std::nullopt);
    EXPECT_FALSE(KVKeychainUUIDManager::hasLoginUUID());
    EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), std::nullopt);
    std::string log = logText();
    EXPECT_NE(log.find("[KVKeychainUUIDManager] 从钥匙串获取UUID失败: " + std::to_string(c.status)),
              std::string::npos)
        << log;

    Keychain::Sandbox::clearFailures();
    EXPECT_EQ(KVKeychainUUIDManager::getOrCreateLoginUUID(), original);
    EXPECT_EQ(identityItems().size(), 1u);
  }
}

TEST_F(KVKeychainUUIDManagerTest, ItemMissedByTheReadIsKeptNotOverwritten) {
  // The read says "not found" while the item exists (another caller created it meanwhile): the
  // add meets the duplicate and the stored identity wins.
  auto original = KVKeychainUUIDManager::getOrCreateLoginUUID();
  Keychain::Sandbox::failCopyMatching(platform::errSecItemNotFound);
  EXPECT_EQ(KVKeychainUUIDManager::getOrCreateLoginUUID(), std::nullopt);
  Keychain::Sandbox::clearFailures();

  auto items = identityItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data, *original);
}

TEST_F(KVKeychainUUIDManagerTest, FailedAddStillAnswersAFreshIdentity) {
  auto storage = useFailingStorage();
  storage->failing = true;

  auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  ASSERT_TRUE(uuid);
  EXPECT_TRUE(platform::UUID::isValid(*uuid));
  EXPECT_FALSE(KVKeychainUUIDManager::hasLoginUUID());
  EXPECT_NE(logText().find("[KVKeychainUUIDManager] UUID保存到钥匙串失败: -36"), std::string::npos);
}

TEST_F(KVKeychainUUIDManagerTest, SaveReplacesInPlaceAndAFailedSaveKeepsTheOldIdentity) {
  auto storage = useFailingStorage();
  auto original = KVKeychainUUIDManager::getOrCreateLoginUUID();
  ASSERT_TRUE(original);

  const std::string bound = "0A1B2C3D-0000-4000-8000-00000000ABCD";
  EXPECT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain(bound));
  auto items = identityItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].data, bound);
  EXPECT_EQ(items[0].accessible, "kSecAttrAccessibleWhenUnlockedThisDeviceOnly");

  storage->failing = true;
  EXPECT_FALSE(
      KVKeychainUUIDManager::saveLoginUUIDToKeychain("11111111-2222-4333-8444-555555555555"));
  storage->failing = false;
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), bound);

  Keychain::Sandbox::lock();
  EXPECT_FALSE(
      KVKeychainUUIDManager::saveLoginUUIDToKeychain("11111111-2222-4333-8444-555555555555"));
  Keychain::Sandbox::unlock();
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), bound);
}

TEST_F(KVKeychainUUIDManagerTest, ClearLogsClearedWhenThereIsNothingAndFailureWhenLocked) {
  KVKeychainUUIDManager::clearLoginUUID();
  EXPECT_NE(logText().find("[KVKeychainUUIDManager] 登录UUID已清除"), std::string::npos);

  KVKeychainUUIDManager::getOrCreateLoginUUID();
  Keychain::Sandbox::lock();
  env.log().clear();
  KVKeychainUUIDManager::clearLoginUUID();
  EXPECT_NE(logText().find("[KVKeychainUUIDManager] 清除登录UUID失败: -25308"), std::string::npos);
  Keychain::Sandbox::unlock();
  EXPECT_TRUE(KVKeychainUUIDManager::hasLoginUUID());

  KVKeychainUUIDManager::clearLoginUUID();
  EXPECT_FALSE(KVKeychainUUIDManager::hasLoginUUID());
  EXPECT_TRUE(identityItems().empty());
}

TEST_F(KVKeychainUUIDManagerTest, LogLinesGoThroughTheLoggerWithTheIdentityFingerprinted) {
  auto uuid = KVKeychainUUIDManager::getOrCreateLoginUUID();
  KVKeychainUUIDManager::getLoginUUIDFromKeychain();
  KVKeychainUUIDManager::saveLoginUUIDToKeychain(*uuid);
  std::string log = logText();

  EXPECT_NE(log.find("[LOGIN] [KVKeychainUUIDManager] 钥匙串中未找到UUID（首次使用）"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[KVKeychainUUIDManager] UUID保存到钥匙串成功: " +
                     KVLogUtils::tokenFingerprintForLogging(uuid)),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(*uuid), std::string::npos) << "the identity appears in clear";
}

TEST_F(KVKeychainUUIDManagerTest, RacingFirstCallsAgreeOnOneIdentity) {
  std::vector<std::optional<std::string>> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = KVKeychainUUIDManager::getOrCreateLoginUUID(); });
  }
  for (auto& thread : threads) thread.join();

  auto stored = KVKeychainUUIDManager::getLoginUUIDFromKeychain();
  ASSERT_TRUE(stored);
  for (const auto& uuid : seen) EXPECT_EQ(uuid, stored);
  EXPECT_EQ(identityItems().size(), 1u);
}

}  // namespace
}  // namespace orvane
