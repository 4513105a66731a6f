/*
 * Runs the service against a test server and checks the form it sends, the errors it reports and
 * the records it delivers. Each test registers a reply for the path, makes the request, drives the
 * environment until a callback has run and then inspects the recorded Outcome; argument errors
 * need no driving. Several tests first fill the ad-strategy store or the startup configuration, to
 * show afterwards that the game strategy has left them alone.
 */
#include "sdk/ads/strategy/KVGameStrategyService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/StrategyServiceTestSupport.h"

namespace orvane {
namespace {

// Written out again instead of taken from the service, so that a changed path there makes these
// tests fail.
constexpr const char* kPath = "/api/qsdk/gameStrategy";

struct Outcome {
  std::optional<KVGameStrategyResponse> response;
  std::optional<Error> error;
  // Counts both callbacks together, so 1 means exactly one of them ran, once.
  int calls = 0;
};

class KVGameStrategyServiceTest : public test::StrategyServiceTest {
 protected:
  std::shared_ptr<Outcome> request(const std::optional<std::string>& appId,
                                   const std::optional<std::string>& uuid) {
    // Both callbacks share ownership of the outcome, so one that runs late still writes to a live
    // object.
    auto outcome = std::make_shared<Outcome>();
    KVGameStrategyService::sharedService().getGameStrategyWithAppId(
        appId, uuid,
        [outcome](const KVGameStrategyResponse& response) {
          outcome->response = response;
          ++outcome->calls;
        },
        [outcome](const Error& error) {
          outcome->error = error;
          ++outcome->calls;
        });
    return outcome;
  }

  bool drive(const std::shared_ptr<Outcome>& outcome) {
    // The qualified name is needed: the overload here hides the base's drive, which takes the
    // condition to wait for.
    return test::StrategyServiceTest::drive([&] { return outcome->calls > 0; });
  }

