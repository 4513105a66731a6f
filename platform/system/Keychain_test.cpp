#include "platform/system/Keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/base/Singletons.h"
#include "platform/system/Files.h"
#include "platform/system/SystemLog.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

KeychainItem item(std::string service, std::string account, std::string data,
                  std::string_view accessible = kSecAttrAccessibleAfterFirstUnlock) {
  return {std::move(service), std::move(account), std::string(accessible), std::move(data)};
}

KeychainQuery query(std::optional<std::string> service, std::optional<std::string> account = {}) {
  return {std::move(service), std::move(account), std::nullopt};
}

std::vector<std::string> accountsOf(const KeychainCopyResult& result) {
  std::vector<std::string> accounts;
  for (const auto& i : result.items) accounts.push_back(i.account);
  return accounts;
}

class KeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-keychain-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    Files::setDataDirectory(root_);
    memory_ = std::make_shared<MemoryStorageBackend>();
    Keychain::setStorage(memory_);
    Keychain::Sandbox::clearFailures();
  }
  void TearDown() override {
    Singletons::teardown();
    Keychain::setStorage(nullptr);
    Keychain::Sandbox::clearFailures();
    Files::setDataDirectory({});
    fs::remove_all(root_);
  }

  static void restart() { Singletons::teardown(); }
  static void useFile() { Keychain::setStorage(nullptr); }
  fs::path keychainFile() const { return root_ / "Keychains" / "keychain.json"; }

  fs::path root_;
  std::shared_ptr<MemoryStorageBackend> memory_;
  SystemLog::Capture log_;
};

TEST_F(KeychainTest, AnAddedItemIsFoundWithItsAccessibility) {
  ASSERT_EQ(Keychain::add(item("com.orvane.login", "token", std::string("\0secret", 7),
                               kSecAttrAccessibleWhenUnlockedThisDeviceOnly)),
            errSecSuccess);
  auto found = Keychain::copyMatching(query("com.orvane.login", "token"));
  ASSERT_EQ(found.status, errSecSuccess);
  ASSERT_EQ(found.items.size(), 1u);
  EXPECT_EQ(found.items[0].data, std::string("\0secret", 7));
  EXPECT_EQ(found.items[0].accessible, "kSecAttrAccessibleWhenUnlockedThisDeviceOnly");
}

TEST_F(KeychainTest, ServiceAndAccountIdentifyAnItem) {
  ASSERT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
  EXPECT_EQ(Keychain::add(item("svc", "a", "2", kSecAttrAccessibleWhenUnlocked)),
            errSecDuplicateItem);
  EXPECT_EQ(Keychain::add(item("svc", "b", "3")), errSecSuccess);
  EXPECT_EQ(Keychain::add(item("other", "a", "4")), errSecSuccess);
  EXPECT_EQ(Keychain::copyMatching(query("svc", "a")).items.at(0).data, "1");
}

TEST_F(KeychainTest, OperationsOnNothingAnswerItemNotFound) {
  ASSERT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
  const KeychainQuery misses[] = {
      query("svc", "zzz"),
      query("nope"),
      {"svc", "a", std::string(kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly)},
  };
  for (const auto& miss : misses) {
    EXPECT_EQ(Keychain::copyMatching(miss).status, errSecItemNotFound);
    EXPECT_EQ(Keychain::copyMatching(miss, KeychainMatchLimit::All).status, errSecItemNotFound);
    EXPECT_EQ(Keychain::update(miss, {.data = "x"}), errSecItemNotFound);
    EXPECT_EQ(Keychain::deleteItems(miss), errSecItemNotFound);
  }
  EXPECT_EQ(Keychain::copyMatching(query("svc", "a")).items.at(0).data, "1");
}

TEST_F(KeychainTest, QueriesMatchOneOrAllInTheOrderAdded) {
  for (const char* account : {"c", "a", "b"}) {
    ASSERT_EQ(Keychain::add(item("svc", account, account)), errSecSuccess);
  }
  ASSERT_EQ(Keychain::add(item("svc", "d", "d", kSecAttrAccessibleWhenUnlocked)), errSecSuccess);
  EXPECT_EQ(accountsOf(Keychain::copyMatching(query("svc"))), std::vector<std::string>{"c"});
  EXPECT_EQ(accountsOf(Keychain::copyMatching(query("svc"), KeychainMatchLimit::All)),
            (std::vector<std::string>{"c", "a", "b", "d"}));
  KeychainQuery byAccessibility{std::nullopt, std::nullopt,
                                std::string(kSecAttrAccessibleWhenUnlocked)};
  EXPECT_EQ(accountsOf(Keychain::copyMatching(byAccessibility, KeychainMatchLimit::All)),
            std::vector<std::string>{"d"});
}

