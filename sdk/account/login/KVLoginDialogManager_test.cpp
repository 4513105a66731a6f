/*
 * Drives the login flow through its roads without a card of their own: success, the silent retry
 * after a 401, other failures, a failed Apple sheet, the login switch and the stored state. A test
 * either starts a whole sign-in with performAuth() or hands a ready answer to the dispatcher,
 * which leaves out the Apple sheet and the facade's follow-up. Login answers are scripted in the
 * order they will be asked for, then the clock and queues are moved on before results are read.
 * Each run is judged by its completion, and often also by the requests sent, the stored defaults,
 * the token-refresh gate, the facade's call counts and the log. Stored values, counters and log
 * lines live on between the rounds of a loop, so loops reset or compare them per round.
 */
#include "sdk/account/login/KVLoginDialogManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/AuthorizationController.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/account/login/KVLoginFlowUserInfo.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "testing/support/LoginTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::thinkingdata::ThinkingDataSandbox;
using test::kAccessToken;
using test::Response;
using Outcome = platform::AuthorizationController::Sandbox::Outcome;
using AppleSandbox = platform::AuthorizationController::Sandbox;

// Seconds with a fraction, as the flow reports them. The division is in doubles, so no part of the
// millisecond start is lost.
constexpr double kNow = test::TestEnvironment::kStartWallMillis / 1000.0;
// The Apple sheet is performed, and answered, half a second after the start.
constexpr double kAfterSheet = kNow + 0.5;
constexpr const char* kOpenId = test::kAppleOpenId;

// Extends the login fixture with a look at what was sent to ThinkingData, which runs against a
// recording sandbox here.
class KVLoginDialogManagerTest : public test::LoginFlowTest {
 protected:
  // The ThinkingData user properties set with userSet, in order.
  static std::vector<Json> userSets() {
    std::vector<Json> sets;
    for (const auto& call : ThinkingDataSandbox::recorder().callsNamed("userSet")) {
      sets.push_back(call.arguments["properties"]);
    }
    return sets;
  }
};

// MARK: - Success

TEST_F(KVLoginDialogManagerTest, AppleSuccessStoresTheLoginRaisesTheGateAndStartsTheAutoLogin) {
  performAuth();
  const auto& result = only();
  EXPECT_TRUE(result.success);
  EXPECT_TRUE(result.onMain);
  EXPECT_FALSE(result.error);
  EXPECT_TRUE(sameJson(result.info, {{"loginFlowStatus", 1},
                                     {"timestamp", kAfterSheet},
                                     {"userId", "U-100"},
                                     {"regTs", "1700000000"},
                                     {"message", "ok"},
                                     {"access_token", kAccessToken},
                                     {"open_id", kOpenId},
                                     {"device_uuid", "DEV-SERVER"},
                                     {"code", 200}}));

  EXPECT_EQ(stored("userUUID"), "U-100");
  EXPECT_EQ(stored("loginDeviceUuid"), "DEV-SERVER");
  EXPECT_EQ(stored("loginRegisterTimestamp"), "1700000000");
  EXPECT_EQ(stored("loginOpenId"), kOpenId);
  // The time is stored as a number, so it is compared as the raw object. The access token is
  // checked apart from these defaults, because it is kept elsewhere and read back through
  // KVPersistedLoginInfo.
  EXPECT_EQ(defaults().objectForKey("loginTimestamp"), Json(kAfterSheet));
  EXPECT_FALSE(defaults().objectForKey("loginAccessToken")) << "the token is no default";
  EXPECT_EQ(KVPersistedLoginInfo::readAccessToken(), kAccessToken);

  // The profile binds the server's device id; ThinkingData learns the open id.
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), "DEV-SERVER");
  EXPECT_EQ(ThinkingDataSandbox::accountId(), "DEV-SERVER");
  EXPECT_EQ(ThinkingDataSandbox::userProperties()["w_open_id"], kOpenId);

  // Apple: the facade's auto-login fetches the newest token, so the pipeline waits behind the gate.
  EXPECT_TRUE(gateRaised());
  // An init request now would go out with a token that the auto-login is about to replace. The
  // raised gate holds it back, so the init path must have seen nothing yet.
  EXPECT_TRUE(server.requestsTo(test::kInitPath).empty());
  EXPECT_EQ(facade->autoLogins(), 1);
  EXPECT_EQ(facade->strategies(), 0);
  // One element that is true covers two things at once: the facade was called a single time, and
  // on the main queue.
  EXPECT_EQ(facade->callsOnMain(), (std::vector<bool>{true}));
  EXPECT_TRUE(logged("[KVLoginDialogManager] Login to server SUCCESS (code 200)."));
  EXPECT_TRUE(logged("[KVLoginDialogManager] Apple登录成功后进入Token刷新门控"));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Invoking executeAutoLoginAndStrategyFlow after Apple "
             "Login success."));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 已保存登录成功本地态: uuid=U-100, hasToken=YES, "
             "openId=apple.user.1"));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 登录Token指纹(local_persisted): "
             "len=31,prefix=tok_LO,suffix=9876"));
  EXPECT_TRUE(
      logged("[LoginEventPipeline] source=KVLoginDialogManager stage=persisted "
             "hasToken=YES hasOpenId=YES eventInitReady=NO"));
}

