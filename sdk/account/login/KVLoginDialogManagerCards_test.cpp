// The login flow's roads through its cards: the data migration (2001), the device-bound recovery
// (2002), the re-login card (5003), the switch-account card, and the cards other callers show.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/AuthorizationController.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/account/login/KVLoginDialogManager.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "testing/support/LoginTestSupport.h"

namespace orvane {
namespace {

using test::Response;
using Outcome = platform::AuthorizationController::Sandbox::Outcome;
using AppleSandbox = platform::AuthorizationController::Sandbox;
using std::chrono::milliseconds;

// The start is held in whole milliseconds, while the flow's "timestamp" is in seconds with a
// fraction, so the division is done in doubles; an integer division would lose the half second and
// the 0.35 s added below.
constexpr double kNow = test::TestEnvironment::kStartWallMillis / 1000.0;
// The Apple sheet answers half a second after the start; a card's handler runs 0.35 s after the
// tap, and the tap comes at once.
constexpr double kAfterSheet = kNow + 0.5;
// Measured from the start this is 0.5 + 0.35 = 0.85 s, the same 850 ms that the cancelled
// migration test adds per round.
constexpr double kAfterCard = kAfterSheet + 0.35;
constexpr const char* kOpenId = test::kAppleOpenId;

// Adds access to the card itself on top of the login fixture. Tests that tap a button by its title
// don't need it; it serves those that check the card's type or must cancel a card without a cancel
// button.
class KVLoginDialogManagerCardsTest : public test::LoginFlowTest {
 protected:
  // The card on show, with its type.
  std::shared_ptr<KVLoginCustomDialogView> shownCard() {
    // Pending work has to run before the look, since a card is put up as a result of an answer.
    // The cast yields null both for no card and for a view of another class, so a test can also
    // use this to show that no card is up.
    settle();
    return std::dynamic_pointer_cast<KVLoginCustomDialogView>(card());
  }

  // The player answers a card that has no such button: its cancel target runs as a button would.
  void cancelCardWithoutButton() {
    auto dialog = shownCard();
    // An ASSERT inside a helper leaves only the helper, not the test that called it. A missing
    // card is therefore reported here, and the test body still runs on to its own checks.
    ASSERT_TRUE(dialog);
    dialog->cancelAction();
    // These 350 ms are the delay between a card's answer and its handler. Without them the
    // completion would not have run when the test reads its result.
    advance(milliseconds(350));
  }
};

// MARK: - 2001: the data migration

TEST_F(KVLoginDialogManagerCardsTest, AConfirmedMigrationMovesToTheServersDeviceIdAndRetries) {
  // The id stored before the run. Confirming overwrites this default with DEV-NEW, yet the result
  // must still name DEV-OLD as old_device_uuid, so the flow has to pick it up before it stores the
  // new one.
  defaults().setString("DEV-OLD", "loginDeviceUuid");
  // The answers are used in order: the 2001 goes to the login after the Apple sheet, the 200 to
  // the retry that the confirmed card sends.
  answerLogins({loginAnswer(2001, "conflict", loginData("DEV-NEW")),
                loginAnswer(200, "ok", loginData("DEV-NEW"))});
  performAuth();
  auto dialog = shownCard();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->currentType(), KVLoginDialogTypeDataMigration);
  EXPECT_TRUE(results.empty()) << "the run waits for the player";

  tapCard("Confirm");
  // The server's id must reach both places, the keychain and the stored default. If one kept the
  // old id, a later silent login could send a device the server has just moved away from.
  EXPECT_EQ(KVKeychainUUIDManager::getLoginUUIDFromKeychain(), "DEV-NEW");
  EXPECT_EQ(stored("loginDeviceUuid"), "DEV-NEW");
  ASSERT_EQ(loginBodies().size(), 2u);
  const Json retry = loginBodies()[1];
  EXPECT_EQ(retry["device_uuid"], "DEV-NEW");
  EXPECT_EQ(retry["is_guest"], false);
  EXPECT_EQ(retry["open_id"], kOpenId);

