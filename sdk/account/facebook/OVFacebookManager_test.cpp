/*
 * Checks the SDK start, opened URLs, login and logout, the profile fetch, slot 0 of the account
 * cache and the level-value mapping. Tests script the sandbox's answers, call the manager, run the
 * test clock and read login and profile outcomes from the lifecycle double, because those
 * operations return nothing. The SDK's token decides which path login() and the profile fetch
 * take, so tests set or clear it first. Log lines are checked both for what they must say and for
 * the secrets they must not hold.
 */
#include "sdk/account/facebook/OVFacebookManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Device.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/URL.h"
#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookAppEvents.h"
#include "platform/vendors/facebook/FacebookProfile.h"
#include "platform/vendors/facebook/FacebookSandbox.h"
#include "sdk/account/AccountClasses.h"
#include "sdk/account/consent/OVATTManager.h"
#include "sdk/account/facebook/OVSUCache.h"
#include "testing/support/FacebookTestSupport.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using platform::vendors::facebook::FacebookAccessToken;
using platform::vendors::facebook::FacebookProfile;
using platform::vendors::facebook::FacebookSandbox;
using Status = platform::TrackingAuthorizationStatus;

class OVFacebookManagerTest : public test::ServicesTest {
 protected:
  size_t linesContaining(const std::string& text) { return test::linesContaining(env, text); }
  // For texts that do parse: the result is dereferenced without a check.
  static platform::URL url(const char* text) { return *platform::URL::withString(text); }
  // Scripts an answer to the "me" request that arrives after one second without an error, so a
  // test must advance the clock by 1s before it looks for the outcome.
  static void scriptProfile(const Json& answer = test::facebookProfileAnswer()) {
    FacebookSandbox::scriptGraphRequest("me", {answer, std::nullopt, 1s});
  }

  // Records the forwards in order. One test uninstalls it to see what happens when the name finds
  // nobody.
  test::FakeSlice<test::RecordingFacebookLifecycle> lifecycle;
};

TEST_F(OVFacebookManagerTest, StartsTheSDKWithTheAdvertiserFlagOfTheTrackingPermission) {
  // Of the four permission states only Authorized turns the flag on. The launch answer varies
  // separately: the Restricted row lets the start fail, which must show in the returned value and
  // in the log line.
  const struct {
    Status status;
    bool launches;
    bool tracking;
    const char* line;
  } cases[] = {
      {Status::Authorized, true, true, "📘 Facebook SDK 初始化成功"},
      {Status::Denied, true, false, "📘 Facebook SDK 初始化成功"},
      {Status::Restricted, false, false, "📘 Facebook SDK 初始化失败"},
      {Status::NotDetermined, true, false, "📘 Facebook SDK 初始化成功"},
  };
  for (const auto& c : cases) {
    platform::Device::Sandbox::setTrackingStatus(c.status);
    FacebookSandbox::setLaunchAnswer(c.launches);
    env.log().clear();
    EXPECT_EQ(OVFacebookManager::initializeWithApplication(Json{{"k", 1}}), c.launches);
    EXPECT_EQ(FacebookSandbox::advertiserTrackingEnabled(), c.tracking);
    EXPECT_EQ(linesContaining(c.line), 1u);
    // Gives the next row a fresh environment, so that its flag and launch answer are not left over
    // from this one.
    env.restart();
  }
  // Null launch options must reach the SDK as an empty object.
  OVFacebookManager::initializeWithApplication(nullptr);
  EXPECT_EQ(FacebookSandbox::loggingBehaviors(), std::set<std::string>{"app_events"});
  EXPECT_EQ(
      FacebookSandbox::recorder().last("application:didFinishLaunchingWithOptions:")->arguments,
      (Json{{"launchOptions", Json::object()}}));
}