TEST_F(KVLoginDialogManagerTest, ASuccessWithoutAnOpenIdAlsoStartsTheEventPipeline) {
  defaults().setString("stale.open.id", "loginOpenId");
  // Code 0 counts as success just as 200 does, and the result passes on the 0 the server sent.
  auto response = KVLoginResponse::responseFromDictionary(
      {{"code", 0}, {"message", "welcome"}, {"data", loginData()}});
  manager().handleAuthSuccessWithOpenId(std::nullopt, 1, false, response, recorder());
  settle();

  const auto& result = only();
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.info["loginFlowStatus"], 1);
  EXPECT_EQ(result.info["code"], 0);
  EXPECT_FALSE(result.info.contains("open_id"));
  EXPECT_FALSE(stored("loginOpenId")) << "a login without an open id removes the stored one";
  // The auth type is 1 here too, but without an open id the gate stays down. Nothing then holds
  // the event pipeline back, and it starts at once with the token of this answer.
  EXPECT_FALSE(gateRaised());

  // The check for an empty list has to stop the test, because back() on an empty vector is
  // undefined.
  ASSERT_FALSE(server.requestsTo(test::kInitPath).empty());
  const auto init = server.requestsTo(test::kInitPath).back();
  EXPECT_EQ(init.header("Authorization"), std::string("Bearer ") + kAccessToken);
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 开始初始化事件上报服务 (appId: app-77, krtId: krt-demo)"));
  EXPECT_TRUE(logged("[EventReport][KVLoginDialogManager] 事件上报服务初始化成功: "));
  EXPECT_TRUE(
      logged("[LoginEventPipeline] source=KVLoginDialogManager stage=init_success "
             "hasToken=YES hasOpenId=NO eventInitReady=YES"));
  // Neither count can be negative, so a sum of 0 means that neither was called. The auto-login
  // belongs to the sign-in that performAuth runs, not to the dispatcher used here.
  EXPECT_EQ(facade->autoLogins() + facade->strategies(), 0);
}

TEST_F(KVLoginDialogManagerTest, AFailedEventInitIsLogged) {
  // The refusal is a code in the answer's JSON body, and the pipeline must treat it as a failed
  // init.
  server.on("POST", test::kInitPath, Response::json({{"code", 500}, {"message", "no"}}));
  auto data = KVLoginResponseData::dataFromDictionary(loginData());
  manager().syncEventPipelineWithLoginData(data, "DEV-ARG", "Caller");
  settle();
  EXPECT_TRUE(logged("[Caller] 开始初始化事件上报服务"));
  EXPECT_TRUE(logged("[EventReport][Caller] 事件上报服务初始化失败: "));
  // Without login data the call returns before it logs anything. The source name is used nowhere
  // else in the test, so lines from the call above can't match by accident.
  manager().syncEventPipelineWithLoginData(std::nullopt, "DEV-ARG", "Nobody");
  EXPECT_FALSE(logged("[Nobody]"));
}

// MARK: - Second attempts and other codes

TEST_F(KVLoginDialogManagerTest, A401IsRetriedSilentlyWithTheNumberGuestFlag) {
  // The blanks and the line break around the id check that the retry trims it. An untrimmed id
  // would look like another device to the server.
  defaults().setString("  DEV-STORED\n", "loginDeviceUuid");
  answerLogins({loginAnswer(401, "expired"), loginAnswer(200)});
  performAuth();
  const auto& result = only();
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.info["loginFlowStatus"], 1);
  ASSERT_EQ(loginBodies().size(), 2u);
  const Json retry = loginBodies()[1];
  // The type matters as well as the value: this road sends the guest flag as an integer, while the
  // data migration and the device-bound recovery send a boolean.
  EXPECT_TRUE(retry["is_guest"].is_number_integer());
  EXPECT_EQ(retry["is_guest"], 0) << "an open id: no guest";
  EXPECT_EQ(retry["device_uuid"], "DEV-STORED") << "the stored id, trimmed";
  EXPECT_EQ(retry["open_id"], kOpenId);
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Login to server returned 401, retrying login API "
             "silently..."));
  EXPECT_TRUE(logged("[KVLoginDialogManager] 401后静默登录接口调用成功，继续正常登录后流程"));
  EXPECT_EQ(facade->autoLogins(), 0) << "the first answer was no success";
}

