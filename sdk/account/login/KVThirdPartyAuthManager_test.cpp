/*
 * Drives the shared manager through a sandboxed authorisation controller, a controlled clock and a
 * fake login server. A test usually sets the sheet's outcome and the server's answer, calls
 * signIn, and then checks the recorded AppleResult, the stored open id, the requests sent and the
 * log. The timing and replacement tests call start and move the clock themselves, because they
 * look at moments in the middle of an attempt. The last test bypasses the sign-in and asks for the
 * presentation anchor directly while windows and scenes change.
 */
#include "sdk/account/login/KVThirdPartyAuthManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/ApplicationDelegate.h"
#include "platform/system/AuthorizationController.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationSandbox.h"
#include "platform/ui/WindowScene.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "testing/support/LoginTestSupport.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::ui::Window;
using Outcome = platform::AuthorizationController::Sandbox::Outcome;
using AppleSandbox = platform::AuthorizationController::Sandbox;
using std::chrono::milliseconds;

// Counts calls instead of setting flags, so a callback that fires twice shows up as 2. onMain gets
// one entry per callback of either kind; comparing it with {true} therefore checks both that there
// was a single answer and that it came on the main thread.
struct AppleResult {
  int successes = 0;
  int failures = 0;
  std::string openId;
  int64_t authType = 0;
  std::optional<KVLoginResponse> response;
  std::optional<Error> error;
  std::vector<bool> onMain;
};

class KVThirdPartyAuthManagerTest : public test::LoginTest {
 protected:
  // The callbacks write through a reference, so the result must outlive the whole attempt,
  // including the login's answer.
  void start(AppleResult& result) {
    KVThirdPartyAuthManager::sharedManager().startAppleSignInWithSuccess(
        [&result](const std::string& openId, int64_t authType, const KVLoginResponse& response) {
          ++result.successes;
          result.openId = openId;
          result.authType = authType;
          result.response = response;
          result.onMain.push_back(platform::dispatch::isMainThread());
        },
        [&result](const Error& error) {
          ++result.failures;
          result.error = error;
          result.onMain.push_back(platform::dispatch::isMainThread());
        });
  }

  // Starts, lets the sheet appear and the player answer, and the login finish.
  AppleResult signIn() {
    AppleResult result;
    start(result);
    // Matches kPerformDelay (0.5 s); with a shorter step the sheet would not have been asked for
    // yet.
    advance(milliseconds(500));
    settle();
    return result;
  }

  // The key is spelled out instead of taken from KVPersistedLoginInfo, so a change of the stored
  // key makes these tests fail. A value that is not a string reads as absent.
  static std::optional<std::string> storedOpenId() {
    auto value = platform::UserDefaults::standardUserDefaults().objectForKey("loginOpenId");
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
  }
};

TEST_F(KVThirdPartyAuthManagerTest, TheSheetIsAskedForHalfASecondAfterTheStart) {
  AppleResult result;
  start(result);
  // Runs what is already due without moving the clock, which shows that the request is really
  // delayed and not merely queued.
  env.runUntilIdle();
  EXPECT_TRUE(AppleSandbox::performances().empty());
  // 499 ms is still too early and one more millisecond reaches 500, so the two steps pin the delay
  // exactly.
  env.advance(milliseconds(499));
  EXPECT_TRUE(AppleSandbox::performances().empty());
  env.advance(milliseconds(1));
  ASSERT_EQ(AppleSandbox::performances().size(), 1u);
  const auto performance = AppleSandbox::performances().front();
  EXPECT_EQ(performance.requestClasses,
            (std::vector<std::string>{"ASAuthorizationAppleIDRequest"}));
  EXPECT_EQ(performance.scopes,
            (std::vector<std::vector<platform::AuthorizationScope>>{
                {platform::AuthorizationScope::FullName, platform::AuthorizationScope::Email}}));
  // The sheet's anchor came from the manager, acting as presentation-context provider; with no
  // scenes it is the fixture's key window.
  EXPECT_EQ(AppleSandbox::lastAnchor(), window);
  EXPECT_TRUE(logged("[KVThirdPartyAuthManager] startAppleSignInWithSuccess: called."));
  EXPECT_TRUE(logged("[KVThirdPartyAuthManager] Apple Sign In supported, creating request."));
  EXPECT_TRUE(
      logged("[KVThirdPartyAuthManager] Calling performRequests on ASAuthorizationController."));
}