TEST_F(OVFacebookManagerTest, TheAdvertiserFlagFollowsTheAnswerToThePermissionRequest) {
  // An undecided permission counts as none, so the flag starts out false.
  platform::Device::Sandbox::setTrackingStatus(Status::NotDetermined);
  OVFacebookManager::initializeWithApplication(Json::object());
  EXPECT_EQ(FacebookSandbox::advertiserTrackingEnabled(), false);

  // The player allows tracking; the request's end says so.
  platform::Device::Sandbox::setTrackingStatus(Status::Authorized);
  // The completion is empty because the flag does not depend on it: the manager hears of the
  // request's end through the notification it observes.
  OVATTManager::sharedManager().requestATTPermissionWithCompletion([](bool, const auto&) {});
  env.runUntilIdle();
  EXPECT_EQ(FacebookSandbox::advertiserTrackingEnabled(), true);

  // The player withdraws the permission in the settings; the next request's end says so.
  platform::Device::Sandbox::setTrackingStatus(Status::Denied);
  // The flag has to go back to false as well; it is not a switch that stays on once set.
  OVATTManager::sharedManager().requestATTPermissionWithCompletion([](bool, const auto&) {});
  env.runUntilIdle();
  EXPECT_EQ(FacebookSandbox::advertiserTrackingEnabled(), false);
}

TEST_F(OVFacebookManagerTest, OpenedURLsAreHandedOnAndLoggedWithoutQueryOrFragment) {
  // Query and fragment each hold a secret. The logged address ends with the host, so even the
  // slash after "authorize" is gone from it.
  EXPECT_TRUE(OVFacebookManager::handleOpenURL(
      url("fb123://authorize/?code=QUERYSECRET#access_token=FRAGMENTSECRET"), Json::object()));
  // A URL the SDK turns down answers false and is logged as failed; its null options are handed on
  // as an empty object.
  EXPECT_FALSE(
      OVFacebookManager::handleOpenURL(url("https://example.com/x?ref=QUERYSECRET"), nullptr));
  EXPECT_EQ(linesContaining("📘 处理URL回调: fb123://authorize, 结果: 成功"), 1u);
  EXPECT_EQ(linesContaining("📘 处理URL回调: https://example.com, 结果: 失败"), 1u);
  // The SDK gets the URL whole. The cut applies to the log alone, as the SDK may need the query.
  EXPECT_EQ(FacebookSandbox::recorder().last("application:openURL:options:")->arguments,
            (Json{{"url", "https://example.com/x?ref=QUERYSECRET"}, {"options", Json::object()}}));
  EXPECT_EQ(test::linesWithAny(env, {"QUERYSECRET", "FRAGMENTSECRET"}), Lines{});
}

