// The script methods that hand over to the facade's login, analytics, ad, user-scene and utility
// operations, seen where those operations end: the login state, the dialog language, the
// ThinkingData stand-in, the ad and store stand-ins.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/system/HapticsSandbox.h"
#include "platform/system/Pasteboard.h"
#include "platform/system/StoreReviewController.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/account/login/KVLocalizationHelper.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "testing/FakeSlice.h"
#include "testing/support/ScriptBridgeTestSupport.h"

namespace orvane::shell {
namespace {

using Strings = std::vector<std::string>;

// Runs script calls through the bridge fixture and checks what they cause at the far end. A test
// passes call() a selector and the argument list as script source, then compares the returned
// Json, where the text "<undefined>" means the method gave no value. What the script was told is
// read from messages(), and what analytics received from the two static helpers below, which
// filter the sandbox recorder. Both records grow during a test, so table-driven tests note a size
// before each call and look only at what came after.
class AppControllerScriptFacadeTest : public test::ScriptBridgeTest {
 protected:
  // The base fixture has to be up before env is used. The analytics manager is then configured and
  // the queued work drained, so a test body doesn't start with that work still pending.
  void SetUp() override {
    ScriptBridgeTest::SetUp();
    OVThinkingManager::sharedManager().thinkingConfig();
    env.runUntilIdle();
  }

  // The arguments of every ThinkingData call of that name, in order.
  static std::vector<Json> thinking(std::string_view name) {
    std::vector<Json> arguments;
    for (const auto& call :
         platform::vendors::thinkingdata::ThinkingDataSandbox::recorder().callsNamed(name)) {
      arguments.push_back(call.arguments);
    }
    return arguments;
  }
  // The properties of the tracked events of that name.
  static std::vector<Json> tracked(const std::string& event) {
    std::vector<Json> found;
    for (const auto& arguments : thinking("track")) {
      // Only the properties are kept, so a test can compare an event's whole property object
      // without the other arguments of the track call.
      if (arguments["eventName"] == event) found.push_back(arguments["properties"]);
    }
    return found;
  }
};

// A login dialog manager whose Sign in with Apple answers as the test says.
class AnsweringDialogManager : public KVLoginDialogManagerByName {
 public:
  using Slice = KVLoginDialogManagerByName;
  static constexpr const char* kClassName = "KVLoginDialogManager";
  std::vector<std::string> selectors() const {
    return {"+sharedManager", "-performAuth:completion:"};
  }
  // Drops its completion without calling it, so nothing is answered by way of the dialog.
  void showAsyncLoginDialogWithCompletion(Completion) override {}
  // Answers before it returns, which lets a test compare the messages straight after the call
  // without running the loop. The error is none even when success is false, so a failure is told
  // by the flag alone.
  void performAuth(int64_t, Completion completion) override {
    if (completion) completion(success, info, std::nullopt);
  }

  bool success = true;
  Json info = Json::object();
};

// A success counts as a transfer only when both identities are present, are text and are not
// empty; OLD-1 and NEW-2 then give "onDataTransfer|OLD-1|NEW-2". Any other success in the table
// falls back to the plain login message, and a failure sends code 2 in place of 1.
TEST_F(AppControllerScriptFacadeTest, AccountBindTellsTheScriptHowTheBindingEnded) {
  struct Case {
    const char* name;
    bool success;
    Json info;
    const char* message;
  };
  const Case cases[] = {
      {"a transfer",
       true,
       {{"old_device_uuid", "OLD-1"}, {"new_device_uuid", "NEW-2"}},
       "onDataTransfer|OLD-1|NEW-2"},
      {"one identity only", true, {{"old_device_uuid", "OLD-1"}}, "onLogin|1|login_success"},
      {"an empty identity",
       true,
       {{"old_device_uuid", "OLD-1"}, {"new_device_uuid", ""}},
       "onLogin|1|login_success"},
      {"an identity that is no text",
       true,
       {{"old_device_uuid", 5}, {"new_device_uuid", "NEW-2"}},
       "onLogin|1|login_success"},
      {"no identities", true, Json::object(), "onLogin|1|login_success"},
      {"a failure", false, Json::object(), "onLogin|2|login_fail"},
  };
  orvane::test::FakeSlice<AnsweringDialogManager> manager;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager->success = c.success;
    manager->info = c.info;
    const size_t before = messages().size();
    EXPECT_EQ(call("accountBind"), Json("<undefined>"));
    // The whole list is compared, so a transfer that also sent onLogin would fail here.
    EXPECT_EQ(messagesSince(before), Strings{c.message});
  }
}

// Codes from -1 to 5 come back unchanged and those outside read as -1: 5 gives 5, while 6, 1000
// and -2 give -1. The code is 64 bits wide and the state 32, so large codes are mapped to -1 and
// not cut down.
TEST_F(AppControllerScriptFacadeTest, TheBindStateIsTheLoginStateWithinItsRange) {
  const std::pair<int64_t, int32_t> cases[] = {
      {-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, -1}, {-2, -1}, {1000, -1},
  };
  for (const auto& [code, state] : cases) {
    OrvaneSDKPublic::sharedInstance().updateLatestLoginStateCode(code);
    EXPECT_EQ(call("getAccountBindState"), Json(state)) << code;
  }
}

TEST_F(AppControllerScriptFacadeTest, AccountUnbindLogsOutAndSaysSo) {
  // Starts from the logged-in state so that the 0 read after the unbind is a real change. Setting
  // the code sends no message of its own, as the list below holds onLogout alone.
  OrvaneSDKPublic::sharedInstance().updateLatestLoginStateCode(1);
  call("accountUnbind");
  EXPECT_EQ(call("getAccountBindState"), Json(0));
  EXPECT_EQ(messages(), Strings{"onLogout"});
}

TEST_F(AppControllerScriptFacadeTest, SetLanguageSetsTheLoginDialogsLanguage) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"'ZH_CN'", "zh-Hans"}, {"'zh-TW'", "zh-Hant"}, {"'EN'", "en"},
      {"'jp'", "ja"},         {"'ko'", "ko"},         {"'pt'", "pt"},
      {"'fr'", std::nullopt}, {"null", std::nullopt},
  };
  for (const auto& [argument, code] : cases) {
    // Each case starts from a forced "ko", so none after 'fr' or null shows that the call cleared
    // the earlier choice and didn't merely leave it alone.
    KVLocalizationHelper::setForcedLanguageCode("ko");
    call("setLanguage:", argument);
    EXPECT_EQ(KVLocalizationHelper::forcedLanguageCode(), code) << argument;
  }
}