  const auto& result = only();
  EXPECT_TRUE(result.success);
  EXPECT_TRUE(result.onMain);
  // The usual success dictionary with the two conflict ids appended. The timestamp is that of the
  // card's answer, 0.85 s after the start, because the clock does not move while the retry is sent
  // and answered.
  EXPECT_TRUE(sameJson(result.info, {{"loginFlowStatus", 1},
                                     {"timestamp", kAfterCard},
                                     {"userId", "U-100"},
                                     {"regTs", "1700000000"},
                                     {"message", "ok"},
                                     {"access_token", test::kAccessToken},
                                     {"open_id", kOpenId},
                                     {"device_uuid", "DEV-NEW"},
                                     {"code", 200},
                                     {"old_device_uuid", "DEV-OLD"},
                                     {"new_device_uuid", "DEV-NEW"}}));
  // Gate and auto-login follow different answers here. The retry's 200 raises the gate, while the
  // extra auto-login depends on the first answer of the sign-in, which was 2001.
  EXPECT_TRUE(gateRaised()) << "the retry's Apple success waits for the auto-login";
  EXPECT_EQ(facade->autoLogins(), 0) << "the first answer was 2001";
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Login to server CONFLICT (code 2001), showing "
             "DataMigrationDialog."));
  EXPECT_TRUE(logged("[KVLoginDialogManager] User confirmed data migration. Retrying login..."));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 数据迁移 发起登录请求: uuid=DEV-NEW, "
             "openId=apple.user.1"));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 数据迁移 收到登录响应: code=200, message=ok, "
             "uuid=U-100, device_uuid=DEV-NEW, access_token=len=31,prefix=tok_LO,"
             "suffix=9876"));
  EXPECT_TRUE(logged("[KVLoginDialogManager] Apple登录返回业务码2001，跳过额外自动登录补流程"));
}

TEST_F(KVLoginDialogManagerCardsTest, AMigrationWithoutAServerDeviceIdSendsTheKeychainIdentity) {
  defaults().setString("DEV-STORED", "loginDeviceUuid");
  // Created before the run, so that the expected id is known and the flow finds this same identity
  // when it falls back to the keychain.
  const auto identity = KVKeychainUUIDManager::getOrCreateLoginUUID();
  Json data = loginData();
  data.erase("device_uuid");
  // The data of both answers lacks device_uuid, so nothing from the server can stand in for the
  // new id. The 1014 then takes the retry down the failure road, where the conflict ids must still
  // be reported.
  answerLogins({loginAnswer(2001, "conflict", data), loginAnswer(1014, "later", data)});
  performAuth();
  tapCard("Confirm");
  ASSERT_EQ(loginBodies().size(), 2u);
  EXPECT_EQ(loginBodies()[1]["device_uuid"], *identity);
  EXPECT_EQ(stored("loginDeviceUuid"), "DEV-STORED") << "unchanged";

  const auto& result = only();
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error->code, 1014);
  // This failure carries no loginFlowStatus, unlike a cancelled migration. device_uuid is the id
  // the retry sent, the keychain identity, while old_device_uuid stays DEV-STORED.
  EXPECT_TRUE(sameJson(result.info, {{"code", 1014},
                                     {"timestamp", kAfterCard},
                                     {"old_device_uuid", "DEV-STORED"},
                                     {"new_device_uuid", *identity},
                                     {"device_uuid", *identity}}))
      << "the dispatcher's answer with the code and the conflict ids appended";
}

TEST_F(KVLoginDialogManagerCardsTest, AMigrationRetryThatFailsInTransportEndsTheRun) {
  answerLogins({loginAnswer(2001, "conflict"), Response::dropped()});
  performAuth();
  tapCard("Confirm");
  const auto& result = only();
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.info.is_null());
  // A transport error is handed on as it came, so its domain belongs to a lower layer. The
  // manager's own domain would mean that the server had answered with a code.
  EXPECT_NE(result.error->domain, "KVLoginDialogManager");
}

TEST_F(KVLoginDialogManagerCardsTest, ACancelledMigrationEndsAsAnAccountConflict) {
  defaults().setString("DEV-OLD", "loginDeviceUuid");
  struct Case {
    const char* name;
    Response answer;
    const char* device;
    const char* message;
  };
  // The second case leaves out both message and id, so the defaults show: the fixed conflict text,
  // and the stored DEV-OLD as the new id too, which makes old and new equal.
  const Case cases[] = {
      {"with the server's id", loginAnswer(2001, "conflict", loginData("DEV-NEW")), "DEV-NEW",
       "conflict"},
      {"without", loginAnswer(2001, "", Json::object()), "DEV-OLD", "账号已在其他设备登录"},
  };
  // The clock runs on from one case to the next, so the expected time adds up: 850 ms after the
  // start for the first case, 1700 ms for the second. Adding whole milliseconds keeps rounding out
  // of the sum.
  int64_t atMillis = test::TestEnvironment::kStartWallMillis;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    answerLogins({c.answer});
    performAuth();
    tapCard("Cancel");
    atMillis += 850;
    const double at = static_cast<double>(atMillis) / 1000.0;
    const auto& result = only();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error->domain, "KVLoginDialogManager");
    EXPECT_EQ(result.error->code, 2001);
    EXPECT_EQ(result.error->message, c.message);
    EXPECT_TRUE(sameJson(result.info, {{"loginFlowStatus", 5},
                                       {"timestamp", at},
                                       {"userId", ""},
                                       {"regTs", ""},
                                       {"message", c.message},
                                       {"open_id", kOpenId},
                                       {"device_uuid", c.device},
                                       {"code", 2001},
                                       {"old_device_uuid", "DEV-OLD"},
                                       {"new_device_uuid", c.device}}));
  }
  // Two rounds with one login each give 2. A retry after a cancel would add a body to this count.
  EXPECT_EQ(loginBodies().size(), 2u) << "no second attempt";
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] User cancelled data migration. Finishing login flow."));
}