TEST_F(OVFacebookManagerTest, LoginWithATokenFetchesTheProfileWithoutADialog) {
  // A current token is what lets login() skip the dialog and go straight to the profile.
  FacebookAccessToken::setCurrentAccessToken(FacebookSandbox::sampleToken());
  scriptProfile();
  OVFacebookManager::login();
  // Matches the one-second delay set in scriptProfile().
  env.advance(1s);
  EXPECT_EQ(FacebookSandbox::recorder().count("logInWithPermissions"), 0u);
  EXPECT_EQ(lifecycle->names(), (Lines{"loginSuccess", "userInfoSuccess"}));
  const Json expected{{"userId", "10001"},
                      {"name", "Ada Lovelace"},
                      {"email", "ada@example.com"},
                      {"pictureURL", "https://graph.example/pic.jpg?asid=10001&hash=SECRET"}};
  // Both forwards carry the fetched profile, so even loginSuccess can go out only after the Graph
  // answer has arrived.
  for (const auto& forward : lifecycle->forwards()) EXPECT_EQ(forward.value, expected);
  EXPECT_EQ(FacebookSandbox::recorder().last("startGraphRequest")->arguments,
            (Json{{"graphPath", "me"},
                  {"parameters", {{"fields", "id,name,email,picture.type(large)"}}},
                  {"hasToken", true}}));
  EXPECT_EQ(linesContaining("📘 用户已登录，直接返回用户信息"), 1u);
  // The log keeps the scheme and host of the picture's address and drops its path and query.
  EXPECT_EQ(linesContaining(R"("picture":{"data":{"url":"https://graph.example"}})"), 1u);
  // Neither the token nor the picture's signed query reaches the log.
  EXPECT_EQ(test::linesWithAny(env, {"EAAB-sample-token", "hash=SECRET"}), Lines{});
}

// The second row shows that a successful dialog is not yet a successful login: when the profile
// fetch fails, userInfoError is the one forward and loginSuccess is not sent.
TEST_F(OVFacebookManagerTest, EachLoginDialogOutcomeEndsInOneForward) {
  using Outcome = FacebookSandbox::LoginScript::Outcome;
  const struct {
    Outcome outcome;
    bool profileFails;
    Lines forwards;
    // Set for the rows that end in an error. The manager puts its own code on it but keeps the
    // message: the Graph error has code 5 and is forwarded as 1006 with "graph down".
    std::optional<int64_t> code;
    const char* message;
    const char* line;
  } cases[] = {
      {Outcome::Success,
       false,
       {"loginSuccess", "userInfoSuccess"},
       std::nullopt,
       "",
       "✅ Facebook登录成功"},
      {Outcome::Success,
       true,
       {"userInfoError"},
       1006,
       "graph down",
       "❌ 获取用户信息失败: graph down"},
      {Outcome::Cancel, false, {"loginCancel"}, std::nullopt, "", "❌ 用户取消Facebook登录"},
      {Outcome::Fail,
       false,
       {"loginError"},
       1003,
       "The login failed",
       "❌ Facebook登录失败: The login failed"},
  };
  for (const auto& c : cases) {
    FacebookSandbox::LoginScript script;
    script.outcome = c.outcome;
    FacebookSandbox::scriptLogin(script);
    // Scripted for each row, though a cancelled or failed dialog does not get this far. In the
    // failing row an answer comes along with the error, and the error must win.
    FacebookSandbox::scriptGraphRequest(
        "me", {test::facebookProfileAnswer(),
               c.profileFails ? std::optional(Error::withDescription("graph", 5, "graph down"))
                              : std::nullopt,
               0s});
    OVFacebookManager::login();
    env.runUntilIdle();
    EXPECT_EQ(lifecycle->names(), c.forwards);
    EXPECT_EQ(FacebookSandbox::recorder().last("logInWithPermissions")->arguments["permissions"],
              (Json{"public_profile", "email"}));
    if (c.code) {
      const auto error = lifecycle->forwards().back().error;
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, "com.orvanesdk.facebook");
      EXPECT_EQ(error->code, *c.code);
      EXPECT_EQ(error->localizedDescription(), c.message);
    }
    EXPECT_EQ(linesContaining(c.line), 1u) << c.line;
    lifecycle->clear();
    // A token left by a successful row would make the next login() skip the dialog, and its
    // scripted outcome would not be used. The log is cleared after this, so that the logout's
    // lines are not counted in the next row.
    OVFacebookManager::logout();
    env.log().clear();
  }
}

TEST_F(OVFacebookManagerTest, AProfileFetchWithoutATokenAsksNothing) {
  OVFacebookManager::getUserInfo();
  env.runUntilIdle();
  ASSERT_EQ(lifecycle->names(), Lines{"userInfoError"});
  const Error error = *lifecycle->forwards()[0].error;
  // A missing token has its own code, apart from 1006 for a request that failed, and it ends the
  // fetch before a request starts.
  EXPECT_EQ(error.code, 1009);
  EXPECT_EQ(error.localizedDescription(), "无有效访问令牌");
  EXPECT_EQ(FacebookSandbox::recorder().count("startGraphRequest"), 0u);
  EXPECT_EQ(linesContaining("❌ 无有效访问令牌，无法获取用户信息"), 1u);
}

TEST_F(OVFacebookManagerTest, TheFetchedProfileIsCachedUntilLogout) {
  // Nothing is cached and no token is set at first, so the later checks can only see what this
  // test brings in.
  EXPECT_FALSE(OVFacebookManager::getCachedUserInfo());
  EXPECT_FALSE(OVFacebookManager::isLoggedIn());
  EXPECT_FALSE(OVFacebookManager::currentAccessToken());
  FacebookAccessToken::setCurrentAccessToken(FacebookSandbox::sampleToken());
  EXPECT_TRUE(OVFacebookManager::isLoggedIn());
  EXPECT_EQ(OVFacebookManager::currentAccessToken(), "EAAB-sample-token-0001");
  // A profile without e-mail or picture: the record leaves them out.
  scriptProfile(Json{{"id", "7"}, {"name", "Bo"}});
  OVFacebookManager::getUserInfo();
  env.advance(1s);
  // The cache is filled by the Graph answer, hence the clock had to run first.
  const auto cached = OVFacebookManager::getCachedUserInfo();
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->userId, "7");
  EXPECT_FALSE(cached->email);
  // Keys without a value are missing from the forwarded object; they are not sent as null.
  EXPECT_EQ(lifecycle->forwards().at(0).value, (Json{{"userId", "7"}, {"name", "Bo"}}));

  OVFacebookManager::logout();
  // Logout clears the cached profile and the SDK's token before it returns: the clock does not run
  // in between.
  EXPECT_FALSE(OVFacebookManager::getCachedUserInfo());
  EXPECT_FALSE(OVFacebookManager::isLoggedIn());
  EXPECT_EQ(linesContaining("📘 开始Facebook登出"), 1u);
  EXPECT_EQ(linesContaining("✅ Facebook登出完成"), 1u);
}