  // The answer to one request with `body`.
  std::shared_ptr<Outcome> answered(const Json& body) {
    // The reply has to be registered before the request goes out.
    server.on("POST", kPath, test::Response::json(body));
    auto outcome = request("app", "U-1");
    EXPECT_TRUE(drive(outcome)) << body.dump();
    EXPECT_EQ(outcome->calls, 1) << body.dump();
    return outcome;
  }
};

TEST_F(KVGameStrategyServiceTest, TheRequestIsTheSignedFormOfAppIdAndUuid) {
  auto outcome = answered({{"code", 200}, {"data", Json::array()}});
  const auto fields = onlyRequestFields(kPath);
  EXPECT_EQ(fields.at("app_id"), "app");
  EXPECT_EQ(fields.at("uuid"), "U-1");
  expectSignedForm(fields);
  // Two of the seven are the fields checked above; the other five come from the signed client, so
  // one gained or lost there fails here.
  EXPECT_EQ(fields.size(), 7u);
  // The form is shared with the ad strategy but the path is not.
  EXPECT_TRUE(server.requestsTo("/api/qsdk/adStrategy").empty());
  EXPECT_TRUE(logged("GameStrategy request parameters: "));
  EXPECT_TRUE(logged("GameStrategy request URL: " + server.baseURL() + kPath));
}

TEST_F(KVGameStrategyServiceTest, ArgumentErrorsAreAnsweredAtOnceWithNothingSent) {
  struct Case {
    std::optional<std::string> appId;
    std::optional<std::string> uuid;
    int64_t code;
    const char* message;
  };
  // The last row lacks both values and expects -1001, which fixes the order of the checks: app id
  // first, then uuid.
  for (const Case& c : std::vector<Case>{{"", "U-1", -1001, "appId不能为空"},
                                         {std::nullopt, "U-1", -1001, "appId不能为空"},
                                         {"app", "", -1002, "uuid不能为空"},
                                         {"app", std::nullopt, -1002, "uuid不能为空"},
                                         {std::nullopt, std::nullopt, -1001, "appId不能为空"}}) {
    auto outcome = request(c.appId, c.uuid);
    // The count is already 1 without driving the environment, which proves that the failure
    // callback runs before the call returns.
    ASSERT_EQ(outcome->calls, 1) << c.message;
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, "KVGameStrategyService");
    EXPECT_EQ(outcome->error->code, c.code);
    EXPECT_EQ(outcome->error->localizedDescription(), c.message);
  }
  std::optional<Error> missing;
  // A missing record gives a null task. Capturing the local by reference works only because the
  // callback runs during this call.
  EXPECT_FALSE(KVGameStrategyService::sharedService().getGameStrategyWithRequest(
      std::nullopt, nullptr, [&](const Error& error) { missing = error; }));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->domain, "KVGameStrategyService");
  EXPECT_EQ(missing->code, -1003);
  EXPECT_EQ(missing->localizedDescription(), "请求参数不能为空");
  // With both callbacks empty this must simply return; calling an empty std::function would throw.
  KVGameStrategyService::sharedService().getGameStrategyWithAppId("", "", nullptr, nullptr);
  // Pending work runs first, so that a request sent with a delay would be caught as well.
  env.runUntilIdle();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(KVGameStrategyServiceTest, TheAnswerShapes) {
  struct Case {
    const char* label;
    Json body;
    size_t scenes;
  };
  const Json scene = {{"scene_name", "SCENE_LEVEL_PLAN"}};
  // Every row is a success, because only a body that is not an object or a code other than 200
  // fails. Wrong data merely lowers the scene count: an object in place of the array gives 0, and
  // of "x", 1 and a scene only the scene counts.
  for (const Case& c : std::vector<Case>{
           {"code as text", {{"code", "200"}, {"data", Json::array({scene})}}, 1},
           {"code as number", {{"code", 200}, {"data", Json::array({scene, scene})}}, 2},
           {"data not an array", {{"code", 200}, {"data", scene}}, 0},
           {"no data", {{"code", 200}}, 0},
           {"elements not objects", {{"code", 200}, {"data", Json::array({"x", 1, scene})}}, 1},
       }) {
    auto outcome = answered(c.body);
    // Asserted, since the lines below read through the optional.
    ASSERT_TRUE(outcome->response) << c.label;
    EXPECT_EQ(outcome->response->code, 200) << c.label;
    EXPECT_EQ(outcome->response->data.size(), c.scenes) << c.label;
  }
}

TEST_F(KVGameStrategyServiceTest, AFullAnswerArrivesParsedAndNothingIsStored) {
  // Seeds the ad-strategy store with a known condition, which the end of the test expects to find
  // unchanged.
  test::storeStrategies({test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 2}})});
  // Numbers are sent both as text and as numbers, some members have no field of their own, and the
  // second scene's country has the wrong type, so one body covers conversion, leftovers and
  // fallback.
  const Json body = {
      {"code", 200},
      {"message", "success"},
      {"data",
       Json::array(
           {{{"scene_name", "SCENE_LEVEL_PLAN"},
             {"scene_desc", "levels"},
             {"country", Json::array({"US", "CA"})},
             {"user_type", 1},
             {"channels", Json::array({"Google"})},
             {"strategy",
              Json::array({{{"strategy_id", "g-1"},
                            {"rate", "60"},
                            {"conditions", {{"install_day", "3"}, {"x", 1}, {"cur_level", 4}}},
                            {"actions", {{"level_combine", "1-5"}}}},
                           {{"strategy_id", "g-2"},
                            {"rate", 40},
                            {"conditions", {{"level_interval", "2"}}},
                            {"actions", {{"level_combine", "6-9"}, {"boost", true}}}}})}},
            {{"scene_name", "SCENE_BONUS"}, {"country", "US"}}})}};
  auto outcome = answered(body);
  ASSERT_TRUE(outcome->response);
  const KVGameStrategyResponse& response = *outcome->response;
  EXPECT_EQ(response.message, "success");
  ASSERT_EQ(response.data.size(), 2u);
  const KVGameSceneStrategy& plan = response.data[0];
  EXPECT_EQ(plan.scene_name, Json("SCENE_LEVEL_PLAN"));
  EXPECT_EQ(plan.country, Json::array({"US", "CA"}));
  EXPECT_EQ(plan.channels, Json::array({"Google"}));
  EXPECT_EQ(plan.user_type, 1);
  ASSERT_EQ(plan.strategy.size(), 2u);
  const KVGameStrategy& first = plan.strategy[0];
  // Sent as the text "60".
  EXPECT_EQ(first.rate, 60);
  ASSERT_TRUE(first.conditions);
  EXPECT_EQ(first.conditions->cur_level, Json(4));
  // cur_level has its own field, so only the other two members are left over; install_day went in
  // as the text "3" and comes out as the number 3.
  EXPECT_EQ(first.conditions->additionalConditions, (Json{{"install_day", 3}, {"x", 1}}));
  ASSERT_TRUE(first.actions);
  EXPECT_EQ(first.actions->level_combine, Json("1-5"));
  // With nothing left over the member is absent, not an empty object.
  EXPECT_FALSE(first.actions->additionalActions);
  const KVGameStrategy& second = plan.strategy[1];
  ASSERT_TRUE(second.conditions);
  EXPECT_EQ(second.conditions->level_interval, Json(2));
  EXPECT_FALSE(second.conditions->additionalConditions);
  ASSERT_TRUE(second.actions);
  EXPECT_EQ(second.actions->additionalActions, (Json{{"boost", true}}));
  EXPECT_EQ(response.data[1].country, Json::array()) << "a text is not a list";
  // The wrong type is logged and costs only the country; the scene itself still counts among the
  // two.
  EXPECT_TRUE(logged("[GameStrategy] country字段不是数组类型: US"));
  EXPECT_TRUE(logged("GameStrategy response success: "));
  EXPECT_TRUE(logged("GameStrategy parsed response: "));

  // The answer goes only to the caller.
  EXPECT_EQ(KVAdStrategyManager::sharedManager().getConditionForScene(9), (Json{{"cur_level", 2}}));
  // The scene that just arrived must be unknown to the ad-strategy manager.
  EXPECT_FALSE(KVAdStrategyManager::sharedManager().getEnabledStrategyConditionsForSceneName(
      "SCENE_LEVEL_PLAN"));
}