TEST_F(AppControllerScriptFacadeTest, EventsAndPropertiesReachThinkingData) {
  call("thinkingTrackEventWithKey:jsonStr:", R"('w_shop_open', '{"tab":"gems","n":2}')");
  call("thinkingTrackEventWithKey:", "'w_daily_gift'");
  // The forms without arguments must be callable too. The one for super properties runs after the
  // call that set w_channel, so the check on the last recorded call also shows that it didn't
  // displace that value.
  call("thinkingTrackEventWithKey");
  call("thinkingSetSuperPropertiesJsonStr:", R"('{"w_channel":"demo"}')");
  call("thinkingSetSuperPropertiesJsonStr");
  call("thinkingTrackUserProperty:", R"('{"w_level_max":12}')");
  EXPECT_EQ(tracked("w_shop_open"), (std::vector<Json>{{{"tab", "gems"}, {"n", 2}}}));
  EXPECT_EQ(tracked("w_daily_gift"), (std::vector<Json>{Json::object()}));
  const auto supers = thinking("setSuperProperties");
  ASSERT_FALSE(supers.empty());
  // One key is checked because the super properties may hold others; the user properties below are
  // compared whole.
  EXPECT_EQ(supers.back()["properties"]["w_channel"], "demo");
  const auto users = thinking("userSet");
  ASSERT_FALSE(users.empty());
  EXPECT_EQ(users.back()["properties"], (Json{{"w_level_max", 12}}));
}

// The value is turned into text before it is set: 5 becomes "5", true becomes "1" and an object
// becomes its compact JSON. Nothing is set when the key is empty or not text, when the value is
// missing, null or empty, or when the input is not a JSON object.
TEST_F(AppControllerScriptFacadeTest, SetOnceTakesAKeyAndATextValue) {
  struct Case {
    const char* json;
    std::optional<Json> set;  // the properties set once; none: nothing set
  };
  const Case cases[] = {
      {R"({"key":"w_first_open","value":"2026-01-01"})", Json{{"w_first_open", "2026-01-01"}}},
      {R"({"key":"w_first_level","value":5})", Json{{"w_first_level", "5"}}},
      {R"({"key":"w_is_payer","value":true})", Json{{"w_is_payer", "1"}}},
      {R"({"key":"w_tags","value":{"a":1}})", Json{{"w_tags", R"({"a":1})"}}},
      {R"({"key":"w_empty","value":""})", std::nullopt},
      {R"({"key":"w_null","value":null})", std::nullopt},
      {R"({"key":"w_missing"})", std::nullopt},
      {R"({"key":"","value":"x"})", std::nullopt},
      {R"({"key":7,"value":"x"})", std::nullopt},
      {R"(["key","value"])", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const size_t before = thinking("userSetOnce").size();
    // dump() quotes and escapes the JSON text into a string literal, so the method receives text
    // to parse and not a script object.
    call("thinkingUser_setOnceWithKey:", Json(c.json).dump());
    const auto after = thinking("userSetOnce");
    if (c.set) {
      ASSERT_EQ(after.size(), before + 1);
      EXPECT_EQ(after.back()["properties"], *c.set);
    } else {
      EXPECT_EQ(after.size(), before);
    }
  }
}

TEST_F(AppControllerScriptFacadeTest, DeviceAndStoreRowsReachTheirServices) {
  EXPECT_EQ(call("copyTextToClipboard:", "'invite-CODE-42'"), Json(true));
  EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), "invite-CODE-42");
  // Empty or missing text is refused with false and leaves the pasteboard alone, which the second
  // read of the invite code confirms.
  EXPECT_EQ(call("copyTextToClipboard:", "''"), Json(false));
  EXPECT_EQ(call("copyTextToClipboard:", "null"), Json(false));
  EXPECT_EQ(platform::Pasteboard::generalPasteboard().string(), "invite-CODE-42");

  call("requestReview");
  EXPECT_EQ(platform::StoreReviewController::Sandbox::requestCount(), 1);

  call("openAppStoreAction");
  EXPECT_TRUE(env.log().contains("[OrvaneSDKPublic] openGameAppStore"));

  const size_t haptics = platform::HapticsSandbox::records().size();
  EXPECT_EQ(call("vibrateWithType:", "1"), Json("<undefined>"));
  // Checks only that records were added, as the number per vibration is not fixed here.
  EXPECT_GT(platform::HapticsSandbox::records().size(), haptics);
}

