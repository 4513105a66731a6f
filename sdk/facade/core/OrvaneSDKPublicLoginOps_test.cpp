/*
 * Drives the facade's login entry points (explicit login, login dialog, Sign in with Apple, dialog
 * language, logout) against a fake server and a sandboxed Apple authorisation. A typical test sets
 * up stored values or server answers, calls the shared facade, moves simulated time on and then
 * compares three views of one outcome: what the completion got, what the facade keeps as state
 * code and latest record, and what went out in requests or log lines. The completions append to
 * `results`, shared through the fixture, so a test that logs in repeatedly has to clear it between
 * runs. Checks made before the first settle or advance prove that an answer came synchronously.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/Description.h"
#include "platform/system/AuthorizationController.h"
#include "platform/system/Keychain.h"
#include "platform/system/UserDefaults.h"
#include "sdk/account/AccountClasses.h"
#include "sdk/account/login/KVLocalizationHelper.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/support/LoginTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using AppleSandbox = platform::AuthorizationController::Sandbox;
using test::Response;

// Differs from the device identity, so a request body or log line shows at once which of the two
// it carries.
constexpr const char* kCallerUUID = "CALLER-IOS-UUID-55aa77";

// Adds the facade to the shared login fixture. `results`, `server`, `facade` and the card helpers
// come from the base, and the members here turn the facade's two completion shapes into one kind
// of recorded result.
class OrvaneSDKPublicLoginOpsTest : public test::LoginFlowTest {
 protected:
  void SetUp() override {
    LoginFlowTest::SetUp();
    facade.install();
    // The facade sets the logger up when it is made; the lines under test come after.
    sdk();
    // Has to follow the first sdk() call, since making the facade sets the logger up as well. The
    // logged() checks depend on the lines written from here on.
    KVLogUtils::enableLog(true);
    // Drains what the set-up queued, so that it does not run in the middle of a test's first step.
    settle();
  }

  static OrvaneSDKPublic& sdk() { return OrvaneSDKPublic::sharedInstance(); }

  // A completion that records into `results`.
  OrvaneSDKPublic::LoginCompletion loginRecorder() { return recorder(); }
  OrvaneSDKPublic::AppleSignInCompletion appleRecorder() {
    // This completion has no error parameter, so the recorded error stays empty even on failure.
    // Tests that need the reason read the stored record or the log instead.
    return [this](bool success, const Json& info) {
      results.push_back({success, info, std::nullopt, platform::dispatch::isMainThread()});
    };
  }

  // The explicit login with the configured app id, run until it completes.
  const test::FlowResult& login(const std::optional<std::string>& iosUuid = std::nullopt) {
    // Expects `results` to be empty on entry: the check right after the call would otherwise take
    // an old result for a synchronous answer.
    sdk().loginWithAppId(test::kLoginAppId, iosUuid, "JP", loginRecorder());
    EXPECT_TRUE(results.empty()) << "the answer comes later";
    settle();
    // Gives an answer that needs time up to one simulated second, in 100 ms steps, and stops at
    // the first result so the clock moves no further than necessary.
    for (int i = 0; i < 10 && results.empty(); ++i) advance(100ms);
    return only();
  }

  static std::string deviceIdentity() {
    // Asks the same resolver the auto-login uses. A missing identity becomes an empty string,
    // which callers must rule out before comparing with it.
    return sdk().resolvedLoginDeviceUUIDForAutoLogin().value_or("");
  }

  // Each key of `expected` is in `info` with that value.
  static void expectInfo(const Json& info, const Json& expected, const std::string& label) {
    // A subset check: further members in `info` pass unnoticed, so a test that cares about a
    // missing member has to check for that separately. The contains() test runs first because the
    // const subscript needs an existing key.
    for (const auto& [key, value] : expected.items()) {
      EXPECT_TRUE(info.contains(key) && info[key] == value)
          << label << ": " << key << " in " << info.dump();
    }
  }

  static std::shared_ptr<KVLoginCustomDialogView> shownCard() {
    // Null both when no card is up and when the card is of another class, so the ASSERT on it
    // covers presence and type together.
    return std::dynamic_pointer_cast<KVLoginCustomDialogView>(card());
  }
};

// MARK: - Explicit login

TEST_F(OrvaneSDKPublicLoginOpsTest, AnEmptyAppIdFailsBeforeReturning) {
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeNone) << "no outcome yet";
  // An absent app id has to end exactly like an empty one.
  for (const std::optional<std::string>& appId :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    results.clear();
    sdk().loginWithAppId(appId, kCallerUUID, "JP", loginRecorder());
    // Read without a settle in between, which is what proves that the completion ran before
    // loginWithAppId returned.
    const auto& result = only();
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.onMain);
    // An exact comparison, unlike expectInfo, so a stray device or user member would fail here.
    // The timestamp can be compared because simulated time stands still between the call and this
    // line.
    EXPECT_TRUE(sameJson(result.info, {{"message", "AppId不能为空"},
                                       {"errorCode", 2001},
                                       {"timestamp", platform::Clock::nowSeconds()}}))
        << result.info.dump();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, "OrvaneSDKPublic");
    EXPECT_EQ(result.error->code, 2001);
    EXPECT_EQ(result.error->localizedDescription(), "AppId不能为空");
    EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginFailed);
    // The refusal is stored like a real login failure, although no request was made.
    EXPECT_TRUE(sameJson(sdk().getLatestLoginInfo(), result.info));
  }
  // Lets a request that was wrongly queued go out first; without it the empty list below would
  // prove little.
  settle();
  EXPECT_TRUE(loginBodies().empty());
}

TEST_F(OrvaneSDKPublicLoginOpsTest, EveryAnswerKindIsStoredAndPassedOn) {
  // One server answer and the whole outcome expected from it. `errorText` is read only where
  // `error` is set, so the success rows can leave it null.
  struct Case {
    const char* label;
    Response answer;
    bool success;
    int64_t state;
    std::optional<std::pair<const char*, int64_t>> error;  // domain and code
    const char* errorText;
    Json info;                        // members the record holds
    std::vector<const char*> absent;  // members it does not
  };
  Json noRegTs = loginData();
  // With an empty reg_ts the record carries a date text, 2023-11-14, where the first row has
  // 1700000000.
  noRegTs["reg_ts"] = "";
  // A conflict answer that names no device leaves nothing to move to, so the old and the new
  // identity in the record are both the one that was sent.
  Json noDevice = loginData();
  noDevice.erase("device_uuid");
  // Stands for the device identity the request carried (a success before may change it).
  const std::string sent = "<sent>";
  // The rows share one process and its stored login, so a success changes the state later rows
  // start from. Two contrasts matter: code 1014 with an empty message keeps "" in the record while
  // the error text gets a default, and code 500 arrives as a failure of KVLoginService, with
  // `errorCode` but no `code` in the record.
  const std::vector<Case> cases = {
      {"success 200",
       loginAnswer(200),
       true,
       OVLoginStateCodeLoginSuccess,
       std::nullopt,
       nullptr,
       {{"loginFlowStatus", 1},
        {"userId", "U-100"},
        {"regTs", "1700000000"},
        {"message", "ok"},
        {"access_token", test::kAccessToken},
        {"device_uuid", "DEV-SERVER"},
        {"code", 200}},
       {"errorCode", "open_id"}},
      {"success 0 without reg_ts",
       loginAnswer(0, "fine", noRegTs),
       true,
       OVLoginStateCodeLoginSuccess,
       std::nullopt,
       nullptr,
       {{"regTs", "2023-11-14"}, {"code", 0}, {"message", "fine"}},
       {"errorCode"}},
      {"account conflict",
       loginAnswer(2001, "conflict"),
       false,
       OVLoginStateCodeLoginFailed,
       std::make_pair("OrvaneSDKPublic", 2001),
       "conflict",
       {{"message", "conflict"},
        {"device_uuid", "DEV-SERVER"},
        {"code", 2001},
        {"errorCode", 2001},
        {"old_device_uuid", sent},
        {"new_device_uuid", "DEV-SERVER"}},
       {"loginFlowStatus", "userId"}},
      {"account conflict without a device",
       loginAnswer(2001, "conflict", noDevice),
       false,
       OVLoginStateCodeLoginFailed,
       std::make_pair("OrvaneSDKPublic", 2001),
       "conflict",
       {{"old_device_uuid", sent}, {"new_device_uuid", sent}},
       {}},
      {"device bound",
       loginAnswer(2002, "bound"),
       false,
       OVLoginStateCodeDeviceConflict,
       std::make_pair("OrvaneSDKPublic", 2002),
       "bound",
       {{"loginFlowStatus", 4}, {"code", 2002}, {"errorCode", 2002}, {"device_uuid", "DEV-SERVER"}},
       {"old_device_uuid"}},
      {"refused without a message",
       loginAnswer(1014, ""),
       false,
       OVLoginStateCodeLoginFailed,
       std::make_pair("OrvaneSDKPublic", 1014),
       "登录失败",
       {{"message", ""}, {"code", 1014}, {"errorCode", 1014}},
       {"loginFlowStatus"}},
      {"service failure",
       loginAnswer(500, "server down"),
       false,
       OVLoginStateCodeLoginFailed,
       std::make_pair("KVLoginService", 500),
       "server down",
       {{"message", "server down"}, {"errorCode", 500}},
       {"code"}},
  };
  for (const auto& c : cases) {
    // login() accepts a single fresh result, so the previous row's has to go first.
    results.clear();
    answerLogins({c.answer});
    const test::FlowResult result = login();
    EXPECT_EQ(result.success, c.success) << c.label;
    EXPECT_TRUE(result.onMain) << c.label;
    EXPECT_EQ(result.error.has_value(), c.error.has_value()) << c.label;
    if (result.error && c.error) {
      EXPECT_EQ(result.error->domain, c.error->first) << c.label;
      EXPECT_EQ(result.error->code, c.error->second) << c.label;
      EXPECT_EQ(result.error->localizedDescription(), c.errorText) << c.label;
    }
    Json expected = c.info;
    // The last body is this row's own request. Its identity replaces the placeholder below, so a
    // conflict row that sent DEV-SERVER expects DEV-SERVER as `old_device_uuid`.
    const std::string sentNow = loginBodies().back().value("device_uuid", "");
    for (auto& [key, value] : expected.items()) {
      if (value == sent) value = sentNow;
    }
    expectInfo(result.info, expected, c.label);
    EXPECT_TRUE(result.info.contains("timestamp")) << c.label;
    for (const char* key : c.absent) EXPECT_FALSE(result.info.contains(key)) << c.label << key;
    EXPECT_EQ(sdk().getLoginStateCode(), c.state) << c.label;
    // The caller and the store must hold the same record, timestamp included.
    EXPECT_TRUE(sameJson(sdk().getLatestLoginInfo(), result.info)) << c.label;
    // No dialog on any road.
    EXPECT_EQ(card(), nullptr) << c.label;
    EXPECT_TRUE(AppleSandbox::performances().empty()) << c.label;
  }
}

TEST_F(OrvaneSDKPublicLoginOpsTest, ATransportFailureKeepsTheErrorsDescription) {
  // A 503 with a plain text body is no login answer at all. The test pins no particular code or
  // wording, just that the record repeats what the error says.
  server.on("POST", test::kLoginPath, Response::text("down", 503));
  const auto& result = login();
  EXPECT_FALSE(result.success);
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.info.contains("errorCode"));
  EXPECT_EQ(result.info["errorCode"], result.error->code);
  EXPECT_EQ(result.info["message"], result.error->localizedDescription());
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginFailed);
}

TEST_F(OrvaneSDKPublicLoginOpsTest, ASuccessStoresTheLoginAndTellsThePipeline) {
  // The explicit login's record has no open id, so storing its result must not wipe the one an
  // earlier Apple login left behind.
  defaults().setString("OPEN-KEPT", KVPersistedLoginInfo::kOpenIdKey);
  login(kCallerUUID);
  EXPECT_EQ(stored(KVPersistedLoginInfo::kUserUUIDKey), "U-100");
  EXPECT_EQ(stored(KVPersistedLoginInfo::kDeviceUuidKey), "DEV-SERVER");
  EXPECT_EQ(stored(KVPersistedLoginInfo::kOpenIdKey), "OPEN-KEPT") << "left alone";
  EXPECT_EQ(KVPersistedLoginInfo::readAccessToken(), test::kAccessToken);
  const auto when = defaults().objectForKey(KVPersistedLoginInfo::kLoginTimestampKey);
  ASSERT_TRUE(when);
  // Equality holds as long as no simulated time passes between the store and this read.
  EXPECT_DOUBLE_EQ(when->get<double>(), platform::Clock::nowSeconds());
  // The event manager may take the user id over later than the completion runs, so pending work is
  // drained before its snapshot is read.
  settle();
  EXPECT_EQ(KVEventReportManager::sharedManager().snapshot().userUUID, "U-100");
}

TEST_F(OrvaneSDKPublicLoginOpsTest, AKeychainThatRefusesTheTokenIsLogged) {
  // Puts a device identity into the defaults, which the resolver consults before the keychain,
  // because the keychain is about to refuse access.
  defaults().setString("DEV-SERVER", KVPersistedLoginInfo::kDeviceUuidKey);
  platform::Keychain::Sandbox::lock();
  const auto& result = login();
  // Unlocked before the checks: a missing token below then means that none was written, not that
  // it could not be read.
  platform::Keychain::Sandbox::unlock();
  EXPECT_TRUE(result.success) << "the login itself stands";
  EXPECT_FALSE(KVPersistedLoginInfo::readAccessToken());
  // The log line names the token by its fingerprint, which is enough to match it with other lines.
  EXPECT_TRUE(logged("[OrvaneSDKPublic] 登录Token保存到钥匙串失败: " +
                     KVLogUtils::tokenFingerprintForLogging(std::string(test::kAccessToken))));
}

TEST_F(OrvaneSDKPublicLoginOpsTest, TheDeviceIdentityIsSentWhateverTheCallerSays) {
  // Read before the login, because a success stores the server's DEV-SERVER and the resolver would
  // then give that instead.
  const std::string device = deviceIdentity();
  ASSERT_FALSE(device.empty());
  login(kCallerUUID);
  const auto bodies = loginBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["device_uuid"], device);
  EXPECT_EQ(bodies[0]["app_id"], test::kLoginAppId);
  EXPECT_EQ(bodies[0]["country_code"], "JP");
  // A caller's identity that differs is reported, both sides as fingerprints, but does not replace
  // the device's own in the request.
  EXPECT_TRUE(logged("传入的iosUuid(" + KVLogUtils::tokenFingerprintForLogging(kCallerUUID) +
                     ")与设备UUID(" + KVLogUtils::tokenFingerprintForLogging(device) + ")不一致"));
  // Neither identity reaches the facade's log lines in clear.
  for (const auto& line : env.log().lines()) {
    // Only lines with the facade's tag are held to this; what other components log is not judged
    // here.
    if (line.find("[OrvaneSDKPublic]") == std::string::npos) continue;
    EXPECT_EQ(line.find(device), std::string::npos) << line;
    EXPECT_EQ(line.find(kCallerUUID), std::string::npos) << line;
    EXPECT_EQ(line.find(test::kAccessToken), std::string::npos) << line;
  }
}

TEST_F(OrvaneSDKPublicLoginOpsTest, TheCallersIdentityReachesThePipeline) {
  makeReady();
  // The login request carries the device identity, so the caller's value can be seen to have been
  // taken in only through the events sent afterwards.
  login(kCallerUUID);
  KVEventReportManager::sharedManager().trackEventWithName("level_win", Json::object());
  settle();
  ASSERT_TRUE(waitForAdds(1));
  const std::string body = server.requestsTo(test::kAddPath).back().body;
  // Searches the raw body, which keeps the test independent of the member that carries the
  // identity.
  EXPECT_NE(body.find(kCallerUUID), std::string::npos) << body;
}

TEST_F(OrvaneSDKPublicLoginOpsTest, TheSameIdentityIsNotWarnedAbout) {
  // The argument is resolved before the login starts, so the caller's value and the device's are
  // equal when they are compared.
  login(deviceIdentity());
  EXPECT_FALSE(logged("传入的iosUuid"));
}

// MARK: - Login dialog

TEST_F(OrvaneSDKPublicLoginOpsTest, TheDialogWithTheLoginSwitchOffFailsAtOnce) {
  switchLoginOff();
  sdk().showLoginDialogWithCompletion(loginRecorder());
  // No settle before this, so the refusal came within the call. In contrast to the empty app id,
  // it reaches the caller without a record and leaves the state untouched.
  const auto& result = only();
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.info.is_null());
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, "OrvaneSDK");
  EXPECT_EQ(result.error->code, -1);
  EXPECT_EQ(result.error->localizedDescription(), "登录功能未启用");
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeNone) << "nothing stored";
  settle();
  EXPECT_TRUE(AppleSandbox::performances().empty());
}

TEST_F(OrvaneSDKPublicLoginOpsTest, TheDialogsOutcomeIsStoredAndPassedOn) {
  sdk().showLoginDialogWithCompletion(loginRecorder());
  // Long enough in simulated time for the sandboxed authorisation, which succeeds unless told
  // otherwise, and the login request behind it.
  advance(500ms);
  const auto& result = only();
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(result.error);
  // Here the record does hold an open id, since the login went through Apple's authorisation.
  expectInfo(result.info, {{"loginFlowStatus", 1}, {"open_id", test::kAppleOpenId}}, "dialog");
  EXPECT_FALSE(result.info.contains("errorCode"));
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginSuccess);
  EXPECT_TRUE(sameJson(sdk().getLatestLoginInfo(), result.info));
}

TEST_F(OrvaneSDKPublicLoginOpsTest, AFailedDialogGetsTheErrorCode) {
  // Has to be set before the dialog starts, as the authorisation takes its outcome from the
  // sandbox.
  AppleSandbox::setOutcome(AppleSandbox::Outcome::cancel());
  sdk().showLoginDialogWithCompletion(loginRecorder());
  advance(500ms);
  const auto& result = only();
  EXPECT_FALSE(result.success);
  ASSERT_TRUE(result.error);
  // The facade adds the error's code to the record it stores, so a later reader of the latest
  // record can tell why the login failed.
  EXPECT_EQ(result.info["errorCode"], result.error->code);
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginFailed);
  EXPECT_TRUE(sameJson(sdk().getLatestLoginInfo(), result.info));
}

// MARK: - Sign in with Apple

TEST_F(OrvaneSDKPublicLoginOpsTest, SignInWithAppleWithTheLoginSwitchOffFailsAtOnce) {
  switchLoginOff();
  sdk().startAppleSignInWithCompletion(appleRecorder());
  const auto& result = only();
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.info.is_null());
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeNone);
  // The completion carries no error, so the log is where the reason can be found.
  EXPECT_TRUE(logged("Apple登录功能未启用"));
}

TEST_F(OrvaneSDKPublicLoginOpsTest, ABoundDeviceGetsTheCardAndNoPrompt) {
  // A stored, non-empty open id is what makes the device count as bound.
  defaults().setString("BOUND-OPEN-ID", KVPersistedLoginInfo::kOpenIdKey);
  sdk().startAppleSignInWithCompletion(appleRecorder());
  EXPECT_EQ(card(), nullptr) << "shown from the main queue, later";
  settle();
  ASSERT_TRUE(shownCard());
  EXPECT_EQ(shownCard()->currentType(), KVLoginDialogTypeDeviceBound);
  // The completion waits for the player; it runs when the card is confirmed, not when it appears.
  EXPECT_TRUE(results.empty());
  tapCard("Confirm");
  const auto& result = only();
  EXPECT_FALSE(result.success);
  // A copy, because the timestamp is taken out before the exact comparison and the recorded result
  // should stay whole for the failure message.
  Json info = result.info;
  EXPECT_TRUE(info.contains("timestamp"));
  info.erase("timestamp");
  EXPECT_TRUE(sameJson(info, {{"loginFlowStatus", 4},
                              {"userId", ""},
                              {"regTs", ""},
                              {"message", "设备已绑定账号"},
                              {"open_id", "BOUND-OPEN-ID"},
                              {"errorCode", 2002}}))
      << result.info.dump();
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeDeviceConflict);
  EXPECT_TRUE(AppleSandbox::performances().empty());
  // Confirming the card just acknowledges the binding; the stored open id survives, so the next
  // attempt meets the same card.
  EXPECT_EQ(stored(KVPersistedLoginInfo::kOpenIdKey), "BOUND-OPEN-ID");
}

TEST_F(OrvaneSDKPublicLoginOpsTest, ABoundDeviceWithoutACompletionStoresNothing) {
  defaults().setString("BOUND-OPEN-ID", KVPersistedLoginInfo::kOpenIdKey);
  // The card still appears and closes, but the outcome is stored only on the way to a completion,
  // and there is none.
  sdk().startAppleSignInWithCompletion(nullptr);
  tapCard("Confirm");
  EXPECT_EQ(card(), nullptr);
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeNone);
  EXPECT_TRUE(sdk().getLatestLoginInfo().is_null());
}

TEST_F(OrvaneSDKPublicLoginOpsTest, SignInWithAppleRunsTheManagersAuthorisation) {
  // The facade finds the dialog manager through the class registry. Without this line the call
  // fails at once, as WithoutTheLoginAreaSignInWithAppleFailsAtOnce shows.
  account::registerClasses(platform::ClassRegistry::shared());
  defaults().setString("", KVPersistedLoginInfo::kOpenIdKey);  // an empty one binds nothing
  sdk().startAppleSignInWithCompletion(appleRecorder());
  // Checked before time moves on: the empty entry is removed within the call, and the key is gone,
  // not merely blank.
  EXPECT_FALSE(defaults().objectForKey(KVPersistedLoginInfo::kOpenIdKey)) << "removed first";
  advance(500ms);
  const auto& result = only();
  EXPECT_TRUE(result.success);
  expectInfo(result.info, {{"loginFlowStatus", 1}, {"open_id", test::kAppleOpenId}}, "apple");
  EXPECT_EQ(AppleSandbox::performances().size(), 1u);
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginSuccess);
  EXPECT_EQ(facade->autoLogins(), 1) << "the manager runs the auto-login flow again";
}

// A login dialog manager that does not answer the authorisation.
class SilentDialogManager : public KVLoginDialogManagerByName {
 public:
  using Slice = KVLoginDialogManagerByName;
  // The name the facade looks up, which puts this class in the real manager's place.
  static constexpr const char* kClassName = "KVLoginDialogManager";
  // Lists the shared instance and nothing else. The facade can therefore obtain a manager but
  // finds no -performAuth:completion: on it, the case this fake exists for.
  std::vector<std::string> selectors() const { return {"+sharedManager"}; }
  void showAsyncLoginDialogWithCompletion(Completion) override {}
};

TEST_F(OrvaneSDKPublicLoginOpsTest, AManagerWithoutTheAuthorisationFailsAtOnce) {
  test::FakeSlice<SilentDialogManager> manager;
  manager.install();
  sdk().startAppleSignInWithCompletion(appleRecorder());
  const auto& result = only();
  EXPECT_FALSE(result.success);
  // The failure is stored with code -1, so it shows in the record although the completion has no
  // error to pass.
  EXPECT_EQ(sdk().getLatestLoginInfo()["errorCode"], -1);
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginFailed);
  EXPECT_TRUE(logged("[OrvaneSDKPublic] ❌ KVLoginDialogManager 缺少 -performAuth:completion:"));
}

TEST_F(OrvaneSDKPublicLoginOpsTest, WithoutTheLoginAreaSignInWithAppleFailsAtOnce) {
  // The login area's classes are not registered in this run.
  sdk().startAppleSignInWithCompletion(appleRecorder());
  const auto& result = only();
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.info.is_null());
  // Nothing but a code and a time is stored, while the caller gets null. With the login switch
  // off, by contrast, nothing is stored at all.
  EXPECT_TRUE(sameJson(sdk().getLatestLoginInfo(),
                       {{"errorCode", -1}, {"timestamp", platform::Clock::nowSeconds()}}));
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginFailed);
  settle();
  EXPECT_TRUE(AppleSandbox::performances().empty());
}

// MARK: - Language, state and logout

TEST_F(OrvaneSDKPublicLoginOpsTest, TheDialogLanguageTable) {
  struct Case {
    int64_t type;
    std::optional<std::string> code;
  };
  // Types 1 to 6 select a language. The values just outside, 0 and 7, and a negative one stand for
  // the system language.
  const std::vector<Case> cases = {{1, "zh-Hans"},    {2, "zh-Hant"},    {3, "en"},
                                   {4, "ja"},         {5, "ko"},         {6, "pt"},
                                   {0, std::nullopt}, {7, std::nullopt}, {-1, std::nullopt}};
  for (const auto& c : cases) {
    // Starts the row from a forced language, so that an unlisted type such as 7 has to clear it;
    // with nothing forced beforehand that row would pass without any effect.
    KVLocalizationHelper::setForcedLanguageCode("ko");
    sdk().setLoginDialogLanguageType(c.type);
    const auto forced = KVLocalizationHelper::forcedLanguageCode();
    EXPECT_EQ(forced.value_or(""), c.code.value_or("")) << c.type;
    EXPECT_TRUE(
        logged("登录弹窗语言: " + std::to_string(c.type) + " -> " + c.code.value_or("system")))
        << c.type;
  }
}

TEST_F(OrvaneSDKPublicLoginOpsTest, LogoutForgetsTheOutcomeAndTheStoredLogin) {
  login();
  ASSERT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoginSuccess);
  sdk().logout();
  // Logged out is a state of its own, distinct from the one before any login. No settle is needed,
  // as logout finishes within the call.
  EXPECT_EQ(sdk().getLoginStateCode(), OVLoginStateCodeLoggedOut);
  EXPECT_TRUE(sdk().getLatestLoginInfo().is_null());
  EXPECT_FALSE(stored(KVPersistedLoginInfo::kUserUUIDKey));
  EXPECT_FALSE(KVPersistedLoginInfo::readAccessToken());
  EXPECT_TRUE(logged("[OrvaneSDKPublic] 退出登录"));
}

}  // namespace
}  // namespace orvane
