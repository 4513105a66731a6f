/*
 * Runs the facade's start-up and its auto-login flow from initialisation to the ad strategy
 * request, with a fake server and simulated time. The flow resolves a device identity, logs in,
 * deals with the answer by retry, card or stored outcome, and then fetches the strategy; that last
 * request is how most tests see that it has ended. The tests therefore count login and strategy
 * requests and read the facade's latest state and record. Process-wide singletons hold the
 * configuration, so a restart has to be followed by a new launch and by setting the switches
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/ProcessInfo.h"
#include "platform/system/PathMonitor.h"
#include "platform/system/UserDefaults.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/FacadeTestSupport.h"
#include "testing/support/LoginTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::InterfaceType;
using platform::Path;
using platform::PathMonitor;
using test::Response;

constexpr const char* kStrategyPath = "/api/qsdk/adStrategy";
// A text found nowhere else in the tests here, so a search of the log for it is conclusive.
constexpr const char* kFallbackKey = "Fallback-Key-016";

// Extends the login fixture with a launched process and a strategy endpoint, and counts requests
// by path to follow the flow's progress.
class OrvaneSDKPublicLoginTest : public test::LoginFlowTest {
 protected:
  void SetUp() override {
    LoginFlowTest::SetUp();
    // Works on a copy and sets it back as a whole, so the variables already present are kept. This
    // comes before launch() so that start-up code can see both values.
    auto environment = platform::ProcessInfo::environment();
    environment["ORVANE_API_BASE_URL"] = server.baseURL();
    environment["ORVANE_FALLBACK_SIGN_KEY"] = kFallbackKey;
    platform::ProcessInfo::setEnvironment(environment);
    // A start-up record that names no service this test knows: the run ends at the mediation.
    server.on("POST", kStrategyPath,
              Response::json(test::strategyAnswer({test::enabledSceneJson(
                  "SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "NONE"}})})));
    launch();
  }

  // What the process does at launch before the flow: the facade, logging, the API client.
  void launch() {
    // The facade is made before logging is enabled, as its own logger set-up would otherwise come
    // later. The client gets placeholder values that the initialisation test can tell from the
    // configured ones.
    facade.install();
    sdk();
    KVLogUtils::enableLog(true);
    LXHTTPService::configureWithProductionURL(server.baseURL(), server.baseURL(), "K3y", "1.0",
                                              "1.0");
    LXHTTPService::switchToProduction();
    // The device's reachability is known, as once the application runs.
    QWNetworkReachabilityManager::sharedManager().startMonitoring();
    settle();
  }

  void restartProcess() {
    // Settings applied before a restart do not count on being there afterwards, so callers apply
    // their startup configuration after this returns.
    restart();
    launch();
  }

  static OrvaneSDKPublic& sdk() { return OrvaneSDKPublic::sharedInstance(); }

  size_t strategyRequests() const { return server.requestsTo(kStrategyPath).size(); }
  size_t loginRequests() const { return server.requestsTo(test::kLoginPath).size(); }

  // Runs the flow until the strategy request goes out (or 20 seconds pass).
  void runFlow() {
    // Waits for one request more than there were, which lets a test call this again after earlier
    // flows. On timeout it just returns, and the caller's count reveals that nothing was sent.
    const size_t before = strategyRequests();
    sdk().executeAutoLoginAndStrategyFlow();
    settle();
    for (int i = 0; i < 20 && strategyRequests() == before; ++i) advance(1s);
  }

  // Each key of `expected` is in the latest record with that value.
  static void expectInfo(const Json& expected) {
    // Checks a subset. With no record stored the JSON is null, contains() gives false, and the
    // members are reported as missing.
    const Json info = sdk().latestLoginInfo();
    for (const auto& [key, value] : expected.items()) {
      EXPECT_TRUE(info.contains(key) && info[key] == value)
          << key << ": " << (info.contains(key) ? info[key].dump() : "missing") << " in "
          << info.dump();
    }
  }

  static void setLoginSwitch(bool on) {
    // Applies a fresh configuration, so the other switches are at their defaults and not at
    // whatever a test set earlier.
    KVSDKStartupConfig config;
    config.sdk_config_login_enabled = on;
    KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  }
};

// MARK: - Initialisation

TEST_F(OrvaneSDKPublicLoginTest, InitialisationConfiguresTheClientAndStartsTheFlowASecondLater) {
  std::vector<bool> completions;
  sdk().initializeSDKWithCompletion([&](bool success, const std::optional<Error>& error) {
    completions.push_back(success && !error);
  });
  // Read before any time passes: the client is configured within the call, and just the flow is
  // delayed. The sign key differs from the K3y given at launch, so these values come from the
  // initialisation.
  const auto values = LXHTTPServiceConfig::sharedConfig().values();
  EXPECT_EQ(values.productionBaseURL, server.baseURL());
  EXPECT_EQ(values.testBaseURL, server.baseURL());
  EXPECT_EQ(values.signKey, test::kSignKey);
  EXPECT_EQ(values.gameVersion, "2.4.1");
  EXPECT_EQ(values.sdkVersion, "1.2.3");
  EXPECT_EQ(values.environment, LXHTTPServiceConfig::kEnvironmentProduction);

  // Stops one millisecond short of the delay; the next step of 1 ms completes the second and
  // brings completion, flag and first login request together.
  advance(999ms);
  EXPECT_TRUE(completions.empty());
  EXPECT_FALSE(sdk().isSDKInitialized());
  EXPECT_EQ(loginRequests(), 0u);
  advance(1ms);
  // Compares the whole list, so a failed completion and a repeated one would both be caught.
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(sdk().isSDKInitialized());
  EXPECT_EQ(loginRequests(), 1u);
}

TEST_F(OrvaneSDKPublicLoginTest, ASecondCallAfterTheDelayedStepAnswersAtOnce) {
  sdk().initializeSDKWithCompletion(nullptr);
  advance(2s);
  // Leaves a mark in the client's configuration that a second set-up would overwrite.
  LXHTTPService::configureWithProductionURL("http://elsewhere.invalid", std::nullopt, "K2",
                                            std::nullopt, std::nullopt);
  bool answered = false;
  sdk().initializeSDKWithCompletion(
      [&](bool success, const std::optional<Error>& error) { answered = success && !error; });
  // Answered without any advance, since the delayed step of the first call has already run.
  EXPECT_TRUE(answered) << "at once, before returning";
  EXPECT_EQ(LXHTTPServiceConfig::sharedConfig().values().productionBaseURL,
            "http://elsewhere.invalid")
      << "the client is left alone";
  advance(5s);
  EXPECT_EQ(loginRequests(), 1u);
}

TEST_F(OrvaneSDKPublicLoginTest, ASecondCallWithinTheFirstSecondSchedulesASecondFlow) {
  test::CountedMethod launchCycle("OVVersionTipAnnouncementManager", "beginLaunchCycle");
  int completions = 0;
  sdk().initializeSDKWithCompletion([&](bool, const std::optional<Error>&) { ++completions; });
  // At 500 ms the first call's step has not run, so the facade does not yet count as initialised.
  // The second call schedules its own step, due at 1500 ms.
  advance(500ms);
  sdk().initializeSDKWithCompletion([&](bool, const std::optional<Error>&) { ++completions; });
  advance(1s);
  // By 1500 ms both steps have run, at 1000 and 1500 ms. The launch cycle count shows that the
  // second did the work again and not just the callback.
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(launchCycle.calls(), 2);
}

TEST_F(OrvaneSDKPublicLoginTest, SdkInitIsSentOnlyWithTheLoadTrackingSwitchOn) {
  // Queued, cached or sent.
  auto sent = [&] {
    // An event may sit in the cache, in the manager's pending list or in a request already sent.
    // All three are searched, so the result does not depend on how far delivery has come.
    std::vector<std::string> names = cachedNames();
    for (const auto& event : KVEventReportManager::sharedManager().snapshot().pending) {
      names.push_back(event.eventName);
    }
    for (const auto& body : addBodies()) {
      for (const auto& name : eventNames(body)) names.push_back(name);
    }
    return std::find(names.begin(), names.end(), "sdk_init") != names.end();
  };
  KVSDKStartupConfig config;
  config.sdk_config_ad_load_track = false;
  KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  sdk().initializeSDKWithCompletion(nullptr);
  advance(2s);
  // Leaves the event queue ample time to deliver, so the absence checked next is not a matter of
  // being too early.
  advance(40s);
  EXPECT_FALSE(sent());
  EXPECT_EQ(loginRequests(), 1u) << "the flow starts anyway";

  // A facade that is already initialised would answer without repeating its start-up, so the other
  // switch position needs a new process.
  restartProcess();
  config.sdk_config_ad_load_track = true;
  KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(config);
  sdk().initializeSDKWithCompletion(nullptr);
  advance(2s);
  advance(40s);
  EXPECT_TRUE(sent());
}

TEST_F(OrvaneSDKPublicLoginTest, AnEmptyConfiguredKeyGivesTheFallbackKeyUnlogged) {
  EXPECT_EQ(OrvaneSDKPublic::resolvedServerSignKey("Configured-Key16"), "Configured-Key16");
  // An empty key makes the resolver use the value from ORVANE_FALLBACK_SIGN_KEY; a configured one,
  // as in the line before, passes through unchanged.
  EXPECT_EQ(OrvaneSDKPublic::resolvedServerSignKey(""), kFallbackKey);
  EXPECT_FALSE(logged(kFallbackKey)) << "the key never reaches the log";
  EXPECT_TRUE(logged("使用备用签名Key"));
}

// MARK: - The auto-login flow

TEST_F(OrvaneSDKPublicLoginTest, AnOfflineLaunchWaitsAndStartsOnceOnTheFirstReachableChange) {
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  // Lets the reachability manager take in the lost path before the flow asks it.
  settle();
  sdk().executeAutoLoginAndStrategyFlow();
  advance(10s);
  EXPECT_EQ(loginRequests(), 0u);
  // The flow leaves this flag behind instead of retrying, and the first change to a reachable path
  // picks it up.
  EXPECT_TRUE(sdk().isPendingAutoLoginWhenReachable());
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeNone) << "deferred, not failed";

  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
  advance(1s);
  EXPECT_EQ(loginRequests(), 1u);
  EXPECT_FALSE(sdk().isPendingAutoLoginWhenReachable());
  // A switch of interface, a loss and a return follow. The flag was lowered when the flow started,
  // so none of them finds anything pending.
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Cellular));
  advance(1s);
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  advance(1s);
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
  advance(5s);
  EXPECT_EQ(loginRequests(), 1u) << "later changes start nothing";
  EXPECT_EQ(strategyRequests(), 1u);
}

TEST_F(OrvaneSDKPublicLoginTest, AStoredDeviceUUIDIsTrimmedAndWrittenToTheKeychain) {
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("KEYCHAIN-OLD"));
  // With nothing in the defaults the keychain's value is used.
  EXPECT_EQ(sdk().resolvedLoginDeviceUUIDForAutoLogin(), "KEYCHAIN-OLD") << "none stored";
  // The surrounding space and line break must go: " DEV-LOCAL\n" is resolved as "DEV-LOCAL".
  defaults().setString(" DEV-LOCAL\n", "loginDeviceUuid");
  EXPECT_EQ(sdk().resolvedLoginDeviceUUIDForAutoLogin(), "DEV-LOCAL");
  // Resolving has a side effect: the stored value replaces KEYCHAIN-OLD, which keeps both places
  // in agreement.
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), "DEV-LOCAL");
  runFlow();
  ASSERT_EQ(loginBodies().size(), 1u);
  EXPECT_EQ(loginBodies()[0]["device_uuid"], "DEV-LOCAL");
  EXPECT_EQ(loginBodies()[0]["is_guest"], true);
}

TEST_F(OrvaneSDKPublicLoginTest, FiveTransportFailuresOneSecondApartThenTheStoredFailure) {
  // A known identity, needed for the check of the stored user id at the end.
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("DEV-K"));
  // Answers the service cannot read: failures without the network layer's own retries.
  answerLogins(std::vector<Response>(6, Response::json(Json::array())));
  sdk().executeAutoLoginAndStrategyFlow();
  settle();

  // Attempt n goes out n - 1 seconds after the start, so the first is there after the settle alone
  // and the fifth after four seconds.
  for (size_t attempt = 1; attempt <= 5; ++attempt) {
    EXPECT_EQ(loginRequests(), attempt);
    // Left out for the fifth attempt, whose failure ends the retries and may already have released
    // the strategy request.
    if (attempt < 5) {
      EXPECT_EQ(strategyRequests(), 0u);
    }
    advance(999ms);
    EXPECT_EQ(loginRequests(), attempt) << "one second apart";
    advance(1ms);
  }
  // Further time, to show that the attempts really stop at five.
  advance(5s);
  EXPECT_EQ(loginRequests(), 5u);
  EXPECT_EQ(strategyRequests(), 1u);
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeLoginFailed);
  expectInfo({{"message", "响应数据格式错误"}, {"errorCode", 200}});
  // The server never named a user, so the device identity is stored in the user id's place.
  EXPECT_EQ(stored("userUUID"), "DEV-K");
  EXPECT_EQ(stored("loginError"), "响应数据格式错误");
}

// One run of the flow: the answers in the order they are served, the login switch, and the state,
// record and number of login requests expected at the end.
struct CodeRow {
  const char* name;
  std::vector<Response> answers;
  bool loginSwitch;
  int64_t state;
  Json info;  // members the latest record holds; null: no record
  size_t logins;
};

TEST_F(OrvaneSDKPublicLoginTest, EveryCodeWithoutACardEndsInTheStrategyFetch) {
  // With the login switch off, codes 2001, 2002 and 5003 show no card and leave no record, though
  // 5003 still changes the state. A 401 leads to a second login, whose answer decides. The default
  // text for 1014 depends on the road: a signature message on the first login, the general failure
  // text after a 401.
  const CodeRow rows[] = {
      {"200",
       {loginAnswer(200, "ok")},
       true,
       OVLoginStateCodeLoginSuccess,
       {{"loginFlowStatus", 1},
        {"userId", "U-100"},
        {"regTs", "1700000000"},
        {"message", "ok"},
        {"access_token", test::kAccessToken},
        {"device_uuid", "DEV-SERVER"},
        {"code", 200}},
       1},
      {"0", {loginAnswer(0, "fine")}, true, 1, {{"loginFlowStatus", 1}, {"code", 0}}, 1},
      {"1014 with the default message",
       {loginAnswer(1014, "")},
       true,
       OVLoginStateCodeLoginFailed,
       {{"message", "登录签名校验失败"}, {"code", 1014}, {"errorCode", 1014}},
       1},
      {"2001, login off", {loginAnswer(2001, "conflict")}, false, -1, nullptr, 1},
      {"2002, login off", {loginAnswer(2002, "bound")}, false, -1, nullptr, 1},
      {"5003, login off", {loginAnswer(5003, "elsewhere")}, false, 3, nullptr, 1},
      {"401, then success",
       {loginAnswer(401, "expired"), loginAnswer(200, "again")},
       true,
       1,
       {{"loginFlowStatus", 1}, {"message", "again"}},
       2},
      {"401, then another code",
       {loginAnswer(401, "expired"), loginAnswer(1014, "")},
       true,
       2,
       {{"message", "登录失败"}, {"code", 1014}, {"errorCode", 1014}},
       2},
      {"401, then no readable answer",
       {loginAnswer(401, "expired"), Response::json(Json::array())},
       true,
       2,
       {{"message", "响应数据格式错误"}, {"errorCode", 200}},
       2},
  };
  for (const CodeRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Gives the row a facade without a state or record from the row before; otherwise the rows
    // that expect null would see an older record.
    restartProcess();
    setLoginSwitch(row.loginSwitch);
    answerLogins(row.answers);
    // Marks a token refresh as running beforehand, so the row also shows that the flow reaches its
    // strategy fetch in that situation.
    KVAPIManager::sharedManager().beginRefreshingLoginTokenWithSource("test");
    // The server keeps its request list through the restarts, so a row is measured by the
    // difference from these counts.
    const size_t logins = loginRequests();
    const size_t strategies = strategyRequests();
    runFlow();
    EXPECT_EQ(strategyRequests(), strategies + 1);
    EXPECT_EQ(loginRequests(), logins + row.logins);
    EXPECT_EQ(sdk().latestLoginStateCode(), row.state);
    if (row.info.is_null()) {
      EXPECT_TRUE(sdk().latestLoginInfo().is_null()) << sdk().latestLoginInfo().dump();
    } else {
      expectInfo(row.info);
    }
    EXPECT_EQ(card(), nullptr);
  }
}

TEST_F(OrvaneSDKPublicLoginTest, ASuccessPersistsTheLoginAndLowersTheRefreshGate) {
  // The gate is raised first, as finding it down at the end would otherwise say nothing about the
  // flow.
  KVAPIManager::sharedManager().beginRefreshingLoginTokenWithSource("test");
  runFlow();
  EXPECT_FALSE(gateRaised());
  EXPECT_EQ(stored("userUUID"), "U-100");
  EXPECT_EQ(stored("loginDeviceUuid"), "DEV-SERVER");
  EXPECT_FALSE(logged(test::kAccessToken)) << "the token only as its fingerprint";
}

TEST_F(OrvaneSDKPublicLoginTest, AnUnknownCodeIsAFailureOfTheService) {
  // The login service hands codes the flow has no row for to its failure callback, so they take
  // the transport road: five attempts, then the failure.
  answerLogins(std::vector<Response>(5, loginAnswer(4000, "unknown")));
  runFlow();
  // In contrast to code 1014, which is final after one request, this code is retried like an
  // unreadable answer. The last answer's own message and code still reach the record.
  EXPECT_EQ(loginRequests(), 5u);
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeLoginFailed);
  expectInfo({{"message", "unknown"}, {"errorCode", 4000}});
}

TEST_F(OrvaneSDKPublicLoginTest, TwiceDeviceBoundGivesOneCardOneRecoveryThenState4) {
  // The second answer repeats the conflict with an empty message, so the text in the final record
  // has to be the flow's default.
  answerLogins({loginAnswer(2002, "bound", loginData("DEV-OTHER")),
                loginAnswer(2002, "", loginData("DEV-OTHER"))});
  sdk().executeAutoLoginAndStrategyFlow();
  settle();
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(strategyRequests(), 0u) << "the card waits for the player";
  // Confirming starts the recovery login, which sends the device named in the answer, DEV-OTHER,
  // in place of the local one.
  tapCard("Confirm");
  settle();
  advance(1s);
  EXPECT_EQ(loginRequests(), 2u);
  EXPECT_EQ(loginBodies()[1]["device_uuid"], "DEV-OTHER");
  // A second 2002 does not ask the player again; the flow records the conflict and moves on, which
  // rules out an endless round of cards.
  EXPECT_EQ(card(), nullptr) << "one card";
  EXPECT_EQ(strategyRequests(), 1u);
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeDeviceConflict);
  expectInfo({{"loginFlowStatus", 4}, {"message", "设备已绑定账号"}, {"device_uuid", "DEV-OTHER"}});
}

TEST_F(OrvaneSDKPublicLoginTest, AConfirmedDataMigrationLogsInWithTheNewDevice) {
  // Becomes the old side of the migration, and the answers below name the new one.
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("DEV-OLD"));
  // The stored open id makes the migration login a login with an account: it is sent along and
  // `is_guest` turns false.
  defaults().setString("apple.user.9", "loginOpenId");
  answerLogins({loginAnswer(2001, "conflict", loginData("DEV-NEW")),
                loginAnswer(200, "moved", loginData("DEV-NEW"))});
  sdk().executeAutoLoginAndStrategyFlow();
  settle();
  ASSERT_NE(card(), nullptr);
  tapCard("Confirm");
  advance(1s);
  ASSERT_EQ(loginBodies().size(), 2u);
  EXPECT_EQ(loginBodies()[1]["is_guest"], false);
  EXPECT_EQ(loginBodies()[1]["device_uuid"], "DEV-NEW");
  EXPECT_EQ(loginBodies()[1]["open_id"], "apple.user.9");
  // The new identity replaces the old one in the keychain, so later launches that fall back on it
  // log in as the migrated device.
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), "DEV-NEW");
  EXPECT_EQ(strategyRequests(), 1u);
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeLoginSuccess);
  // The success record keeps both identities, so the application can see which device the data
  // came from.
  expectInfo({{"old_device_uuid", "DEV-OLD"}, {"new_device_uuid", "DEV-NEW"}, {"code", 200}});
}

TEST_F(OrvaneSDKPublicLoginTest, ACancelledDataMigrationIsAnAccountConflict) {
  ASSERT_TRUE(KVKeychainUUIDManager::saveLoginUUIDToKeychain("DEV-OLD"));
  answerLogins({loginAnswer(2001, "", loginData("DEV-NEW"))});
  sdk().executeAutoLoginAndStrategyFlow();
  settle();
  // Cancelling sends no further login; the single request counted below is the one that met the
  // conflict.
  tapCard("Cancel");
  advance(1s);
  EXPECT_EQ(loginRequests(), 1u);
  EXPECT_EQ(strategyRequests(), 1u);
  // Here the refused migration has a state of its own, whereas the explicit login reports the same
  // code 2001 as a plain failure and shows no card.
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeAccountConflict);
  expectInfo({{"loginFlowStatus", 5},
              {"message", "账号冲突"},
              {"code", 2001},
              {"errorCode", 2001},
              {"old_device_uuid", "DEV-OLD"},
              {"new_device_uuid", "DEV-NEW"},
              {"device_uuid", "DEV-NEW"}});
}

TEST_F(OrvaneSDKPublicLoginTest, SignedInElsewhereShowsTheReLoginCardThenFetches) {
  answerLogins({loginAnswer(5003, "elsewhere"), loginAnswer(200, "back")});
  sdk().executeAutoLoginAndStrategyFlow();
  settle();
  // The state is set before the player reacts, while the strategy fetch is held back until the
  // card has been dealt with.
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeLoggedInElsewhere);
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(strategyRequests(), 0u);
  tapCard("Log In");
  // Covers the login started from the card and the fetch that follows; the second prepared answer
  // then turns the state into a success.
  advance(2s);
  EXPECT_EQ(strategyRequests(), 1u);
  EXPECT_EQ(sdk().latestLoginStateCode(), OVLoginStateCodeLoginSuccess);
}

TEST_F(OrvaneSDKPublicLoginTest, TwoForcedSilentLoginsWithin30SecondsGiveOneAttempt) {
  // Unreadable answers make the attempts fail, so a transport retry, if there were one, would show
  // in the request count.
  answerLogins(std::vector<Response>(3, Response::json(Json::array())));
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post("KVForceSilentLoginNotification");
  settle();
  advance(10s);
  // Posted ten seconds after the first, when that attempt has long failed. It is ignored all the
  // same, because the mark for a running silent login outlasts the attempt.
  center.post("KVForceSilentLoginNotification");
  advance(10s);
  EXPECT_EQ(loginRequests(), 1u) << "one attempt, no transport retry";
  EXPECT_EQ(strategyRequests(), 1u) << "it too ends in the strategy fetch";
  EXPECT_TRUE(logged("静默登录进行中，忽略通知"));
  advance(10s);
  // Thirty seconds after the first notification the mark is down again, so the next one starts a
  // second attempt.
  EXPECT_FALSE(sdk().isSilentLoginInProgress());
  center.post("KVForceSilentLoginNotification");
  advance(1s);
  EXPECT_EQ(loginRequests(), 2u);
}

}  // namespace
}  // namespace orvane