TEST_F(AppControllerScriptFacadeTest, FetchIPGeoAnswersTheCountryOnceKnown) {
  server.on("GET", "/common/is/ip-geographic-info",
            orvane::test::Response::json({{"code", 0}, {"data", {{"nation_name_en_abbr", "BR"}}}}));
  // The lookup made with the facade found no answer; a call asks again.
  EXPECT_TRUE(call("fetchIPGeo").is_string());
  // The method returns what is known at that moment, so it is called again and again while the
  // loop runs, until the stubbed answer has arrived.
  ASSERT_TRUE(env.runUntil([&] { return call("fetchIPGeo") == Json("BR"); }));
}

// A refused ad still has to end the script's wait: rewarded videos answer rewardad_fail and
// interstitials interstitialClose, whatever the scene, null and empty included. The banner calls
// and showTestAD send nothing.
TEST_F(AppControllerScriptFacadeTest, AdsWithoutAMediationServiceAreRefusedAndTheScriptHearsIt) {
  struct Case {
    const char* selector;
    const char* arguments;
    Strings sent;
  };
  const Case cases[] = {
      {"showRewardedVideo", "", {"rewardad_fail"}},
      {"showRewardedVideo:", "'SCENE_RV'", {"rewardad_fail"}},
      {"showRewardedVideo:", "null", {"rewardad_fail"}},
      {"showInterstitialForScene:", "'SCENE_INTER_LEVEL_WIN'", {"interstitialClose"}},
      {"showInterstitialForScene:", "''", {"interstitialClose"}},
      {"hiddenBanner", "", {}},
      {"showBannerAd:position:isRemove:", "'banner', 1, true", {}},
      {"showTestAD", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.selector) + "(" + c.arguments + ")");
    const size_t before = messages().size();
    EXPECT_EQ(call(c.selector, c.arguments), Json("<undefined>"));
    EXPECT_EQ(messagesSince(before), c.sent);
  }
  EXPECT_TRUE(env.log().contains("SCENE_BANNER_LEVEL_ENTER")) << "hiddenBanner's scene";
}

TEST_F(AppControllerScriptFacadeTest, TheRemoveAdSwitchesAreTheFacades) {
  auto& facade = OrvaneSDKPublic::sharedInstance();
  call("setRemoveAd:isRemove:", "1, true");
  EXPECT_TRUE(facade.isRemoveAd(1));
  EXPECT_FALSE(facade.isRemoveAd(2));
  // An interstitial the player bought off is refused, and the script hears it.
  EXPECT_EQ(call("showInterstitialForScene:", "'SCENE_INTER_LEVEL_WIN'"), Json("<undefined>"));
  EXPECT_EQ(messages(), Strings{"interstitialClose"});
  // Type 6 switches on types 1 to 5 together, while type 0 stays off even when asked for directly.
  // A single type can be switched off again afterwards, as type 1 is at the end.
  call("setRemoveAd:isRemove:", "6, true");
  for (int64_t type = 1; type <= 5; ++type) EXPECT_TRUE(facade.isRemoveAd(type)) << type;
  call("setRemoveAd:isRemove:", "0, true");
  EXPECT_FALSE(facade.isRemoveAd(0)) << "rewarded videos stay";
  call("setRemoveAd:isRemove:", "1, false");
  EXPECT_FALSE(facade.isRemoveAd(1));
}

// The level is sent under both "level" and "w_level_id", next to the properties parsed from the
// script's JSON. With null for the JSON the event is still tracked and still carries its level.
TEST_F(AppControllerScriptFacadeTest, UserScenesReachAnalyticsWithTheLevelAndTheScriptsProperties) {
  call("setUserScene:level:jsonStr:", R"('level_start', 3, '{"w_extra":"x"}')");
  const auto started = tracked("level_start");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["level"], 3);
  EXPECT_EQ(started[0]["w_level_id"], 3);
  EXPECT_EQ(started[0]["w_extra"], "x");
  call("setUserScene:level:jsonStr:", "'shop_open', 4, null");
  const auto shop = tracked("shop_open");
  ASSERT_EQ(shop.size(), 1u);
  EXPECT_EQ(shop[0]["level"], 4);
}

}  // namespace
}  // namespace orvane::shell