TEST_F(KVLoginDialogManagerTest, AGuest401RetryIsTheNumberOne) {
  // Just one answer is scripted because the 401 is handed in directly. The 200 belongs to the
  // silent retry, the sole login request of this run.
  answerLogins({loginAnswer(200)});
  const auto identity = KVKeychainUUIDManager::getOrCreateLoginUUID();
  auto response = KVLoginResponse::responseFromDictionary({{"code", 401}});
  manager().handleAuthSuccessWithOpenId(std::nullopt, 1, false, response, recorder());
  settle();
  ASSERT_EQ(loginBodies().size(), 1u);
  EXPECT_EQ(loginBodies()[0]["is_guest"], 1);
  EXPECT_FALSE(loginBodies()[0].contains("open_id"));
  EXPECT_EQ(loginBodies()[0]["device_uuid"], *identity) << "nothing stored: the keychain identity";
  EXPECT_TRUE(only().success);
}

// After a 401 the retry is the last attempt. Even a 2001 or a 5003, which bring up a card as a
// first answer, end the run here as plain failures, so the test reads the result without answering
// a card.
TEST_F(KVLoginDialogManagerTest, AFailed401RetryEndsTheRunAndLetsTheStrategiesGoOn) {
  struct Case {
    const char* name;
    Response retry;
    // Left empty when no server code came back. The check then asks only that the error's domain
    // is not the manager's own, since a transport error is passed on from below.
    std::optional<int64_t> code;
    const char* message;
  };
  const Case cases[] = {
      {"2001", loginAnswer(2001, "conflict"), 2001, "conflict"},
      {"5003", loginAnswer(5003, ""), 5003, "登录失败"},
      {"1014", loginAnswer(1014, "later"), 1014, "later"},
      {"transport", Response::dropped(), std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    // The facade counts on through all the cases, so each round compares with the count it started
    // from.
    const int strategies = facade->strategies();
    // Raised again in every round, as the round before has lowered it. A gate that was never up
    // would let the check at the end pass without proving anything.
    KVAPIManager::sharedManager().beginRefreshingLoginTokenWithSource("test");
    answerLogins({loginAnswer(401, "expired"), c.retry});
    performAuth();
    const auto& result = only();
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.info.is_null());
    ASSERT_TRUE(result.error);
    if (c.code) {
      EXPECT_EQ(result.error->domain, "KVLoginDialogManager");
      EXPECT_EQ(result.error->code, *c.code);
      EXPECT_EQ(result.error->message, c.message);
    } else {
      EXPECT_NE(result.error->domain, "KVLoginDialogManager");
    }
    EXPECT_EQ(facade->strategies(), strategies + 1);
    EXPECT_FALSE(gateRaised()) << "the gate comes down before the strategies";
  }
  EXPECT_TRUE(logged("[KVLoginDialogManager] 401后静默登录接口仍失败(code=2001)，继续广告策略"));
  EXPECT_TRUE(logged("[KVLoginDialogManager] 401后静默登录接口网络失败("));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 通知SDK继续广告策略流程，source=KVLoginDialogManager."
             "401Retry"));
}

TEST_F(KVLoginDialogManagerTest, OtherCodesFailWithTheServersMessage) {
  struct Case {
    int64_t code;
    const char* message;
    const char* expected;
  };
  // The first case keeps the server's text; the second has none and falls back to the default. The
  // code reaches the error unchanged in both.
  const Case cases[] = {{1014, "try later", "try later"}, {9999, "", "登录失败"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    results.clear();
    auto response =
        KVLoginResponse::responseFromDictionary({{"code", c.code}, {"message", c.message}});
    manager().handleAuthSuccessWithOpenId(kOpenId, 1, false, response, recorder());
    settle();
    const auto& result = only();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error->domain, "KVLoginDialogManager");
    EXPECT_EQ(result.error->code, c.code);
    EXPECT_EQ(result.error->message, c.expected);
  }
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Login to server FAILED with code: 1014, message: try "
             "later"));
  // A plain failure of the first answer does not ask for the strategies, unlike a failed retry
  // after a 401.
  EXPECT_EQ(facade->strategies(), 0);
}

