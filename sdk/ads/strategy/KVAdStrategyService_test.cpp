/*
 * Runs the shared ad strategy service against a scripted test server and checks what the caller,
 * the strategy store and the fallback events show afterwards. A test scripts the answer for one
 * path, starts a request through the fixture, then drives the environment until a callback has
 * fired. The callback also takes a snapshot of the shared managers, so a test can tell what was
 * already in place at that moment from what came later. Tests that need older strategies store
 * them before the request starts.
 */
#include "sdk/ads/strategy/KVAdStrategyService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/URLSession.h"
#include "sdk/ads/strategy/KVAdStrategyManager.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/support/AdStrategyTestSupport.h"
#include "testing/support/StrategyServiceTestSupport.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;

constexpr const char* kPath = "/api/qsdk/adStrategy";

// What one request ended in.
struct Outcome {
  // Filled by the success callback; the failure callback fills error instead.
  std::optional<KVAdStrategyResponse> response;
  std::optional<Error> error;
  // Both callbacks raise this one counter, so a value of 1 means that exactly one of them ran, and
  // ran once.
  int calls = 0;
  // Noted when the outcome arrived.
  std::string sdkTypeThen;
  // Compared with the events read after the drive, this shows whether the event came before or
  // after the callback.
  size_t fallbackEventsThen = 0;
  std::optional<Json> winConditionsThen;
};

// Adds to the service fixture a request that records its own outcome and a drive that waits for
// that outcome.
class KVAdStrategyServiceTest : public test::StrategyServiceTest {
 protected:
  std::shared_ptr<Outcome> request(const std::optional<std::string>& appId,
                                   const std::optional<std::string>& uuid) {
    // Held by the test and by both callbacks, so a callback that runs after the test has dropped
    // its pointer still writes to a live object.
    auto outcome = std::make_shared<Outcome>();
    // Reads the managers while the callback is running. The same reads made after the drive could
    // not prove any order.
    auto note = [outcome] {
      ++outcome->calls;
      outcome->sdkTypeThen = KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration();
      outcome->fallbackEventsThen = fallbackEvents().size();
      outcome->winConditionsThen = KVAdStrategyManager::sharedManager().getConditionForScene(9);
    };
    KVAdStrategyService::sharedService().getAdStrategyWithAppId(
        appId, uuid,
        [outcome, note](const KVAdStrategyResponse& response) {
          outcome->response = response;
          note();
        },
        [outcome, note](const Error& error) {
          outcome->error = error;
          note();
        });
    return outcome;
  }

  bool drive(const std::shared_ptr<Outcome>& outcome) {
    // The base class name is needed here: this overload hides the base's drive, and an unqualified
    // call with a predicate would not compile.
    return test::StrategyServiceTest::drive([&] { return outcome->calls > 0; });
  }
};

TEST_F(KVAdStrategyServiceTest, TheRequestIsTheSignedFormOfAppIdAndUuid) {
  server.on("POST", kPath, test::Response::json(test::strategyAnswer(Json::array())));
  auto outcome = request("app-7", "U-1");
  ASSERT_TRUE(drive(outcome));
  const auto fields = onlyRequestFields(kPath);
  EXPECT_EQ(fields.at("app_id"), "app-7");
  EXPECT_EQ(fields.at("uuid"), "U-1");
  expectSignedForm(fields);
  // With app_id and uuid checked by name, five more fields remain. The exact total makes the test
  // fail when a field is added or lost.
  EXPECT_EQ(fields.size(), 7u);
}

TEST_F(KVAdStrategyServiceTest, ArgumentErrorsSendNothing) {
  struct Case {
    std::optional<std::string> appId;
    std::optional<std::string> uuid;
    int64_t code;
    const char* message;
  };
  // Absent and empty values give the same error. The last row has both values empty and expects
  // -1001, which fixes that appId is checked before uuid.
  for (const Case& c : std::vector<Case>{{"", "U-1", -1001, "appId不能为空"},
                                         {std::nullopt, "U-1", -1001, "appId不能为空"},
                                         {"app", "", -1002, "uuid不能为空"},
                                         {"app", std::nullopt, -1002, "uuid不能为空"},
                                         {"", "", -1001, "appId不能为空"}}) {
    auto outcome = request(c.appId, c.uuid);
    // Nothing was driven since the request, so the error callback must have run inside the call
    // itself.
    ASSERT_EQ(outcome->calls, 1) << "at once";
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, "KVAdStrategyService");
    EXPECT_EQ(outcome->error->code, c.code);
    EXPECT_EQ(outcome->error->localizedDescription(), c.message);
  }
  std::optional<Error> missing;
  // The lambda writes to a local by reference, which suits a callback that runs before the call
  // returns.
  KVAdStrategyService::sharedService().getAdStrategyWithRequest(
      std::nullopt, nullptr, [&](const Error& error) { missing = error; });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, -1003);
  EXPECT_EQ(missing->localizedDescription(), "请求参数不能为空");
  // Missing callbacks are simply not called.
  KVAdStrategyService::sharedService().getAdStrategyWithAppId("", "", nullptr, nullptr);
  // Lets pending work finish first; otherwise a request sent a little later would escape the check
  // below.
  env.runUntilIdle();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(KVAdStrategyServiceTest, ASuccessfulAnswerReachesTheStoreBeforeTheCaller) {
  server.on("POST", kPath,
            test::Response::json(test::strategyAnswer(
                {test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 4}})})));
  auto outcome = request("app", "U-1");
  ASSERT_TRUE(drive(outcome));
  ASSERT_TRUE(outcome->response);
  EXPECT_EQ(outcome->response->data.size(), 1u);
  // Uses the condition noted inside the callback. Asking the manager here would also pass if the
  // store were filled after the caller was told.
  EXPECT_EQ(outcome->winConditionsThen, (Json{{"cur_level", 4}}));
  EXPECT_TRUE(fallbackEvents().empty());
}

