/*
 * Sends the facade's three server requests to a scripted server and checks arguments, sent form
 * fields, main-thread delivery, log lines and the bookkeeping kept with Adjust and ThinkingData.
 * start() begins an operation and brings its differently typed completion down to one shared
 * Outcome; run() also drives the environment until that completion has come. Argument errors are
 * tested with start() alone, since they arrive before the call returns, and server answers with
 * run(). A test registers its answers before it starts an operation, and sets or clears the stored
 * user before it relies on the UUID fallback.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/StrategyServiceTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::adjust::AdjustSandbox;
using platform::vendors::thinkingdata::ThinkingDataSandbox;
using test::Response;

constexpr const char* kAdPath = "/api/qsdk/adStrategy";
constexpr const char* kGamePath = "/api/qsdk/gameStrategy";
constexpr const char* kFCMPath = "/api/qsdk/fcm";
// Distinctive enough that finding it in a log line can only mean the UUID was written there.
constexpr const char* kLoggedInUUID = "U-LOGGED-IN-7f3a9c";
constexpr const char* kPushToken = "fcm-token-0123456789abcdefghijklmnopqrstuvwxyz";

// One completion as the caller saw it.
struct Outcome {
  // A count and not a flag, so that a second call of the same completion is noticed.
  int calls = 0;
  bool success = false;
  Json data;  // the response's scene names, the re-keyed array or the message
  std::optional<Error> error;
  bool onMain = false;
};

enum class Operation { AdStrategy, GameStrategy, FCMToken };

class OrvaneSDKPublicServerTest : public test::StrategyServiceTest {
 protected:
  void SetUp() override {
    // The facade sets the utilities up when it is made; the client and logging come after.
    sdk();
    StrategyServiceTest::SetUp();
    KVLogUtils::enableLog(true);
  }

  static OrvaneSDKPublic& sdk() { return OrvaneSDKPublic::sharedInstance(); }

  // Starts the operation; the outcome fills in as the completion runs.
  std::shared_ptr<Outcome> start(Operation operation, const std::optional<std::string>& appId,
                                 const std::optional<std::string>& uuid,
                                 const std::optional<std::string>& token = kPushToken) {
    // Shared with the completion, which may run after start() has returned.
    auto outcome = std::make_shared<Outcome>();
    // Serves all three operations: the game request takes it as its completion directly, and the
    // other two wrap it to turn their results into JSON.
    auto note = [outcome](bool success, Json data, const std::optional<Error>& error) {
      ++outcome->calls;
      outcome->success = success;
      outcome->data = std::move(data);
      outcome->error = error;
      outcome->onMain = platform::dispatch::isMainThread();
    };
    switch (operation) {
      case Operation::AdStrategy:
        sdk().getAdStrategyWithAppId(
            appId, uuid,
            [note](bool success, const std::optional<KVAdStrategyResponse>& response,
                   const std::optional<Error>& error) {
              // Stays null without a response, so a failure can be told from a response with no
              // scenes, which gives [].
              Json scenes;
              if (response) {
                scenes = Json::array();
                for (const auto& scene : response->data)
                  scenes.push_back(scene.scene_name.value_or(""));
              }
              note(success, scenes, error);
            });
        break;
      case Operation::GameStrategy:
        sdk().getGameStrategyWithAppId(appId, uuid, note);
        break;
      case Operation::FCMToken:
        sdk().uploadFCMTokenWithAppId(
            appId, uuid, token,
            [note](bool success, const std::optional<std::string>& message,
                   const std::optional<Error>& error) {
              note(success, message ? Json(*message) : Json(), error);
            });
        break;
    }
    return outcome;
  }

  std::shared_ptr<Outcome> run(Operation operation, const std::optional<std::string>& appId,
                               const std::optional<std::string>& uuid,
                               const std::optional<std::string>& token = kPushToken) {
    auto outcome = start(operation, appId, uuid, token);
    // Waits for the first call, then lets everything left over run, so that a repeated completion
    // would still raise `calls` before the test looks.
    EXPECT_TRUE(drive([&] { return outcome->calls > 0; }));
    env.runUntilIdle();
    return outcome;
  }

  static const char* pathOf(Operation operation) {
    switch (operation) {
      case Operation::AdStrategy:
        return kAdPath;
      case Operation::GameStrategy:
        return kGamePath;
      case Operation::FCMToken:
        return kFCMPath;
    }
    return "";
  }

  // The form fields of the latest request to `path`.
  std::map<std::string, std::string> lastFields(std::string_view path) const {
    // Stays empty when no request has been made, in which case a lookup with [] gives an empty
    // string instead of failing.
    std::map<std::string, std::string> fields;
    const auto requests = server.requestsTo(path);
    if (requests.empty()) return fields;
    for (const auto& [name, value] : test::decodeForm(requests.back().body)) fields[name] = value;
    return fields;
  }

  static void logIn() {
    platform::UserDefaults::standardUserDefaults().setString(kLoggedInUUID, "userUUID");
  }

  // Success answers for all three paths: the strategy requests get an empty scene list and the
  // token upload gets a message.
  void answerAll() {
    server.on("POST", kAdPath, Response::json(test::strategyAnswer({})));
    server.on("POST", kGamePath, Response::json(test::strategyAnswer({})));
    server.on("POST", kFCMPath, Response::json({{"code", 200}, {"message", "token saved"}}));
  }

  // The values appended to a ThinkingData user list, in order.
  static std::vector<std::string> appended(const std::string& key) {
    std::vector<std::string> values;
    // Goes through the recorded calls in order. A call may carry several values, or belong to
    // another list, in which case it lacks `key` and is passed over.
    for (const auto& call : ThinkingDataSandbox::recorder().callsNamed("userUniqAppend")) {
      const Json& properties = call.arguments["properties"];
      if (!properties.contains(key)) continue;
      for (const auto& value : properties[key]) values.push_back(value.get<std::string>());
    }
    return values;
  }
};

// MARK: - Arguments

TEST_F(OrvaneSDKPublicServerTest, ArgumentErrorsComeAtOnceAndSendNothing) {
  // Success answers are registered for all paths, so the empty request lists at the end mean that
  // nothing was sent, not that the server had no answer ready.
  answerAll();
  struct Case {
    Operation operation;
    std::optional<std::string> appId, uuid, token;
    int64_t code;
    const char* message;
  };
  // The cases also fix which error wins when several arguments are bad: an empty app id with an
  // empty UUID or token gives the app id's code, and an empty UUID with an empty token gives 4002,
  // not 4003. A null argument counts the same as an empty one.
  const std::vector<Case> cases = {
      {Operation::AdStrategy, "", "", kPushToken, 2001, "AppId不能为空"},
      {Operation::AdStrategy, std::nullopt, "U-1", kPushToken, 2001, "AppId不能为空"},
      {Operation::AdStrategy, "app", "", kPushToken, 2002,
       "UUID不能为空，请先登录或传入有效的UUID"},
      {Operation::GameStrategy, "", std::nullopt, kPushToken, 3001, "AppId不能为空"},
      {Operation::GameStrategy, "app", std::nullopt, kPushToken, 3002,
       "UUID不能为空，请先登录或传入有效的UUID"},
      {Operation::FCMToken, "", "U-1", "", 4001, "AppId不能为空"},
      {Operation::FCMToken, "app", "", "", 4002, "UUID不能为空，请先登录或传入有效的UUID"},
      {Operation::FCMToken, "app", "U-1", "", 4003, "FCM令牌不能为空"},
      {Operation::FCMToken, "app", "U-1", std::nullopt, 4003, "FCM令牌不能为空"},
  };
  for (const auto& c : cases) {
    auto outcome = start(c.operation, c.appId, c.uuid, c.token);
    // start() doesn't drive the queue, so a count of 1 here proves that the completion ran inside
    // the call.
    ASSERT_EQ(outcome->calls, 1) << c.code << ": before returning";
    EXPECT_FALSE(outcome->success);
    EXPECT_TRUE(outcome->data.is_null()) << c.code;
    ASSERT_TRUE(outcome->error) << c.code;
    EXPECT_EQ(outcome->error->domain, "OrvaneSDKPublic");
    EXPECT_EQ(outcome->error->code, c.code);
    EXPECT_EQ(outcome->error->localizedDescription(), c.message);
  }
  // Anything still queued gets its chance to go out before the server is checked.
  env.runUntilIdle();
  for (const char* path : {kAdPath, kGamePath, kFCMPath}) {
    EXPECT_TRUE(server.requestsTo(path).empty()) << path;
  }
  // The fallback finds no user in this test, which is what makes the 2002, 3002 and 4002 cases
  // possible.
  EXPECT_TRUE(logged("未传入UUID，使用当前用户UUID: 无"));
}

TEST_F(OrvaneSDKPublicServerTest, EmptyCompletionsAreAllowedOnEveryRoad) {
  answerAll();
  // The first three calls fail on their arguments and the next three go through to the server, all
  // without a completion. Exactly one request per path then shows that only the second group was
  // sent.
  sdk().getAdStrategyWithAppId("", "U-1", nullptr);
  sdk().getGameStrategyWithAppId("app", "", nullptr);
  sdk().uploadFCMTokenWithAppId("app", "U-1", "", nullptr);
  sdk().getAdStrategyWithAppId("app", "U-1", nullptr);
  sdk().getGameStrategyWithAppId("app", "U-1", nullptr);
  sdk().uploadFCMTokenWithAppId("app", "U-1", kPushToken, nullptr);
  EXPECT_TRUE(drive([&] {
    return server.requestsTo(kAdPath).size() == 1 && server.requestsTo(kGamePath).size() == 1 &&
           server.requestsTo(kFCMPath).size() == 1;
  }));
  env.runUntilIdle();
}

// The logged-in user's UUID stands in for a missing one, and reaches the log only as its
// fingerprint: the device identity is the guest login's credential.
TEST_F(OrvaneSDKPublicServerTest, AMissingUUIDIsTheLoggedInUsersAndStaysOutOfTheLog) {
  answerAll();
  // Made before any request, so the second case knows which UUID to expect when no user is stored.
  const std::string deviceUUID = KVKeychainUUIDManager::getOrCreateLoginUUID().value();
  struct Case {
    const char* label;
    bool loggedIn;
    std::string expected;
  };
  // The stored login comes first and takes precedence although the device identity already exists.
  // The second case removes it, and the same calls fall back to the device's UUID.
  const std::vector<Case> cases = {{"stored login", true, kLoggedInUUID},
                                   {"keychain identity", false, deviceUUID}};
  for (const auto& c : cases) {
    if (c.loggedIn) {
      logIn();
    } else {
      platform::UserDefaults::standardUserDefaults().removeObjectForKey("userUUID");
    }
    for (Operation operation :
         {Operation::AdStrategy, Operation::GameStrategy, Operation::FCMToken}) {
      auto outcome = run(operation, "app", std::nullopt);
      EXPECT_TRUE(outcome->success) << c.label << " " << pathOf(operation);
      EXPECT_EQ(lastFields(pathOf(operation))["uuid"], c.expected) << c.label;
    }
    EXPECT_TRUE(logged("未传入UUID，使用当前用户UUID: " +
                       KVLogUtils::tokenFingerprintForLogging(c.expected)))
        << c.label;
  }
  // Searches the whole log, not just the fallback's line, for either UUID in plain form.
  for (const auto& line : env.log().lines()) {
    EXPECT_EQ(line.find(kLoggedInUUID), std::string::npos) << line;
    EXPECT_EQ(line.find(deviceUUID), std::string::npos) << line;
  }
}

TEST_F(OrvaneSDKPublicServerTest, AGivenUUIDIsSentAsItIs) {
  answerAll();
  // A user is logged in on purpose: sending U-GIVEN then shows that the stored UUID doesn't
  // replace one the caller gave.
  logIn();
  auto outcome = run(Operation::GameStrategy, "app", "U-GIVEN");
  EXPECT_TRUE(outcome->success);
  EXPECT_EQ(onlyRequestFields(kGamePath).at("uuid"), "U-GIVEN");
  EXPECT_EQ(onlyRequestFields(kGamePath).at("app_id"), "app");
}

// MARK: - Answers

TEST_F(OrvaneSDKPublicServerTest, TheAdStrategyComesBackWithItsBookkeepingDone) {
  // Two scenes: one with two ad strategies, and one holding the start-up setting that ad_sdk is
  // read from.
  server.on("POST", kAdPath,
            Response::json(test::strategyAnswer(
                {test::sceneJson("SCENE_A", {test::strategyJson("ad-11", 1, 10),
                                             test::strategyJson("ad-12", 1, 20)}),
                 test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "MAX"}})})));
  auto outcome = run(Operation::AdStrategy, "app", "U-1");
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_TRUE(outcome->success);
  EXPECT_FALSE(outcome->error);
  EXPECT_TRUE(outcome->onMain);
  EXPECT_EQ(outcome->data, Json::array({"SCENE_A", "SCENE_SDK_CONFIG"}))
      << "the response record itself";
  // By the time run() returns, both the Adjust parameter and the profile's list must be filled.
  // The settings scene's own strategy goes through the same loop as the rest, so its id comes
  // third.
  EXPECT_EQ(AdjustSandbox::globalCallbackParameters()["ad_sdk"], "MAX");
  EXPECT_EQ(appended("w_ad_strategy_id"),
            (std::vector<std::string>{"ad-11", "ad-12", "SCENE_SDK_CONFIG-1"}));
}

TEST_F(OrvaneSDKPublicServerTest, WithoutStartUpSettingsTheDefaultTypeIsTheAdSdk) {
  // The strategy without an id is placed before one that has an id, so the loop must pass over it
  // and go on.
  Json unnamed = test::strategyJson("x", 1, 10);
  unnamed.erase("strategy_id");
  server.on("POST", kAdPath,
            Response::json(test::strategyAnswer(
                {test::sceneJson("SCENE_B", {unnamed, test::strategyJson("ad-21", 1, 20)})})));
  auto outcome = run(Operation::AdStrategy, "app", "U-1");
  EXPECT_TRUE(outcome->success);
  // With no settings scene in the answer the start-up config still yields a type, so ad_sdk is set
  // even then.
  EXPECT_EQ(AdjustSandbox::globalCallbackParameters()["ad_sdk"], "IS&MAX");
  EXPECT_EQ(appended("w_ad_strategy_id"), (std::vector<std::string>{"ad-21"}))
      << "a strategy without an id adds nothing";
}

TEST_F(OrvaneSDKPublicServerTest, TheGameStrategyIsReKeyedForTheGame) {
  // The first strategy mixes known conditions and actions with unknown ones (x, bonus), the second
  // has a numeric id and neither group, and the third has no id. The second scene leaves out
  // nearly everything, to bring out the defaults.
  const Json scenes =
      Json::array({{{"scene_name", "level_combo"},
                    {"scene_desc", "combine levels"},
                    {"country", {"US", "JP"}},
                    {"user_type", 2},
                    {"channels", {"Google"}},
                    {"strategy",
                     {{{"strategy_id", "g-1"},
                       {"rate", 30},
                       {"conditions", {{"cur_level", 5}, {"x", 1}, {"level_interval", 2}}},
                       {"actions", {{"level_combine", "1-5"}, {"bonus", true}}}},
                      {{"strategy_id", 42}, {"rate", 70}},
                      {{"rate", 5}, {"conditions", {{"ad_mob_first", 1}, {"cur_level", 9}}}}}}},
                   {{"user_type", 0}, {"strategy", Json::array()}}});
  server.on("POST", kGamePath,
            Response::json({{"code", 200}, {"message", "ok"}, {"data", scenes}}));
  auto outcome = run(Operation::GameStrategy, "app", "U-1");
  EXPECT_TRUE(outcome->success);
  EXPECT_TRUE(outcome->onMain);
  // Known names change to camel case while unknown ones keep theirs: cur_level becomes curLevel
  // and x stays x. A group that was absent stays absent, and the bare second scene gets "" and []
  // in place of missing values.
  const Json expected =
      Json::array({{{"sceneName", "level_combo"},
                    {"sceneDesc", "combine levels"},
                    {"country", {"US", "JP"}},
                    {"userType", 2},
                    {"channels", {"Google"}},
                    {"strategies",
                     {{{"strategyId", "g-1"},
                       {"rate", 30},
                       {"conditions", {{"curLevel", 5}, {"levelInterval", 2}, {"x", 1}}},
                       {"actions", {{"levelCombine", "1-5"}, {"bonus", true}}}},
                      {{"strategyId", 42}, {"rate", 70}},
                      {{"rate", 5}, {"conditions", {{"curLevel", 9}, {"adMobFirst", 1}}}}}}},
                   {{"sceneName", ""},
                    {"sceneDesc", ""},
                    {"country", Json::array()},
                    {"userType", 0},
                    {"channels", Json::array()},
                    {"strategies", Json::array()}}});
  EXPECT_TRUE(sameJson(outcome->data, expected)) << outcome->data.dump(2);
  // The numeric id 42 stays a number in the game's form but enters the profile as text.
  EXPECT_EQ(appended("w_game_strategy_id"), (std::vector<std::string>{"g-1", "42"}))
      << "a strategy without an id adds nothing";
}

TEST_F(OrvaneSDKPublicServerTest, AnAdditionalConditionOverwritesANamedOne) {
  const Json scenes = Json::array(
      {{{"scene_name", "s"},
        {"strategy",
         {{{"strategy_id", "g-2"}, {"rate", 1}, {"conditions", {{"cur_level", 5}}}}}}}});
  server.on("POST", kGamePath,
            Response::json({{"code", 200}, {"message", "ok"}, {"data", scenes}}));
  auto outcome = run(Operation::GameStrategy, "app", "U-1");
  ASSERT_TRUE(outcome->success);
  // The whole object is compared, so the condition must appear once, as curLevel, with no
  // cur_level left beside it.
  EXPECT_TRUE(sameJson(outcome->data[0]["strategies"][0]["conditions"], {{"curLevel", 5}}));
  // Without actions in the answer the key is left out, not set to null or {}.
  EXPECT_FALSE(outcome->data[0]["strategies"][0].contains("actions"));
}

TEST_F(OrvaneSDKPublicServerTest, ThePushTokenUploadAnswersWithTheServersMessage) {
  answerAll();
  auto outcome = run(Operation::FCMToken, "app", "U-1");
  EXPECT_TRUE(outcome->success);
  EXPECT_TRUE(outcome->onMain);
  EXPECT_EQ(outcome->data, "token saved");
  const auto fields = onlyRequestFields(kFCMPath);
  EXPECT_EQ(fields.at("app_id"), "app");
  EXPECT_EQ(fields.at("uuid"), "U-1");
}

// The refusal sits in the reply's body as code 500. All three operations must turn it into one
// completion with an error and no data. It arrives on the main thread like a success, and unlike
// argument errors it comes only after the call has returned.
TEST_F(OrvaneSDKPublicServerTest, ServiceFailuresComeBackOnTheMainQueue) {
  for (const char* path : {kAdPath, kGamePath, kFCMPath}) {
    server.on("POST", path, Response::json({{"code", 500}, {"message", "refused"}}));
  }
  for (Operation operation :
       {Operation::AdStrategy, Operation::GameStrategy, Operation::FCMToken}) {
    auto outcome = run(operation, "app", "U-1");
    EXPECT_EQ(outcome->calls, 1) << pathOf(operation);
    EXPECT_FALSE(outcome->success) << pathOf(operation);
    EXPECT_TRUE(outcome->data.is_null()) << pathOf(operation);
    EXPECT_TRUE(outcome->error) << pathOf(operation);
    EXPECT_TRUE(outcome->onMain) << pathOf(operation);
  }
  EXPECT_TRUE(logged("❌ getAdStrategy 失败"));
  EXPECT_TRUE(logged("❌ getGameStrategy 失败"));
  EXPECT_TRUE(logged("❌ uploadFCMToken 失败"));
}

}  // namespace
}  // namespace orvane