TEST_F(KeychainTest, UpdateChangesEveryMatchUnlessThatWouldMakeADuplicate) {
  ASSERT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
  ASSERT_EQ(Keychain::add(item("svc", "b", "2")), errSecSuccess);
  EXPECT_EQ(Keychain::update(query("svc"), {.data = "new"}), errSecSuccess);
  EXPECT_EQ(Keychain::update(query("svc", "a"), {.account = "b"}), errSecDuplicateItem);
  EXPECT_EQ(Keychain::update(query("svc", "a"),
                             {.accessible = std::string(kSecAttrAccessibleWhenUnlocked)}),
            errSecSuccess);
  auto all = Keychain::copyMatching(query("svc"), KeychainMatchLimit::All);
  ASSERT_EQ(accountsOf(all), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(all.items[0].data, "new");
  EXPECT_EQ(all.items[1].data, "new");
  EXPECT_EQ(all.items[0].accessible, kSecAttrAccessibleWhenUnlocked);
}

TEST_F(KeychainTest, DeleteRemovesEveryMatch) {
  ASSERT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
  ASSERT_EQ(Keychain::add(item("svc", "b", "2")), errSecSuccess);
  ASSERT_EQ(Keychain::add(item("keep", "a", "3")), errSecSuccess);
  EXPECT_EQ(Keychain::deleteItems(query("svc")), errSecSuccess);
  EXPECT_EQ(accountsOf(Keychain::copyMatching({}, KeychainMatchLimit::All)),
            std::vector<std::string>{"a"});
  EXPECT_EQ(Keychain::copyMatching({}).items.at(0).service, "keep");
}

TEST_F(KeychainTest, ALockedKeychainRefusesEveryOperationUntilUnlocked) {
  ASSERT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
  Keychain::Sandbox::lock();
  EXPECT_EQ(Keychain::add(item("svc", "b", "2")), errSecInteractionNotAllowed);
  EXPECT_EQ(Keychain::update(query("svc"), {.data = "x"}), errSecInteractionNotAllowed);
  EXPECT_EQ(Keychain::deleteItems(query("svc")), errSecInteractionNotAllowed);
  auto locked = Keychain::copyMatching(query("svc"));
  EXPECT_EQ(locked.status, errSecInteractionNotAllowed);
  EXPECT_TRUE(locked.items.empty());
  Keychain::Sandbox::unlock();
  EXPECT_EQ(Keychain::copyMatching(query("svc")).items.at(0).data, "1");
}

TEST_F(KeychainTest, AFailedCopyMatchingAnswersItsStatusUntilCleared) {
  ASSERT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
  Keychain::Sandbox::failCopyMatching(errSecItemNotFound);
  EXPECT_EQ(Keychain::copyMatching(query("svc")).status, errSecItemNotFound);
  EXPECT_EQ(Keychain::add(item("svc", "b", "2")), errSecSuccess);  // other operations go on
  restart();
  EXPECT_EQ(Keychain::copyMatching(query("svc")).status, errSecItemNotFound);
  Keychain::Sandbox::clearFailures();
  EXPECT_EQ(Keychain::copyMatching(query("svc"), KeychainMatchLimit::All).items.size(), 2u);
}

TEST_F(KeychainTest, ItemsSurviveARestartWithTheMemoryBackend) {
  ASSERT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
  restart();
  EXPECT_EQ(Keychain::copyMatching(query("svc", "a")).items.at(0).data, "1");
}

TEST_F(KeychainTest, TheFileIsPrivateAndReadBackByTheNextProcessRun) {
  useFile();
  ASSERT_EQ(Keychain::add(item("svc", "a", std::string("\x00\xff", 2))), errSecSuccess);
  struct stat info {};
  ASSERT_EQ(::stat(keychainFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  restart();
  Files::removeContents();  // a reinstall keeps the keychain
  useFile();
  auto found = Keychain::copyMatching(query("svc", "a"));
  ASSERT_EQ(found.status, errSecSuccess);
  EXPECT_EQ(found.items[0].data, std::string("\x00\xff", 2));
  EXPECT_EQ(found.items[0].accessible, kSecAttrAccessibleAfterFirstUnlock);
}

TEST_F(KeychainTest, ACorruptFileIsMovedAsideAndTheKeychainStartsEmpty) {
  useFile();
  fs::create_directories(keychainFile().parent_path());
  std::ofstream(keychainFile()) << R"({"version": 1, "items": [{"service": "s")";
  EXPECT_EQ(Keychain::copyMatching({}).status, errSecItemNotFound);
  EXPECT_TRUE(log_.contains("moved aside"));
  size_t aside = 0;
  for (const auto& entry : fs::directory_iterator(keychainFile().parent_path())) {
    aside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
  }
  EXPECT_EQ(aside, 1u);
  EXPECT_EQ(Keychain::add(item("svc", "a", "1")), errSecSuccess);
}

TEST_F(KeychainTest, MalformedItemsAreSkippedAndTheRestKept) {
  memory_->put("keychain", R"({"version": 1, "items": [
      {"service": "s", "account": "good", "accessible": "kSecAttrAccessibleWhenUnlocked", "data": "MQ=="},
      {"service": "s", "account": 5, "accessible": "x", "data": "MQ=="},
      {"service": "s", "account": "bad data", "accessible": "x", "data": "***"},
      "not an item",
      {"service": "s", "account": "good", "accessible": "x", "data": "Mg=="}]})");
  auto all = Keychain::copyMatching({}, KeychainMatchLimit::All);
  EXPECT_EQ(accountsOf(all), std::vector<std::string>{"good"});
  EXPECT_EQ(all.items.at(0).data, "1");
  EXPECT_TRUE(log_.contains("skipped 4"));
}

TEST_F(KeychainTest, ConcurrentCallersSeeOneConsistentKeychain) {
  constexpr int kThreads = 6;
  constexpr int kItems = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kItems; ++i) {
        std::string account = std::to_string(t) + "." + std::to_string(i);
        EXPECT_EQ(Keychain::add(item("svc", account, "v")), errSecSuccess);
        EXPECT_EQ(
            Keychain::add(item("svc", "contended", "v")) == errSecSuccess ||
                Keychain::update(query("svc", "contended"), {.data = account}) == errSecSuccess,
            true);
        Keychain::copyMatching(query("svc"), KeychainMatchLimit::All);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  restart();
  EXPECT_EQ(Keychain::copyMatching(query("svc"), KeychainMatchLimit::All).items.size(),
            static_cast<size_t>(kThreads * kItems + 1));
}

}  // namespace
}  // namespace orvane::platform