TEST_F(KVThirdPartyAuthManagerTest, AnAppleIdSignsInWithTheOpenIdAndTheKeychainIdentity) {
  AppleSandbox::setOutcome(Outcome::appleID("apple.user.1"));
  // Read before the sign-in, so the device_uuid in the request can be compared with an identity
  // that already existed; the manager must reuse it and not create another.
  const auto identity = KVKeychainUUIDManager::getOrCreateLoginUUID();
  AppleResult result = signIn();

  ASSERT_EQ(result.successes, 1);
  EXPECT_EQ(result.failures, 0);
  EXPECT_EQ(result.openId, "apple.user.1");
  EXPECT_EQ(result.authType, 1);
  EXPECT_EQ(result.response->code, 200);
  EXPECT_EQ(result.onMain, (std::vector<bool>{true}));
  EXPECT_EQ(storedOpenId(), "apple.user.1");

  ASSERT_EQ(loginBodies().size(), 1u);
  const Json body = loginBodies().front();
  EXPECT_EQ(body["app_id"], test::kLoginAppId);
  EXPECT_EQ(body["is_guest"], false);
  EXPECT_EQ(body["open_id"], "apple.user.1");
  EXPECT_EQ(body["device_uuid"], *identity);
  EXPECT_EQ(body["country_code"], "JP");
  EXPECT_EQ(facade->lookupsOnMain(), (std::vector<bool>{false}))
      << "the country is looked up off the main thread";
  EXPECT_TRUE(logged("[KVThirdPartyAuthManager] Apple Sign In Success, got open_id: apple.user.1"));
  EXPECT_TRUE(logged("[KVThirdPartyAuthManager] Apple SignIn 发起登录请求: uuid=" + *identity +
                     ", openId=apple.user.1"));
  // The token appears only as its length, its first six characters and its last four.
  EXPECT_TRUE(
      logged("[KVThirdPartyAuthManager] Apple SignIn 收到登录响应: code=200, message=ok, "
             "uuid=U-100, device_uuid=DEV-SERVER, access_token=len=31,prefix=tok_LO,"
             "suffix=9876"));
  // Searches the whole log, so it also covers the line that prints the complete response.
  EXPECT_EQ(logText().find(test::kAccessToken), std::string::npos);
}

TEST_F(KVThirdPartyAuthManagerTest, EveryCodeTheServicePassesOnIsASuccessOfTypeOne) {
  // Each pass is a complete sign-in on the same shared manager, which works because the previous
  // answer emptied its callbacks and controller. Code 401, for example, must give one success with
  // type 1 and response code 401, and no failure.
  for (int64_t code : {200, 0, 2001, 2002, 5003, 401, 1014}) {
    SCOPED_TRACE(code);
    answerLogins({loginAnswer(code, "m")});
    AppleResult result = signIn();
    ASSERT_EQ(result.successes, 1);
    EXPECT_EQ(result.failures, 0);
    EXPECT_EQ(result.authType, 1);
    EXPECT_EQ(result.response->code, code);
  }
}