TEST_F(KVLoginDialogManagerTest, AMissingAnswerIsAnError) {
  // An absent answer is not the same as an answer with a failing code. There is no server code to
  // report, so the error gets -1 and a text of the manager's own.
  manager().handleAuthSuccessWithOpenId(kOpenId, 1, false, std::nullopt, recorder());
  settle();
  const auto& result = only();
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error->code, -1);
  EXPECT_EQ(result.error->message, "登录接口响应为空");
  EXPECT_TRUE(logged("[KVLoginDialogManager] Missing loginResponse from KVThirdPartyAuthManager!"));
}

// MARK: - Apple failure and the login switch

TEST_F(KVLoginDialogManagerTest, AppleFailureOrCancelFallsBackToAGuestAutoLogin) {
  struct Case {
    const char* name;
    std::optional<Outcome> outcome;
    Response login;
    const char* domain;
    int64_t code;
  };
  // The first two cases fail before a login is sent, the third when the server refuses it. All
  // three keep the domain and code of the layer that failed: 1001 is the system's code for a
  // cancelled authorization, -3 and 500 come from the SDK's own layers. The manager doesn't wrap
  // them in its own domain.
  const Case cases[] = {
      {"cancelled", Outcome::cancel(), loginAnswer(200),
       "com.apple.AuthenticationServices.AuthorizationError", 1001},
      {"wrong credential", Outcome::otherCredential(), loginAnswer(200), "KVThirdPartyAuthManager",
       -3},
      {"login refused", Outcome::appleID(kOpenId),
       Response::json({{"code", 500}, {"message", "down"}}), "KVLoginService", 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    // Each round removes the stored open id, so it is put back first. Otherwise the later rounds
    // would find it gone before they began.
    defaults().setString("old.open.id", "loginOpenId");
    const int autoLogins = facade->autoLogins();
    AppleSandbox::setOutcome(c.outcome);
    answerLogins({c.login});
    performAuth();
    const auto& result = only();
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.info.is_null());
    EXPECT_EQ(result.error->domain, c.domain);
    EXPECT_EQ(result.error->code, c.code);
    EXPECT_FALSE(stored("loginOpenId")) << "removed, so the auto-login is a guest login";
    // The caller is told of the failure, yet play goes on: the facade's auto-login runs one more
    // time per failure, and with no open id stored it logs in as a guest.
    EXPECT_EQ(facade->autoLogins(), autoLogins + 1);
  }
  EXPECT_TRUE(logged("[KVLoginDialogManager] performAuth failure, error: "));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Fallback to guest login due to Apple Sign In "
             "failure/cancellation."));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Invoking executeAutoLoginAndStrategyFlow for "
             "fallback."));
}

TEST_F(KVLoginDialogManagerTest, WithTheLoginSwitchOffNothingIsAsked) {
  switchLoginOff();
  // Both entries are refused, each with its own completion on the main queue. The check sits
  // before any card or sheet is made, so neither can flash up.
  manager().performAuth(1, recorder());
  manager().showLoginDialogWithCompletion(recorder());
  settle();
  ASSERT_EQ(results.size(), 2u);
  for (const auto& result : results) {
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.onMain);
    EXPECT_TRUE(result.info.is_null());
    EXPECT_EQ(result.error->domain, "KVLoginDialogManager");
    EXPECT_EQ(result.error->code, -1);
    EXPECT_EQ(result.error->message, "登录功能未启用");
  }
  // A sheet answers after half a second, so a full second leaves room for one that was started by
  // mistake to show in the performances.
  advance(std::chrono::seconds(1));
  EXPECT_TRUE(AppleSandbox::performances().empty());
  EXPECT_EQ(card(), nullptr);
  EXPECT_TRUE(logged("[KVLoginDialogManager] 登录功能已通过远程配置关闭，performAuth 拒绝执行"));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 登录功能已通过远程配置关闭，showLoginDialog 直接返回"));
}

// MARK: - The facade by name