// MARK: - 2002: the device-bound recovery

TEST_F(KVLoginDialogManagerCardsTest, ASecond2002AfterTheRecoveryEndsAsADeviceConflict) {
  // The gate is raised beforehand, so that finding it down at the end shows that the recovery road
  // lowered it.
  KVAPIManager::sharedManager().beginRefreshingLoginTokenWithSource("test");
  // The two answers carry different device ids, which tells them apart later: the recovery request
  // must send DEV-BOUND from the first, and the result must report DEV-BOUND-2 from the second.
  // The second message is empty to bring out the default text.
  answerLogins({loginAnswer(2002, "bound", loginData("DEV-BOUND")),
                loginAnswer(2002, "", loginData("DEV-BOUND-2"))});
  performAuth();
  auto dialog = shownCard();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->currentType(), KVLoginDialogTypeDeviceBound);
  // This card offers no way to cancel by button, which is why the cancel test below calls the
  // card's cancel target directly.
  EXPECT_EQ(dialog->cancelButton(), nullptr);
  tapCard("Confirm");

  ASSERT_EQ(loginBodies().size(), 2u);
  const Json recovery = loginBodies()[1];
  EXPECT_EQ(recovery["device_uuid"], "DEV-BOUND");
  EXPECT_EQ(recovery["open_id"], kOpenId) << "the stored open id";
  EXPECT_EQ(recovery["is_guest"], false);
  // The recovery sends the guest flag as a JSON boolean. The retry after a 401 sends it as the
  // number 0 or 1, so the type is checked along with the value.
  EXPECT_TRUE(recovery["is_guest"].is_boolean());

  const auto& result = only();
  // After the player has confirmed, a repeated 2002 counts as success: no error, but status 4 and
  // code 2002 in the dictionary. A caller that needs to know whether a normal login took place
  // must read loginFlowStatus, not just the success flag.
  EXPECT_TRUE(result.success);
  EXPECT_FALSE(result.error);
  EXPECT_TRUE(sameJson(result.info, {{"loginFlowStatus", 4},
                                     {"timestamp", kAfterCard},
                                     {"userId", ""},
                                     {"regTs", ""},
                                     {"message", "设备已绑定账号"},
                                     {"open_id", kOpenId},
                                     {"device_uuid", "DEV-BOUND-2"},
                                     {"code", 2002}}));
  EXPECT_EQ(facade->strategies(), 1);
  EXPECT_FALSE(gateRaised());
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Device already bound (code 2002). Showing confirm "
             "dialog and trying recovery login."));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 2002确认后发起恢复登录，mode=openid, uuid=DEV-BOUND, "
             "openId=apple.user.1"));
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] 2002恢复登录后仍返回2002，按DeviceConflict成功态结束并"
             "继续广告策略"));
  EXPECT_TRUE(logged("source=KVLoginDialogManager.2002Recovery"));
}

TEST_F(KVLoginDialogManagerCardsTest, ARecoveryWithAnotherAnswerGoesThroughTheDispatcher) {
  // The recovery's 200 is handled like any login success, with status 1. The strategy flow is not
  // asked for here, in contrast to the recoveries that end in 2002 or in a transport error.
  answerLogins({loginAnswer(2002, "bound", loginData("DEV-BOUND")), loginAnswer(200)});
  performAuth();
  tapCard("Confirm");
  const auto& result = only();
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.info["loginFlowStatus"], 1);
  EXPECT_EQ(result.info["code"], 200);
  EXPECT_EQ(facade->strategies(), 0);
}

