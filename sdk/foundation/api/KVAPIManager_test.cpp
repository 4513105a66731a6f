#include "sdk/foundation/api/KVAPIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Description.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ProcessInfo.h"
#include "platform/system/Keychain.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/byname/KVLoginServiceByName.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "testing/FakeSlice.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::UserDefaults;

constexpr double kNowSeconds = test::TestEnvironment::kStartWallMillis / 1000.0;

// Stands in for the account area's login service: records each call and answers as told.
class RecordingLoginService : public KVLoginServiceByName {
 public:
  using Slice = KVLoginServiceByName;
  static constexpr const char* kClassName = "KVLoginService";
  struct Call {
    std::string appId, iosUuid, countryCode;
  };
  void loginWithAppId(const std::string& appId, const std::string& iosUuid,
                      const std::string& countryCode, Success success, Failure failure) override {
    calls.push_back({appId, iosUuid, countryCode});
    if (answer) {
      success(*answer);
    } else if (error) {
      failure(*error);
    }
  }
  std::vector<Call> calls;
  std::optional<Json> answer;
  std::optional<Error> error;
};

class KVAPIManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    platform::ProcessInfo::setEnvironment({{"ORVANE_API_BASE_URL", "https://api.example.test"}});
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        "KVLoginStatusDidChangeNotification", nullptr,
        [this](const platform::Notification& n) { notifications.push_back(n); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(observer_);
  }

  static KVAPIManager& manager() { return KVAPIManager::sharedManager(); }
  static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

  static void storeLogin(const std::string& uuid, const std::string& token) {
    defaults().setString(uuid, "userUUID");
    defaults().setDouble(kNowSeconds - 60, "loginTimestamp");
    defaults().setString("1700000000", "loginRegisterTimestamp");
    defaults().setString("DEV-1", "loginDeviceUuid");
    defaults().setString("apple.open.id", "loginOpenId");
    defaults().setString("never written", "loginError");
    ASSERT_TRUE(KVPersistedLoginInfo::saveAccessToken(token));
  }

  std::string logText() {
    env.runUntilIdle();
    std::string text;
    for (const auto& line : env.log().lines()) text += line + "\n";
    return text;
  }

  std::vector<platform::Notification> notifications;

 private:
  platform::NotificationCenter::Observer observer_;
};

TEST_F(KVAPIManagerTest, CurrentUserComesFromTheLoginThenTheKeychainAndIsNeverCreated) {
  EXPECT_EQ(manager().getCurrentUserUUID(), std::nullopt);
  EXPECT_FALSE(manager().isUserLoggedIn());
  EXPECT_EQ(manager().getLoginStatusDescription(), "未登录");
  EXPECT_TRUE(manager().getUserLoginInfo().is_null());
  EXPECT_FALSE(KVKeychainUUIDManager::hasLoginUUID()) << "reading created an identity";

  defaults().setString("", "userUUID");
  auto identity = KVKeychainUUIDManager::getOrCreateLoginUUID();
  EXPECT_EQ(manager().getCurrentUserUUID(), identity) << "an empty userUUID counts as absent";

  defaults().setString("U-42", "userUUID");
  EXPECT_EQ(manager().getCurrentUserUUID(), "U-42");
  EXPECT_EQ(manager().getLoginStatusDescription(), "已登录 (UUID: U-42)");
}