TEST_F(KVLoginDialogManagerTest, AMissingFacadeOperationIsLoggedAndSkipped) {
  // The full fake is taken out before the partial one goes in, so that the lookup by name finds an
  // object that has the strategy operation but not the auto-login. Success of the login must not
  // depend on the facade.
  facade.uninstall();
  test::FakeSlice<test::CountingFacade> partial(std::vector<std::string>{"-executeStrategyAPIs"});
  performAuth();
  EXPECT_TRUE(only().success);
  EXPECT_EQ(partial->autoLogins(), 0);
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] OrvaneSDKPublic does not answer "
             "-executeAutoLoginAndStrategyFlow, skipped"));
  EXPECT_EQ(loginBodies().back()["country_code"], "") << "no lookup: a failed lookup's country";
  EXPECT_EQ(partial->lookups(), 0);

  // The facade is looked up on each call, so the one operation the partial fake has still works
  // although the other was skipped.
  manager().notifySDKToContinueStrategyFlowWithSource("test");
  EXPECT_EQ(partial->strategies(), 1);
  // Now no facade is installed at all. The call must be skipped in the same way, with the same log
  // line as for a missing operation.
  partial.uninstall();
  manager().notifySDKToContinueStrategyFlowWithSource("test");
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] OrvaneSDKPublic does not answer -executeStrategyAPIs, "
             "skipped"));
}

TEST_F(KVLoginDialogManagerTest, ContinuingTheStrategiesLowersARaisedGateFirst) {
  // The first call finds the gate up and has to lower it, or requests held back by the gate would
  // go on waiting. The second finds it down already and must still ask for the strategies, so the
  // count goes from 1 to 2.
  KVAPIManager::sharedManager().beginRefreshingLoginTokenWithSource("test");
  manager().notifySDKToContinueStrategyFlowWithSource("");
  EXPECT_FALSE(gateRaised());
  EXPECT_EQ(facade->strategies(), 1);
  manager().notifySDKToContinueStrategyFlowWithSource("again");
  EXPECT_EQ(facade->strategies(), 2);
  EXPECT_TRUE(logged("[KVLoginDialogManager] 通知SDK继续广告策略流程，source=again"));
}

// MARK: - Stored state

TEST_F(KVLoginDialogManagerTest, PersistingWritesOnlyWhatTheAnswerHolds) {
  defaults().setString("KEEP", "userUUID");
  defaults().setString("KEEP-DEV", "loginDeviceUuid");
  // Three kinds of gap in one answer: uuid and reg_ts are present but empty, device_uuid is
  // missing, and the token is a single blank. Empty and missing fields leave the stored values
  // alone, while the blank token is stored, because just the empty string counts as no token.
  auto data = KVLoginResponseData::dataFromDictionary(
      {{"uuid", ""}, {"reg_ts", ""}, {"reg_time", "2023-11-14"}, {"access_token", " "}});
  manager().persistLoginSuccessData(data, "", "");
  settle();
  EXPECT_EQ(stored("userUUID"), "KEEP");
  EXPECT_EQ(stored("loginDeviceUuid"), "KEEP-DEV");
  EXPECT_EQ(stored("loginRegisterTimestamp"), "2023-11-14") << "reg_time when reg_ts is empty";
  EXPECT_EQ(KVPersistedLoginInfo::readAccessToken(), " ") << "a non-empty token is kept as sent";
  EXPECT_TRUE(userSets().empty());
  // The stored token is the blank as it was sent, but the fingerprint trims first, so the log
  // calls it empty. The empty source falls back to the manager's name in the line's prefix.
  EXPECT_TRUE(logged("[KVLoginDialogManager] 登录Token指纹(local_persisted): empty"));

  // A valid open id is passed on purpose: without data it must not be stored either, or the store
  // would name an account whose login never succeeded.
  manager().persistLoginSuccessData(std::nullopt, kOpenId, "x");
  EXPECT_FALSE(stored("loginOpenId")) << "no data, nothing written";
}

TEST_F(KVLoginDialogManagerTest, TheStoredLoginAsAResult) {
  defaults().setString("U-7", "userUUID");
  defaults().setString("1700000000", "loginRegisterTimestamp");
  defaults().setString(kOpenId, "loginOpenId");
  defaults().setString("DEV-7", "loginDeviceUuid");
  ASSERT_TRUE(KVPersistedLoginInfo::saveAccessToken(kAccessToken));
  // The timestamp is the moment of the question, not the time of the stored login, and the clock
  // still stands at the start. No "code" is included, as no server answer lies behind this
  // dictionary.
  EXPECT_TRUE(sameJson(manager().currentPersistedLoginSuccessInfoWithMessage(std::nullopt),
                       {{"loginFlowStatus", 1},
                        {"timestamp", kNow},
                        {"userId", "U-7"},
                        {"regTs", "1700000000"},
                        {"message", "当前账号保持登录"},
                        {"access_token", kAccessToken},
                        {"open_id", kOpenId},
                        {"device_uuid", "DEV-7"}}));
  EXPECT_EQ(manager().currentPersistedLoginSuccessInfoWithMessage("m")["message"], "m");
}