TEST_F(KVLoginDialogManagerCardsTest, AGuestRecoveryWithoutAServerIdUsesTheSilentLoginsId) {
  defaults().setString("DEV-STORED", "loginDeviceUuid");
  // The answer has no data, so there is no server id to recover with, and the missing open id
  // makes it a guest login. The 2002 is handed straight to the dispatcher, so the recovery is the
  // one login request the server sees.
  auto response = KVLoginResponse::responseFromDictionary({{"code", 2002}, {"message", "b"}});
  manager().handleAuthSuccessWithOpenId(std::nullopt, 1, false, response, recorder());
  tapCard("Confirm");
  ASSERT_EQ(loginBodies().size(), 1u);
  EXPECT_EQ(loginBodies()[0]["device_uuid"], "DEV-STORED");
  EXPECT_EQ(loginBodies()[0]["is_guest"], true);
  // For a guest the key is left out altogether rather than sent as null or as an empty string.
  EXPECT_FALSE(loginBodies()[0].contains("open_id"));
  EXPECT_TRUE(logged("mode=guest, uuid=DEV-STORED, openId=nil"));
}

TEST_F(KVLoginDialogManagerCardsTest, ARecoveryThatFailsInTransportLetsTheStrategiesGoOn) {
  answerLogins({loginAnswer(2002, "bound"), Response::dropped()});
  performAuth();
  tapCard("Confirm");
  const auto& result = only();
  EXPECT_FALSE(result.success);
  EXPECT_TRUE(result.info.is_null());
  // No login came of this run, so the ads would wait for nothing unless the strategy flow is asked
  // to go on. That has to happen on a network failure as well.
  EXPECT_EQ(facade->strategies(), 1);
  EXPECT_TRUE(logged("[KVLoginDialogManager] 2002恢复登录网络失败("));
}

TEST_F(KVLoginDialogManagerCardsTest, ACancelledRecoveryEndsAsADeviceConflictFailure) {
  answerLogins({loginAnswer(2002, "", loginData("DEV-BOUND"))});
  performAuth();
  cancelCardWithoutButton();
  const auto& result = only();
  // The dictionary is the one a repeated 2002 gives, with status 4. Only the success flag and the
  // error tell the two endings apart.
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error->domain, "KVLoginDialogManager");
  EXPECT_EQ(result.error->code, 2002);
  EXPECT_TRUE(sameJson(result.info, {{"loginFlowStatus", 4},
                                     {"timestamp", kAfterCard},
                                     {"userId", ""},
                                     {"regTs", ""},
                                     {"message", "设备已绑定账号"},
                                     {"open_id", kOpenId},
                                     {"device_uuid", "DEV-BOUND"},
                                     {"code", 2002}}));
  EXPECT_EQ(facade->strategies(), 1);
  EXPECT_TRUE(logged("[KVLoginDialogManager] User cancelled device conflict recovery dialog."));
  EXPECT_TRUE(logged("source=KVLoginDialogManager.2002RecoveryCancel"));
}

// MARK: - 5003: the re-login card

TEST_F(KVLoginDialogManagerCardsTest, A5003ShowsTheReLoginCardWhoseConfirmSignsInAgain) {
  answerLogins({loginAnswer(5003, "elsewhere"), loginAnswer(200)});
  performAuth();
  auto dialog = shownCard();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->currentType(), KVLoginDialogTypeReLogin);
  tapCard("Log In");
  // The confirmed card starts a whole new sign-in with its own sheet, which takes its half second
  // again before the second login is sent.
  advance(milliseconds(500));  // the second Apple sheet
  EXPECT_EQ(AppleSandbox::performances().size(), 2u);
  const auto& result = only();
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.info["code"], 200);
  // The new sign-in is judged by its own first answer, the 200, so it starts the auto-login. A
  // retry inside one sign-in, as after a 2001, does not.
  EXPECT_EQ(facade->autoLogins(), 1) << "after the second sign-in's success";
  EXPECT_TRUE(
      logged("[KVLoginDialogManager] Login to server returned 5003, showing async login "
             "dialog."));
  EXPECT_TRUE(logged("[KVLoginDialogManager] AsyncLoginDialog confirmed, starting Apple Auth..."));
}