TEST_F(KVGameStrategyServiceTest, ARefusedAnswerFailsWithTheServersText) {
  auto outcome = answered({{"code", 500}, {"message", "busy"}, {"data", Json::array()}});
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->domain, "KVGameStrategyService");
  // The error carries the server's own code, not one of the service's negative ones.
  EXPECT_EQ(outcome->error->code, 500);
  EXPECT_EQ(outcome->error->localizedDescription(), "服务器返回错误: busy (code: 500)");
  EXPECT_TRUE(logged("GameStrategy request failed: 服务器返回错误: busy (code: 500)"));

  // A code sent as text is converted before it is compared and reported. The body has no message,
  // so the text between the colon and the bracket is empty and two spaces remain.
  auto textCode = answered({{"code", "403"}});
  ASSERT_TRUE(textCode->error);
  EXPECT_EQ(textCode->error->code, 403);
  EXPECT_EQ(textCode->error->localizedDescription(), "服务器返回错误:  (code: 403)");
  // Covers both refusals above: neither may record a fallback event.
  EXPECT_TRUE(fallbackEvents().empty());
}

TEST_F(KVGameStrategyServiceTest, AnAnswerThatIsNotAnObjectFails) {
  // Valid JSON, but an array, so responseFromDictionary gives none and the answer counts as
  // malformed.
  auto outcome = answered(Json::array({1, 2}));
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->domain, "KVGameStrategyService");
  EXPECT_EQ(outcome->error->code, -1004);
  EXPECT_EQ(outcome->error->localizedDescription(), "响应数据解析失败");
  EXPECT_TRUE(logged("GameStrategy response parsing failed: "));
}

TEST_F(KVGameStrategyServiceTest, ATransportFailureGoesStraightToTheFailureBlock) {
  // The stored scene names the type MAX while the configuration below is given only a new-user
  // day. The checks at the end can therefore tell whether the failure caused stored strategies to
  // be applied.
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 2}}),
       test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "MAX"}})});
  KVSDKStartupConfig stored;
  stored.sdk_config_new_user_day = 4;
  KVSDKStartupConfigManager::sharedManager().applySDKStartupConfig(stored);
  server.on("POST", kPath, test::Response::text("down", 503));
  // Not made through answered(), which would register a JSON reply in place of the 503.
  auto outcome = request("app", "U-1");
  ASSERT_TRUE(drive(outcome));
  EXPECT_EQ(outcome->calls, 1);
  ASSERT_TRUE(outcome->error);
  EXPECT_FALSE(outcome->response);
  // The response brought its own error, so transportError did not build one in the service's
  // domain.
  EXPECT_NE(outcome->error->domain, "KVGameStrategyService") << "the network's own error";
  EXPECT_TRUE(logged("GameStrategy network error: " + outcome->error->localizedDescription()));

  EXPECT_TRUE(fallbackEvents().empty());
  EXPECT_EQ(KVAdStrategyManager::sharedManager().getConditionForScene(9), (Json{{"cur_level", 2}}));
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getNewUserDay(), 4) << "no switches applied";
  // Would differ if the stored scene's MAX had been applied.
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration(), "IS&MAX");
}

}  // namespace
}  // namespace orvane