TEST_F(OVFacebookManagerTest, WithoutTheLifecycleManagerResultsAreDroppedAndLogged) {
  // With no token set, the fetch below is a short way to a forward, which now finds no receiver.
  // The log line names the dropped forward, and it is there without running the clock.
  lifecycle.uninstall();
  OVFacebookManager::getUserInfo();
  EXPECT_EQ(linesContaining("OVLifecycleManager 不可用，丢弃 forwardFacebookUserInfoError:"), 1u);
}

TEST_F(OVFacebookManagerTest, SlotZeroFollowsTheSDKsTokenAndProfile) {
  // The manager must exist before the first change, because it observes the token and profile
  // notifications from its creation on.
  OVFacebookManager::sharedManager();
  FacebookProfile profile;
  profile.userID = "10001";
  profile.name = "Ada";
  // With no account cached, a profile alone caches nothing.
  FacebookProfile::setCurrentProfile(profile);
  EXPECT_FALSE(OVSUCache::itemForSlot(0));

  const FacebookAccessToken first = FacebookSandbox::sampleToken();
  FacebookAccessToken::setCurrentAccessToken(first);
  // The token opens the slot with no profile, although the SDK already has a current one. A
  // profile enters the slot through a later profile change.
  EXPECT_EQ(OVSUCache::itemForSlot(0), (OVSUCacheItem{std::nullopt, first}));

  FacebookProfile renamed = profile;
  renamed.name = "Ada L.";
  FacebookProfile::setCurrentProfile(renamed);
  // Now that an account is cached, a profile change fills in the profile and leaves the token
  // alone.
  EXPECT_EQ(OVSUCache::itemForSlot(0), (OVSUCacheItem{renamed, first}));

  const FacebookAccessToken second = FacebookSandbox::sampleToken("EAAB-second-token-0002");
  FacebookAccessToken::setCurrentAccessToken(second);
  // The reverse case: a new token replaces the first and the profile stays. The slot has gone from
  // no profile and the first token, to the renamed profile and the first token, to the renamed
  // profile and the second.
  EXPECT_EQ(OVSUCache::itemForSlot(0), (OVSUCacheItem{renamed, second}));

  // The token gone: the SDK's profile goes too; the cached account stays.
  FacebookAccessToken::setCurrentAccessToken(std::nullopt);
  EXPECT_FALSE(FacebookProfile::currentProfile());
  EXPECT_EQ(OVSUCache::itemForSlot(0), (OVSUCacheItem{renamed, second}));

  // A login through the dialog lands in slot 0 as well.
  FacebookSandbox::LoginScript script;
  script.token = FacebookSandbox::sampleToken("EAAB-dialog-token-0003", "10002");
  FacebookSandbox::scriptLogin(script);
  OVFacebookManager::login();
  env.runUntilIdle();
  // Compares the token alone; what becomes of the earlier profile is not checked here.
  EXPECT_EQ(OVSUCache::itemForSlot(0)->token, script.token);

  OVFacebookManager::sharedManager().FBLogOut();
  // A logout empties the slot, whereas the mere loss of the token above left it filled.
  EXPECT_FALSE(OVSUCache::itemForSlot(0));
  EXPECT_FALSE(FacebookAccessToken::currentAccessToken());
}