TEST_F(KVLoginDialogManagerCardsTest, ACancelledReLoginCardEndsWith5003) {
  manager().showAsyncLoginDialogWithCompletion(recorder());
  cancelCardWithoutButton();
  const auto& result = only();
  EXPECT_FALSE(result.success);
  // This dictionary is built apart from the login-flow ones: no loginFlowStatus and no timestamp,
  // but the code under two keys, "code" and "errorCode".
  EXPECT_TRUE(sameJson(result.info,
                       {{"message", "用户取消重新登录"}, {"code", 5003}, {"errorCode", 5003}}));
  EXPECT_EQ(result.error->code, 5003);
  EXPECT_EQ(result.error->message, "用户取消重新登录");
  EXPECT_EQ(facade->strategies(), 1);
  EXPECT_TRUE(logged("source=KVLoginDialogManager.AsyncDialogCancel"));

  // With an empty completion the cancel must still let the strategies go on, so the count rises
  // from 1 to 2.
  manager().showAsyncLoginDialogWithCompletion(nullptr);
  cancelCardWithoutButton();  // nobody to tell, nothing fails
  EXPECT_EQ(facade->strategies(), 2);
}

// MARK: - The entry and its switch-account card

TEST_F(KVLoginDialogManagerCardsTest, WithoutAStoredOpenIdTheEntryGoesStraightToApple) {
  manager().showLoginDialogWithCompletion(recorder());
  // The lack of a card is checked before the clock moves on; the half second that follows is for
  // the Apple sheet.
  EXPECT_EQ(shownCard(), nullptr);
  advance(milliseconds(500));
  EXPECT_EQ(AppleSandbox::performances().size(), 1u);
  EXPECT_TRUE(only().success);
  EXPECT_TRUE(logged("[KVLoginDialogManager] No local open_id, directly showing auth selection."));
  EXPECT_TRUE(logged("[KVLoginDialogManager] showAuthSelectionWithCompletion: called."));
}

TEST_F(KVLoginDialogManagerCardsTest, AStoredOpenIdAsksToSwitchAccountFirst) {
  // The stored open id alone decides that the player is asked first. The sheet must wait for the
  // answer, and the login after it replaces this value with the new open id.
  defaults().setString("old.open.id", "loginOpenId");
  manager().showLoginDialogWithCompletion(recorder());
  auto dialog = shownCard();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->currentType(), KVLoginDialogTypeSwitchAccount);
  EXPECT_TRUE(AppleSandbox::performances().empty());
  tapCard("Confirm");
  advance(milliseconds(500));
  EXPECT_EQ(AppleSandbox::performances().size(), 1u);
  EXPECT_TRUE(only().success);
  EXPECT_EQ(stored("loginOpenId"), kOpenId);
  EXPECT_TRUE(logged("[KVLoginDialogManager] User confirmed switch account."));
}

TEST_F(KVLoginDialogManagerCardsTest, CancellingTheSwitchKeepsTheStoredLogin) {
  defaults().setString("old.open.id", "loginOpenId");
  defaults().setString("U-7", "userUUID");
  manager().showLoginDialogWithCompletion(recorder());
  cancelCardWithoutButton();
  const auto& result = only();
  // The run counts as failed because no switch took place, yet its dictionary has status 1 and
  // describes the login that still holds. U-7 and old.open.id can only come from the store, since
  // no request was made.
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error->code, -1);
  EXPECT_EQ(result.error->message, "用户取消切换账号");
  EXPECT_EQ(result.info["loginFlowStatus"], 1);
  EXPECT_EQ(result.info["userId"], "U-7");
  EXPECT_EQ(result.info["open_id"], "old.open.id");
  EXPECT_EQ(result.info["message"], "用户取消切换账号，保持当前登录状态");
  EXPECT_TRUE(AppleSandbox::performances().empty());
}

// MARK: - Cards for other callers

TEST_F(KVLoginDialogManagerCardsTest, TheMigrationCardForTheFacadeAnswersYesOrNo) {
  std::vector<bool> answers;
  // Each card is answered before the next is shown, so the order of the buttons gives the order of
  // the answers: true, then false.
  for (const char* button : {"Confirm", "Cancel"}) {
    manager().showDataMigrationDialogWithOldData(
        Json::object(), Json::object(), [&](bool confirmed) { answers.push_back(confirmed); });
    tapCard(button);
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_TRUE(logged("[KVLoginDialogManager] showDataMigrationDialogWithOldData called."));
  EXPECT_TRUE(logged("[KVLoginDialogManager] DataMigrationDialog confirmed."));
  EXPECT_TRUE(logged("[KVLoginDialogManager] DataMigrationDialog cancelled."));
  // This entry just asks the question. It sends no login on either answer, so acting on a yes is
  // left to the caller.
  EXPECT_TRUE(server.requestsTo(test::kLoginPath).empty());
}

}  // namespace
}  // namespace orvane