TEST_F(KVLoginDialogManagerTest, TheSilentLoginsDeviceIdIsTheStoredOneTrimmedElseTheKeychains) {
  // Made before the cases run, so that each fallback is compared with one fixed identity.
  const auto identity = KVKeychainUUIDManager::getOrCreateLoginUUID();
  struct Case {
    std::optional<Json> stored;
    std::optional<std::string> expected;
  };
  // Blank-only text, the empty string, a number and a missing key all count as nothing stored and
  // lead to the keychain identity. The number 7 is there because a default can hold any type; it
  // is not turned into the text "7".
  const Case cases[] = {
      {Json(" DEV-1 \n"), "DEV-1"}, {Json(" \t\n"), identity}, {Json(""), identity},
      {Json(7), identity},          {std::nullopt, identity},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      defaults().setObject(*c.stored, "loginDeviceUuid");
    } else {
      // The previous case's value would otherwise still be stored, and the case for a missing key
      // would test that value instead.
      defaults().removeObjectForKey("loginDeviceUuid");
    }
    EXPECT_EQ(manager().resolvedDeviceUUIDForSilentLogin(), c.expected)
        << ::testing::PrintToString(c.stored);
  }
}

TEST_F(KVLoginDialogManagerTest, FingerprintsAndPipelineLines) {
  // The two words differ: "none" means there was no token or an empty string, "empty" means there
  // were characters but nothing was left after trimming.
  EXPECT_EQ(KVLoginDialogManager::tokenFingerprintForLogging(std::nullopt), "none");
  EXPECT_EQ(KVLoginDialogManager::tokenFingerprintForLogging(""), "none");
  EXPECT_EQ(KVLoginDialogManager::tokenFingerprintForLogging(" \n"), "empty");
  // The added blank makes 32 characters, yet the length is given as 31 and the prefix starts with
  // the first real character, so trimming comes before measuring and cutting.
  EXPECT_EQ(KVLoginDialogManager::tokenFingerprintForLogging(std::string(" ") + kAccessToken),
            "len=31,prefix=tok_LO,suffix=9876");
  // Empty source and stage are replaced by the manager's name and "unknown", which keeps the
  // fields of the line readable. The mixed flags show that each one lands in its own field.
  KVLoginDialogManager::logLoginEventPipelineWithSource("", false, true, false, "");
  EXPECT_TRUE(
      logged("[LoginEventPipeline] source=KVLoginDialogManager stage=unknown hasToken=NO "
             "hasOpenId=YES eventInitReady=NO"));
}

TEST_F(KVLoginDialogManagerTest, TheTopControllerFollowsWhatThePresentedChainShows) {
  // Nothing is presented here, so the walk ends where it starts, at the root controller. Once the
  // window is hidden there is none to start from and the answer is null, which callers must
  // expect.
  EXPECT_EQ(KVLoginDialogManager::topViewController(), window->rootViewController());
  window->setHidden(true);
  EXPECT_EQ(KVLoginDialogManager::topViewController(), nullptr);
}

// Two roads are run because both handle the token: a sign-in with a retry after a 401, and a
// success without an open id, which also starts the event pipeline.
TEST_F(KVLoginDialogManagerTest, NoLogLineHoldsTheAccessToken) {
  answerLogins({loginAnswer(401), loginAnswer(200)});
  performAuth();
  auto response = KVLoginResponse::responseFromDictionary({{"code", 200}, {"data", loginData()}});
  manager().handleAuthSuccessWithOpenId(std::nullopt, 1, false, response, recorder());
  settle();
  // Both runs must have finished before the log is read; an unfinished one would make the missing
  // token prove nothing.
  ASSERT_EQ(results.size(), 2u);
  const std::string text = logText();
  EXPECT_EQ(text.find(kAccessToken), std::string::npos) << text;
  // The fingerprint has to be present, so the log did speak of the token and its absence in full
  // is not due to an empty log.
  EXPECT_NE(text.find("len=31,prefix=tok_LO,suffix=9876"), std::string::npos);
}

}  // namespace
}  // namespace orvane