TEST_F(KVAPIManagerTest, LoggedInByKeychainIdentityOrByStoredLogin) {
  struct Case {
    const char* name;
    bool identity;
    std::optional<std::string> userUUID;
    bool timestamp;
    bool loggedIn;
  };
  const Case cases[] = {
      {"nothing", false, std::nullopt, false, false},
      {"identity only", true, std::nullopt, false, true},
      {"user and timestamp", false, "U-1", true, true},
      {"user without timestamp", false, "U-1", false, false},
      {"empty user with timestamp", false, "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.reinstall();
    KVKeychainUUIDManager::clearLoginUUID();
    if (c.identity) KVKeychainUUIDManager::getOrCreateLoginUUID();
    if (c.userUUID) defaults().setString(*c.userUUID, "userUUID");
    if (c.timestamp) defaults().setDouble(kNowSeconds, "loginTimestamp");
    EXPECT_EQ(manager().isUserLoggedIn(), c.loggedIn);
  }
}

TEST_F(KVAPIManagerTest, StoredLoginReaders) {
  storeLogin("U-7", "tok_abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(manager().getAccessToken(), "tok_abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(manager().getUserRegisterTimestamp(), "1700000000");

  Json info = manager().getUserLoginInfo();
  EXPECT_EQ(info["userUUID"], "U-7");
  EXPECT_EQ(info["loginTimestamp"], kNowSeconds - 60);
  // 2025-12-31T23:59:00Z in Asia/Shanghai.
  EXPECT_EQ(info["loginDateString"], "2026-01-01 07:59:00");
  EXPECT_EQ(info["loginStatus"], true);

  Json environment = manager().getEnvironmentInfo();
  EXPECT_TRUE(sameJson(environment, {{"sdkVersion", "1.0.0"},
                                     {"isDebugMode", false},
                                     {"currentBaseURL", "https://api.example.test"},
                                     {"isInitialized", false},
                                     {"isNetworkAvailable", true},
                                     {"isUserLoggedIn", true},
                                     {"currentUserUUID", "U-7"}}))
      << environment.dump();
  EXPECT_EQ(logText().find("tok_abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

TEST_F(KVAPIManagerTest, LogoutClearsTheLoginKeepsTheIdentityAndAnnouncesIt) {
  auto identity = KVKeychainUUIDManager::getOrCreateLoginUUID();
  storeLogin("U-7", "tok_abcdefghijklmnopqrstuvwxyz");
  size_t syncs = UserDefaults::Sandbox::synchronizeCount();

  manager().logout();

  for (const char* key : {"userUUID", "loginTimestamp", "loginOpenId", "loginError"}) {
    EXPECT_FALSE(defaults().objectForKey(key)) << key;
  }
  EXPECT_EQ(defaults().stringForKey("loginRegisterTimestamp"), "1700000000");
  EXPECT_EQ(defaults().stringForKey("loginDeviceUuid"), "DEV-1");
  EXPECT_EQ(manager().getAccessToken(), std::nullopt);
  EXPECT_GT(UserDefaults::Sandbox::synchronizeCount(), syncs);

  // The keychain identity is not part of the login: it still names the player.
  EXPECT_EQ(manager().getCurrentUserUUID(), identity);
  EXPECT_TRUE(manager().isUserLoggedIn());

  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].object, &manager());
  EXPECT_TRUE(sameJson(notifications[0].userInfo, {{"loginStatus", false}}));

  std::string log = logText();
  for (const char* line :
       {"[API] User logout initiated", "[API] Login info cleared", "[API] User logout completed"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(KVAPIManagerTest, StatusNotificationCarriesUserTimeAndError) {
  defaults().setString("U-9", "userUUID");
  Error error("KVAPIManager", 5003, "elsewhere");
  manager().postLoginStatusChangeNotification(true, error);

  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_TRUE(sameJson(notifications[0].userInfo, {{"loginStatus", true},
                                                   {"userUUID", "U-9"},
                                                   {"loginTimestamp", kNowSeconds},
                                                   {"loginError", error.toDictionary()}}))
      << notifications[0].userInfo.dump();
}

TEST_F(KVAPIManagerTest, RefreshGateIsOneFlag) {
  auto& m = manager();
  EXPECT_FALSE(m.isRefreshingLoginToken());
  m.beginRefreshingLoginTokenWithSource("KVLoginDialogManager");
  m.beginRefreshingLoginTokenWithSource(std::nullopt);
  EXPECT_TRUE(m.isRefreshingLoginToken());
  m.endRefreshingLoginTokenWithSource("OrvaneSDKPublic");
  EXPECT_FALSE(m.isRefreshingLoginToken()) << "one end opens the gate after any begins";
  m.endRefreshingLoginTokenWithSource(std::nullopt);
  EXPECT_FALSE(m.isRefreshingLoginToken());
  m.setIsRefreshingLoginToken(true);
  EXPECT_TRUE(m.isRefreshingLoginToken());

  std::string log = logText();
  for (const char* line :
       {"[LoginRefreshGate] begin source=KVLoginDialogManager",
        "[LoginRefreshGate] begin source=unknown", "[LoginRefreshGate] end source=OrvaneSDKPublic",
        "[LoginRefreshGate] end source=unknown"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }

  env.restart();
  EXPECT_FALSE(KVAPIManager::sharedManager().isRefreshingLoginToken()) << "the gate is memory only";
}

TEST_F(KVAPIManagerTest, CheckAndRefreshNeverClaimsSuccess) {
  struct Case {
    bool loggedIn;
    int64_t code;
  };
  for (const auto& c : {Case{false, -2001}, Case{true, -3004}}) {
    KVKeychainUUIDManager::clearLoginUUID();
    if (c.loggedIn) KVKeychainUUIDManager::getOrCreateLoginUUID();
    std::optional<bool> success;
    std::optional<Error> error;
    manager().checkAndRefreshLoginWithCompletion([&](bool ok, const std::optional<Error>& e) {
      success = ok;
      error = e;
    });
    ASSERT_TRUE(success);
    EXPECT_FALSE(*success);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "KVAPIManager");
    EXPECT_EQ(error->code, c.code);
  }
}

TEST_F(KVAPIManagerTest, InvalidConfigurationChangesNothing) {
  auto& m = manager();
  m.configureWithBaseURL("https://api.example.test/", "");
  m.configureWithBaseURL(std::string(), "app");
  EXPECT_FALSE(m.isInitialized());
  EXPECT_EQ(m.currentConfig()->appID(), std::nullopt);

  m.switchToDebug();
  EXPECT_FALSE(m.currentConfig()->isDebugMode());
  std::string log = logText();
  EXPECT_NE(log.find("Invalid app ID provided"), std::string::npos);
  EXPECT_NE(log.find("Invalid base URL provided"), std::string::npos);
  EXPECT_NE(log.find("Cannot switch environment - API manager not initialized"), std::string::npos);
}

TEST_F(KVAPIManagerTest, ConfigurationReachesTheNetworkUtilities) {
  auto& m = manager();
  m.configureWithBaseURL("https://prod.example.test", "https://debug.example.test", "app-1", true);
  EXPECT_TRUE(m.isConfigured());
  auto config = m.currentConfig();
  EXPECT_EQ(config->currentBaseURL(), "https://debug.example.test");
  EXPECT_EQ(config->defaultHeaders()["X-App-ID"], "app-1");
  EXPECT_EQ(KVNetworkUtils::currentConfig().baseURL, "https://debug.example.test");
  EXPECT_EQ(KVNetworkUtils::currentConfig().timeoutInterval, 60) << "debug raises 30 to 60";
  EXPECT_TRUE(KVNetworkUtils::currentConfig().enableLogging);

  m.setRequestTimeout(90);
  EXPECT_EQ(KVNetworkUtils::currentConfig().timeoutInterval, 90);
  m.setMaxRetryCount(5);
  EXPECT_EQ(KVNetworkUtils::currentConfig().maxRetryCount, 5);

  m.switchToProduction();
  EXPECT_EQ(KVNetworkUtils::currentConfig().baseURL, "https://prod.example.test");
  EXPECT_EQ(KVNetworkUtils::currentConfig().timeoutInterval, 90);
  EXPECT_FALSE(KVNetworkUtils::currentConfig().enableLogging);
  EXPECT_NE(logText().find("Environment switched: https://debug.example.test -> "
                           "https://prod.example.test"),
            std::string::npos);

  // Debug mode with an empty debug URL stays on the production URL.
  m.configureWithBaseURL("https://prod.example.test", "", "app-1", true);
  EXPECT_EQ(m.currentConfig()->currentBaseURL(), "https://prod.example.test");
}

TEST_F(KVAPIManagerTest, ExternalConfigReplacesTheSharedRecord) {
  auto own = std::make_shared<KVAPIConfig>();
  own->setBaseURL("https://own.example.test");
  manager().configureWithConfig(own);
  EXPECT_TRUE(manager().isInitialized());
  EXPECT_EQ(manager().currentConfig(), own);
  EXPECT_EQ(KVNetworkUtils::currentConfig().baseURL, "https://own.example.test");
  EXPECT_EQ(KVAPIConfig::sharedConfig().baseURL(), "https://api.example.test");
}

TEST_F(KVAPIManagerTest, SharedConfigDefaults) {
  auto& config = KVAPIConfig::sharedConfig();
  EXPECT_FALSE(config.isDebugMode());
  EXPECT_EQ(config.baseURL(), "https://api.example.test");
  EXPECT_EQ(config.inAppPurchaseBaseURL(), "https://api.example.test");
  EXPECT_EQ(config.debugBaseURL(), std::nullopt);
  EXPECT_EQ(config.defaultTimeoutInterval(), 30.0);
  EXPECT_EQ(config.defaultRetryCount(), 2);
  EXPECT_EQ(config.retryInterval(), 1.0);
  EXPECT_EQ(config.sdkVersion(), "1.0.0");
  EXPECT_EQ(config.appVersion(), "1.0.0");
  EXPECT_EQ(config.loginEndpoint(), "/api/v1/auth/login");
  EXPECT_EQ(config.defaultHeaders().dump(),
            R"({"Content-Type":"application/json","Accept":"application/json",)"
            R"("X-SDK-Version":"1.0.0","X-Platform":"iOS"})");
  std::string log = logText();
  EXPECT_NE(log.find("🔧 API配置初始化 - RELEASE环境，使用正式域名: https://api.example.test"),
            std::string::npos);
  EXPECT_NE(log.find("[IAP] 💰 当前内购支付域名: https://api.example.test"), std::string::npos);
}

TEST_F(KVAPIManagerTest, SaveLoginInfoStoresTheLoginAndTellsTheProfileByName) {
  std::vector<Json> profileUpdates;
  platform::ClassRegistry::shared().registerClass(
      "OVUserProfileManager", {{"-handleLoginDeviceUUIDUpdate:", [&](const std::vector<Json>& a) {
                                  profileUpdates.push_back(a.at(0));
                                  return Json();
                                }}});

  manager().saveLoginInfo({{"uuid", "U-1"},
                           {"reg_ts", ""},
                           {"reg_time", 1700000001},
                           {"access_token", "tok_abcdefghijklmnopqrstuvwxyz"},
                           {"device_uuid", "DEV-9"}});
  EXPECT_EQ(defaults().stringForKey("userUUID"), "U-1");
  EXPECT_EQ(defaults().doubleForKey("loginTimestamp"), kNowSeconds);
  EXPECT_EQ(defaults().stringForKey("loginRegisterTimestamp"), "1700000001");
  EXPECT_EQ(defaults().stringForKey("loginDeviceUuid"), "DEV-9");
  EXPECT_EQ(manager().getAccessToken(), "tok_abcdefghijklmnopqrstuvwxyz");
  auto tokenItem = platform::Keychain::copyMatching(
      {.service = "com.kv.orvanesdk", .account = "loginAccessToken"});
  ASSERT_EQ(tokenItem.items.size(), 1u);
  EXPECT_EQ(tokenItem.items[0].accessible, "kSecAttrAccessibleWhenUnlockedThisDeviceOnly");
  EXPECT_EQ(profileUpdates, std::vector<Json>{"DEV-9"});

  // A later login without uuid, token or times removes the user and keeps the rest.
  manager().saveLoginInfo({{"uuid", nullptr}});
  EXPECT_FALSE(defaults().objectForKey("userUUID"));
  EXPECT_EQ(defaults().stringForKey("loginRegisterTimestamp"), "1700000001");
  EXPECT_EQ(manager().getAccessToken(), "tok_abcdefghijklmnopqrstuvwxyz");

  manager().saveLoginInfo(Json());
  EXPECT_NE(logText().find("Cannot save login info: data is nil"), std::string::npos);
}

TEST_F(KVAPIManagerTest, OwnLoginFailsAtOnceWithoutConfigurationServiceOrIdentity) {
  struct Case {
    const char* name;
    bool configure;
    bool service;
    bool lockKeychain;
    int64_t code;
  };
  const Case cases[] = {
      {"not configured", false, true, false, -3001},
      {"keychain locked", true, true, true, -3002},
      {"no login service", true, false, false, -3003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.restart();
    std::optional<test::FakeSlice<RecordingLoginService>> service;
    if (c.service) service.emplace();
    if (c.configure) manager().configureWithBaseURL("https://api.example.test", "app-1");
    if (c.lockKeychain) platform::Keychain::Sandbox::lock();

    std::optional<Error> error;
    manager().loginWithAppId(
        "app-1", "ignored", "US", [](const Json&) { ADD_FAILURE() << "success"; },
        [&](const Error& e) { error = e; });
    platform::Keychain::Sandbox::unlock();
    ASSERT_TRUE(error) << "reported synchronously";
    EXPECT_EQ(error->domain, "KVAPIManager");
    EXPECT_EQ(error->code, c.code);
    if (service) {
      EXPECT_TRUE((*service)->calls.empty());
    }
  }
}

TEST_F(KVAPIManagerTest, OwnLoginUsesTheKeychainIdentityAndStoresTheAnswer) {
  test::FakeSlice<RecordingLoginService> service;
  manager().configureWithBaseURL("https://api.example.test", "app-1");
  service->answer = Json{{"code", 200},
                         {"message", "ok"},
                         {"data",
                          {{"uuid", "U-5"},
                           {"reg_ts", "1700000002"},
                           {"access_token", "tok_abcdefghijklmnopqrstuvwxyz"},
                           {"device_uuid", ""}}}};
  std::optional<Json> result;
  manager().loginWithAppId(
      "app-1", "given-device", "US", [&](const Json& r) { result = r; },
      [](const Error&) { ADD_FAILURE() << "failure"; });

  ASSERT_EQ(service->calls.size(), 1u);
  EXPECT_EQ(service->calls[0].iosUuid, KVKeychainUUIDManager::getLoginUUIDFromKeychain());
  EXPECT_EQ(service->calls[0].countryCode, "US");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->dump(),
            R"({"code":200,"message":"ok","data":{"uuid":"U-5","reg_ts":"1700000002"}})");
  EXPECT_EQ(defaults().stringForKey("userUUID"), "U-5");
  EXPECT_EQ(manager().getAccessToken(), "tok_abcdefghijklmnopqrstuvwxyz");
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0].userInfo["loginStatus"], true);
  EXPECT_EQ(logText().find("tok_abcdefghijklmnopqrstuvwxyz"), std::string::npos);
}

TEST_F(KVAPIManagerTest, OwnLoginRefusedOrFailedReachesFailureWithTheNotification) {
  struct Case {
    const char* name;
    std::optional<Json> answer;
    std::optional<Error> transport;
    int64_t code;
    std::string message;
  };
  const Case cases[] = {
      {"business code", Json{{"code", 1014}, {"message", "签名错误"}}, std::nullopt, 1014,
       "签名错误"},
      {"business code without message", Json{{"code", "500"}}, std::nullopt, 500, "登录失败"},
      {"transport", std::nullopt, Error("NSURLErrorDomain", -1009, "offline"), -1009, "offline"},
  };
  test::FakeSlice<RecordingLoginService> service;
  manager().configureWithBaseURL("https://api.example.test", "app-1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notifications.clear();
    service->answer = c.answer;
    service->error = c.transport;
    std::optional<Error> error;
    manager().loginWithAppId(
        "app-1", "", "", [](const Json&) { ADD_FAILURE() << "success"; },
        [&](const Error& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->localizedDescription(), c.message);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].userInfo["loginStatus"], false);
    EXPECT_EQ(notifications[0].userInfo["loginError"], error->toDictionary());
  }
  EXPECT_FALSE(defaults().objectForKey("userUUID"));
}

TEST_F(KVAPIManagerTest, SharedStateIsSafeAcrossThreads) {
  auto& m = manager();
  auto& config = KVAPIConfig::sharedConfig();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (t % 2 == 0) {
          m.beginRefreshingLoginTokenWithSource("writer");
          config.setBaseURL("https://a" + std::to_string(i) + ".example.test");
          config.setDefaultHeaders({{"X-Try", std::to_string(i)}});
          config.switchToDebug();
          m.endRefreshingLoginTokenWithSource("writer");
        } else {
          (void)m.isRefreshingLoginToken();
          (void)config.currentBaseURL();
          (void)config.defaultHeaders();
          (void)m.getEnvironmentInfo();
          (void)m.currentConfig()->values();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(m.isRefreshingLoginToken());
  env.runUntilIdle();
}

}  // namespace
}  // namespace orvane