TEST_F(KVThirdPartyAuthManagerTest, AFailedLoginFailsAndTheOpenIdStaysStored) {
  struct Case {
    const char* name;
    test::Response answer;
    // Empty means that the error's domain and code are not compared, as for the dropped
    // connection.
    std::optional<int64_t> code;
  };
  const Case cases[] = {
      {"server code", test::Response::json({{"code", 500}, {"message", "x"}}), 500},
      {"transport", test::Response::dropped(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would find the open id left by the first and prove nothing
    // about its own write.
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("loginOpenId");
    answerLogins({c.answer});
    AppleResult result = signIn();
    ASSERT_EQ(result.failures, 1);
    EXPECT_EQ(result.successes, 0);
    if (c.code) {
      EXPECT_EQ(result.error->domain, "KVLoginService");
      EXPECT_EQ(result.error->code, *c.code);
    }
    // No outcome is set in this test, so the sheet answers with the sandbox's default user.
    EXPECT_EQ(storedOpenId(), AppleSandbox::kDefaultUser) << "stored before the request";
  }
  EXPECT_TRUE(logged("[KVThirdPartyAuthManager] Apple Sign In login api failed: "));
}

TEST_F(KVThirdPartyAuthManagerTest, AnswersWithoutAnOpenIdFailWithoutALogin) {
  struct Case {
    const char* name;
    Outcome outcome;
    const char* domain;
    int64_t code;
    const char* message;
  };
  // The first three errors are made by the manager, with code -3 for a wrong credential kind and
  // -2 for a missing or empty identifier. The last two come from the system and must arrive with
  // their own domain and code.
  const Case cases[] = {
      {"other credential", Outcome::otherCredential(), "KVThirdPartyAuthManager", -3,
       "Invalid Apple ID Credential"},
      {"empty identifier", Outcome::appleID(""), "KVThirdPartyAuthManager", -2,
       "Failed to get Apple user identifier"},
      {"no identifier", Outcome::appleID(std::nullopt), "KVThirdPartyAuthManager", -2,
       "Failed to get Apple user identifier"},
      {"cancelled", Outcome::cancel(), "com.apple.AuthenticationServices.AuthorizationError", 1001,
       ""},
      {"refused", Outcome::error(1004), "com.apple.AuthenticationServices.AuthorizationError", 1004,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppleSandbox::setOutcome(c.outcome);
    AppleResult result = signIn();
    ASSERT_EQ(result.failures, 1);
    EXPECT_EQ(result.successes, 0);
    EXPECT_EQ(result.onMain, (std::vector<bool>{true}));
    EXPECT_EQ(result.error->domain, c.domain);
    EXPECT_EQ(result.error->code, c.code);
    EXPECT_EQ(result.error->message, c.message);
  }
  // Checked after the loop, so one login request or one stored open id from any of the cases would
  // fail the test.
  EXPECT_TRUE(server.requestsTo(test::kLoginPath).empty());
  EXPECT_EQ(storedOpenId(), std::nullopt);
  EXPECT_TRUE(
      logged("[KVThirdPartyAuthManager] Apple Sign In authorization.credential is not "
             "ASAuthorizationAppleIDCredential"));
  EXPECT_TRUE(
      logged("[KVThirdPartyAuthManager] Failed to get Apple user identifier (open_id is empty)."));
  EXPECT_TRUE(
      logged("[KVThirdPartyAuthManager] Apple Sign In didCompleteWithError: Error "
             "Domain=com.apple.AuthenticationServices.AuthorizationError Code=1001"));
}

TEST_F(KVThirdPartyAuthManagerTest, OnlyTheLatestRequestIsAnsweredAndOnlyOnce) {
  // With no outcome set, the sheet stays open until the test answers it below.
  AppleSandbox::setOutcome(std::nullopt);
  AppleResult first;
  AppleResult second;
  start(first);
  env.advance(milliseconds(200));
  start(second);
  // The starts are at 0 and 200 ms, so their delays end at 500 and 700 ms. This step reaches 700,
  // by which time both delayed blocks have run, yet only the second start's controller was
  // performed.
  advance(milliseconds(500));
  EXPECT_EQ(AppleSandbox::performances().size(), 1u) << "the replaced request is not shown";

  ASSERT_TRUE(AppleSandbox::answer(Outcome::cancel()));
  settle();
  // The replaced caller is told nothing at all, not even a failure.
  EXPECT_EQ(first.successes + first.failures, 0);
  EXPECT_EQ(second.failures, 1);

  // A late second answer to the same controller reaches nobody.
  KVThirdPartyAuthManager::sharedManager().didCompleteWithError(
      *std::make_shared<platform::AuthorizationController>(
          std::vector<std::shared_ptr<platform::AuthorizationRequest>>{}),
      Error("x", 1));
  // The cancel already cleared the manager's controller, so takeCallbacks refuses any further
  // answer and the count stays at 1.
  EXPECT_EQ(second.failures, 1);
  EXPECT_EQ(KVThirdPartyAuthManager::sharedManager().authorizationController(), nullptr);
}

TEST_F(KVThirdPartyAuthManagerTest, TheAnchorIsTheActiveScenesKeyWindowThenTheApplications) {
  auto& manager = KVThirdPartyAuthManager::sharedManager();
  // Only fills the parameter; the method does not look at the controller it is given.
  platform::AuthorizationController controller({});
  EXPECT_EQ(manager.presentationAnchorForAuthorizationController(controller), window)
      << "no scenes: the key window";
  window->setHidden(true);
  auto plain = std::make_shared<Window>();
  plain->setHidden(false);
  EXPECT_EQ(manager.presentationAnchorForAuthorizationController(controller), plain)
      << "no key window: the first window";
  // With both windows hidden nothing is left to fall back on, so the answer is null.
  plain->setHidden(true);
  EXPECT_EQ(manager.presentationAnchorForAuthorizationController(controller), nullptr);

  // From here on there are scenes, and the search goes through them before the application's own
  // windows.
  ASSERT_TRUE(platform::ui::test::coldStartWithScenes());
  auto first = platform::ui::ApplicationWindows::connectedScenes().front();
  auto second = platform::ui::ApplicationSandbox::connectScene();
  auto firstBack = std::make_shared<Window>(first);
  auto firstKey = std::make_shared<Window>(first);
  auto secondOnly = std::make_shared<Window>(second);
  // firstBack is shown before firstKey, so getting firstKey proves that the key window wins over
  // the first one in the list.
  firstBack->setHidden(false);
  firstKey->makeKeyAndVisible();
  secondOnly->setHidden(false);
  EXPECT_EQ(manager.presentationAnchorForAuthorizationController(controller), firstKey);

  firstKey->setHidden(true);
  EXPECT_EQ(manager.presentationAnchorForAuthorizationController(controller), firstBack)
      << "without a key window, the scene's first window";

  // firstBack is still not hidden, but its scene is no longer foreground-active, so the search
  // moves on to the second scene.
  platform::ui::ApplicationSandbox::enterBackground(first);
  EXPECT_EQ(manager.presentationAnchorForAuthorizationController(controller), secondOnly);

  // With neither scene active, the loop finds nothing and the application's key window is used;
  // the fixture's window was hidden earlier and has to be made key again.
  platform::ui::ApplicationSandbox::enterBackground(second);
  window->makeKeyAndVisible();
  EXPECT_EQ(manager.presentationAnchorForAuthorizationController(controller), window);
  // The address differs from run to run, so the expected text stops after 0x.
  EXPECT_TRUE(
      logged("[KVThirdPartyAuthManager] presentationAnchorForAuthorizationController "
             "returns window: <UIWindow: 0x"));
}

}  // namespace
}  // namespace orvane