TEST_F(OVFacebookManagerTest, TheOlderLoginTakesThePublicProfileOnlyAndWarns) {
  FacebookSandbox::LoginScript script;
  // A cancel is enough here: the test is about the permissions asked for and the warning, and it
  // ends in a single forward.
  script.outcome = FacebookSandbox::LoginScript::Outcome::Cancel;
  FacebookSandbox::scriptLogin(script);
  OVFacebookManager::sharedManager().newLogin();
  env.runUntilIdle();
  // login() asks for the e-mail too; the older entry point does not.
  EXPECT_EQ(FacebookSandbox::recorder().last("logInWithPermissions")->arguments["permissions"],
            (Json{"public_profile"}));
  EXPECT_EQ(lifecycle->names(), Lines{"loginCancel"});
  EXPECT_EQ(linesContaining(
                "⚠️ 使用已弃用的登录完成方法，建议使用新的login方法"),
            1u);
  EXPECT_EQ(linesContaining("facebook login newLogin"), 1u);

  // An outcome with neither a result nor an error counts as a failed login.
  lifecycle->clear();
  OVFacebookManager::sharedManager().FBLoginCompleWithResult(std::nullopt, std::nullopt);
  ASSERT_EQ(lifecycle->names(), Lines{"loginError"});
  EXPECT_EQ(lifecycle->forwards()[0].error->code, 1003);
  // With no error to take a message from, the forward carries a fixed text under the usual code
  // for a failed login.
  EXPECT_EQ(lifecycle->forwards()[0].error->localizedDescription(), "Facebook登录失败");
}