TEST_F(KVAdStrategyServiceTest, AnEmptySceneListIsStillHandedToTheStore) {
  // Code 200 with no scenes counts as a success, so the response callback is expected and not the
  // error one.
  server.on("POST", kPath, test::Response::json({{"code", 200}, {"data", Json::array()}}));
  auto outcome = request("app", "U-1");
  ASSERT_TRUE(drive(outcome));
  ASSERT_TRUE(outcome->response);
  EXPECT_TRUE(outcome->response->data.empty());
  EXPECT_TRUE(KVAdStrategyManager::sharedManager().sceneStrategies().empty());
}

TEST_F(KVAdStrategyServiceTest, ARefusedAnswerFailsWithTheServersText) {
  // Gives the store known content, so the checks at the end can show that a refusal neither
  // replaces the stored condition nor applies the stored switches.
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_INTER_LEVEL_WIN", {{"cur_level", 2}}),
       test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "MAX"}})});
  // The 500 is the code inside a JSON body that arrives normally, not an HTTP status. That is why
  // no fallback event is expected, unlike the 503 test below.
  server.on("POST", kPath,
            test::Response::json({{"code", 500}, {"message", "busy"}, {"data", Json::array()}}));
  auto outcome = request("app", "U-1");
  ASSERT_TRUE(drive(outcome));
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->domain, "KVAdStrategyService");
  EXPECT_EQ(outcome->error->code, 500);
  EXPECT_EQ(outcome->error->localizedDescription(), "服务器返回错误: busy (code: 500)");
  EXPECT_TRUE(fallbackEvents().empty());
  EXPECT_EQ(KVAdStrategyManager::sharedManager().getConditionForScene(9), (Json{{"cur_level", 2}}));
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getSDKTypeConfiguration(), "IS&MAX")
      << "no switches applied";
}

// Both bodies are valid JSON, so they pass the decoder and the service itself has to refuse them,
// with its own code -1004.
TEST_F(KVAdStrategyServiceTest, AnAnswerThatIsNotAnObjectFails) {
  // (A bare text or number is refused by the client's decoder already, as a failed request.)
  for (const Json& body : {Json::array({1, 2}), Json::array()}) {
    server.on("POST", kPath, test::Response::json(body));
    auto outcome = request("app", "U-1");
    ASSERT_TRUE(drive(outcome)) << body.dump();
    ASSERT_TRUE(outcome->error) << body.dump();
    EXPECT_EQ(outcome->error->code, -1004);
    EXPECT_EQ(outcome->error->localizedDescription(), "响应数据解析失败");
  }
  EXPECT_TRUE(fallbackEvents().empty());
}

TEST_F(KVAdStrategyServiceTest, ATimeOutReportsTheFallbackAndStoresTheSwitchesBeforeFailing) {
  test::storeStrategies(
      {test::enabledSceneJson("SCENE_SDK_CONFIG", {{"sdk_config_sdk_type", "MAX"}})});
  server.on("POST", kPath, test::Response::json(test::strategyAnswer(Json::array())).held());
  // Held requests never answer: virtual time need not wait long for them.
  env.scheduler().setSettlePeriod(milliseconds(100));
  auto outcome = request("app", "U-1");
  ASSERT_TRUE(drive(outcome));
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->code, platform::NSURLErrorTimedOut);
  // Two or more arrivals at the path mean a first attempt and at least one retry before the error
  // reached the caller.
  EXPECT_GE(server.requestsTo(kPath).size(), 2u) << "the client retried first";

  const auto events = fallbackEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["w_interface_path"], "/api/qsdk/adStrategy");
  // No HTTP status ever arrived, so the event carries 0; the 503 test below shows the other case.
  EXPECT_EQ(events[0]["w_http_code"], 0);
  EXPECT_EQ(events[0]["w_http_msg"], outcome->error->localizedDescription());
  EXPECT_EQ(events[0]["w_action"], "apply_default_sdk_config");
  // The event and the switches the manager could build came first.
  EXPECT_EQ(outcome->fallbackEventsThen, 1u);
  // "MAX" comes from the scene stored at the start of the test; without it the value would be the
  // default "IS&MAX".
  EXPECT_EQ(outcome->sdkTypeThen, "MAX");
  // Held answers are let go only after the checks, so none can arrive while the outcome is
  // examined.
  server.releaseAll();
}

TEST_F(KVAdStrategyServiceTest, AServerErrorStatusCarriesItsCode) {
  server.on("POST", kPath, test::Response::text("down", 503));
  auto outcome = request("app", "U-1");
  ASSERT_TRUE(drive(outcome));
  ASSERT_TRUE(outcome->error);
  const auto events = fallbackEvents();
  ASSERT_EQ(events.size(), 1u);
  // Here a status did arrive, and the event carries it in place of the 0 of a time-out.
  EXPECT_EQ(events[0]["w_http_code"], 503);
  // Before the first answer the built-in start-up strategy gives the manager's defaults.
  EXPECT_EQ(outcome->sdkTypeThen, "IS&MAX");
  EXPECT_EQ(KVSDKStartupConfigManager::sharedManager().getNewUserDay(), 7);
}

}  // namespace
}  // namespace orvane