TEST_F(OVFacebookManagerTest, AProfileAnswerIsLoggedWithThePicturesAddressCut) {
  FacebookAccessToken::setCurrentAccessToken(FacebookSandbox::sampleToken());
  // The answers get less and less well formed. A picture address that parses is cut to scheme and
  // host, one that does not is replaced by a fixed text, and a value of another type or shape is
  // logged as it came. No row may stop the log line from being written.
  const struct {
    Json answer;
    // The closing quote in the first row proves the cut, as nothing may follow the host. The
    // second row's raw string needs the x delimiter because its text contains a parenthesis
    // followed by a quote, which would end a plain raw string early.
    const char* logged;
  } cases[] = {
      {test::facebookProfileAnswer(), R"("url":"https://graph.example")"},
      {Json{{"id", "1"}, {"picture", {{"data", {{"url", "not a url"}}}}}},
       R"x("url":"(无效地址)")x"},
      {Json{{"id", "1"}, {"picture", {{"data", {{"url", 5}}}}}}, R"("url":5)"},
      {Json{{"id", "1"}, {"picture", {{"data", "x"}}}}, R"("picture":{"data":"x"})"},
      {Json{{"id", "1"}, {"picture", "x"}}, R"("picture":"x")"},
      {Json::array({1}), "获取用户信息成功: [1]"},
  };
  for (const auto& c : cases) {
    scriptProfile(c.answer);
    OVFacebookManager::getUserInfo();
    env.advance(1s);
    EXPECT_EQ(linesContaining(c.logged), 1u) << c.logged;
    env.log().clear();
  }
}

TEST_F(OVFacebookManagerTest, TheLevelValueMappingKeepsWellFormedEntries) {
  auto& manager = OVFacebookManager::sharedManager();
  // Entry by entry: 3 gives 0.5; "bad" has no colon and is dropped; 5 has a blank value and is
  // dropped; 7 comes twice and the later 2.5 wins, its spaces trimmed; 8 has a value that is no
  // number and counts as 0; "a:b:c" has a colon too many and ":1" has no name, so both are
  // dropped. Three entries remain.
  const std::string text =
      "  sdk_fb_lv_event\":\"fb_level_win_3:0.5; bad ;fb_level_win_5: ;fb_level_win_7:2;"
      " fb_level_win_7 : 2.5 ;fb_level_win_8:x;a:b:c;:1\"\n";
  manager.updateConfiguredLevelValueEventsInternal(text);
  EXPECT_EQ(manager.configuredLevelValueMap(),
            (std::map<std::string, double>{
                {"fb_level_win_3", 0.5}, {"fb_level_win_7", 2.5}, {"fb_level_win_8", 0}}));
  // The raw text loses only its wrapping: the outer white space, the leading name and the quotes.
  // Malformed entries and inner spaces stay in it.
  EXPECT_EQ(manager.configuredLevelConfigRaw(),
            "fb_level_win_3:0.5; bad ;fb_level_win_5: ;fb_level_win_7:2; fb_level_win_7 : 2.5 "
            ";fb_level_win_8:x;a:b:c;:1");
  // The same text again (wrapped or not) changes nothing and logs nothing.
  manager.updateConfiguredLevelValueEventsInternal(text);
  // Passing the unwrapped text shows that texts are compared after unwrapping. A comparison of the
  // input as given would see a change here and log a second update.
  manager.updateConfiguredLevelValueEventsInternal(manager.configuredLevelConfigRaw());
  EXPECT_EQ(linesContaining("📘 FB关卡价值配置已更新: 3"), 1u);

  // The first two rows have half a wrapping each, the name without quotes around the value and
  // then a closing quote alone. The number 12 counts as empty text, and white space trims down to
  // it.
  const struct {
    Json value;
    std::map<std::string, double> map;
  } cases[] = {
      {"sdk_fb_lv_event\":fb_level_win_2:4", {{"fb_level_win_2", 4}}},
      {"fb_level_win_1:1.25\"", {{"fb_level_win_1", 1.25}}},
      {Json(12), {}},
      {"fb_level_win_1:1", {{"fb_level_win_1", 1}}},
      {" \n ", {}},
  };
  for (const auto& c : cases) {
    manager.updateConfiguredLevelValueEventsInternal(c.value);
    EXPECT_EQ(manager.configuredLevelValueMap(), c.map) << c.value.dump();
  }
  // The rows with 12 and with white space each clear the mapping. The filled row between them
  // matters: clearing twice in a row would be the same text again and log nothing the second time.
  EXPECT_EQ(linesContaining("📘 FB关卡价值配置已清空"), 2u);
}

TEST_F(OVFacebookManagerTest, ALevelWinSendsItsConfiguredValue) {
  // Level 5 has an entry but no value, so it must behave like a level that is not configured.
  test::applyFacebookLevelMapping(
      "sdk_fb_lv_event\":\"fb_level_win_3:0.5;bad;fb_level_win_5:;fb_level_win_7:2\"");
  EXPECT_TRUE(OVFacebookManager::trackConfiguredLevelWinEvent(3));
  // No value means no event: false is the answer and the event count below stays at two.
  EXPECT_FALSE(OVFacebookManager::trackConfiguredLevelWinEvent(5));
  EXPECT_TRUE(OVFacebookManager::trackConfiguredLevelWinEvent(7));
  const auto events = FacebookSandbox::events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "fb_level_win_3");
  EXPECT_EQ(events[0].valueToSum, 0.5);
  // The value is sent twice, as the sum value of the event and as a parameter next to the level.
  EXPECT_EQ(events[0].parameters, (Json{{"level_id", 3}, {"level_value", 0.5}}));
  EXPECT_EQ(events[1].valueToSum, 2);
  // The log shows the value with two decimals, 0.5 as 0.50; the event keeps the number itself.
  EXPECT_EQ(linesContaining("📘 FB关卡价值事件上报: fb_level_win_3 value=0.50"), 1u);

  // A changed switch takes effect on the next call.
  test::applyFacebookLevelMapping("fb_level_win_5:1");
  EXPECT_TRUE(OVFacebookManager::trackConfiguredLevelWinEvent(5));
  // A new mapping replaces the old one instead of adding to it, so level 3 is gone.
  EXPECT_FALSE(OVFacebookManager::trackConfiguredLevelWinEvent(3));
}

TEST_F(OVFacebookManagerTest, LevelsBelowOneAnswerNoWithoutReadingTheMapping) {
  // Both levels have an entry, so that the false answers must come from the level itself and not
  // from a missing name.
  test::applyFacebookLevelMapping("fb_level_win_0:1;fb_level_win_-1:1");
  for (int64_t level : {0, -1})
    EXPECT_FALSE(OVFacebookManager::trackConfiguredLevelWinEvent(level));
  // The mapping is taken over during a tracking call. That it is still empty shows that these
  // levels were turned away before that step.
  EXPECT_EQ(OVFacebookManager::sharedManager().configuredLevelConfigRaw(), "");
  EXPECT_TRUE(FacebookSandbox::events().empty());
  // Level one is the first that counts.
  test::applyFacebookLevelMapping("fb_level_win_1:1");
  EXPECT_TRUE(OVFacebookManager::trackConfiguredLevelWinEvent(1));
}

TEST_F(OVFacebookManagerTest, TheLifecycleManagerAndTheUserScenesReachItByName) {
  // The calls below go by class and method name, which the registry can resolve only after this.
  account::registerClasses(platform::ClassRegistry::shared());
  auto& registry = platform::ClassRegistry::shared();
  platform::Device::Sandbox::setTrackingStatus(Status::Authorized);
  // The method's name has two parts, but only the launch options are passed; the application is
  // implied.
  EXPECT_EQ(registry.call("OVFacebookManager",
                          "+initializeWithApplication:launchOptions:", {Json::object()}),
            Json(true));
  EXPECT_EQ(FacebookSandbox::advertiserTrackingEnabled(), true);
  EXPECT_EQ(registry.call("OVFacebookManager", "+handleOpenURL:url:options:",
                          {"fb123://authorize#token=x", Json::object()}),
            Json(true));
  // Text that is no URL, a number and null each answer false instead of failing. These calls also
  // leave out the options.
  for (const Json& bad : {Json("not a url"), Json(3), Json()}) {
    EXPECT_EQ(registry.call("OVFacebookManager", "+handleOpenURL:url:options:", {bad}),
              Json(false));
  }
  test::applyFacebookLevelMapping("fb_level_win_4:3");
  EXPECT_EQ(registry.call("OVFacebookManager", "+trackConfiguredLevelWinEvent:", {4}), Json(true));
  // A level given as text counts like the number, since callers by name may pass either.
  EXPECT_EQ(registry.call("OVFacebookManager", "+trackConfiguredLevelWinEvent:", {"4"}),
            Json(true));
  // A call without a level answers false.
  EXPECT_EQ(registry.call("OVFacebookManager", "+trackConfiguredLevelWinEvent:", {}), Json(false));
  // The two events come from 4 and "4"; the call without a level sent none.
  EXPECT_EQ(FacebookSandbox::events().size(), 2u);
}

}  // namespace
}  // namespace orvane
