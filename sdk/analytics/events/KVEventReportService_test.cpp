#include "sdk/analytics/events/KVEventReportService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UUID.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Keychain.h"
#include "sdk/analytics/events/KVEventAddRequest.h"
#include "sdk/analytics/events/KVEventPayload.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/support/EventsTestSupport.h"

namespace orvane {
namespace {

using test::kAddPath;
using test::kInitPath;

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// MARK: - Records

TEST(KVEventReportConfigTest, ReadsCamelThenSnakeKeysAndNumericTexts) {
  struct Case {
    const char* json;
    std::vector<std::string> names;
    int64_t period;
    int64_t batch;
  };
  const Case cases[] = {
      {R"({"immediateEventNames":["a","",3,"b"],"periodSeconds":20,"batchSize":5})",
       {"a", "b"},
       20,
       5},
      {R"({"immediate_event_names":["x"],"period_seconds":"12","batch_size":7.9})", {"x"}, 12, 7},
      {R"({"immediateEventNames":"no","immediate_event_names":["y"],"periodSeconds":"20"})",
       {"y"},
       20,
       0},
      {R"({"periodSeconds":true,"batchSize":"many"})", {}, 0, 0},
      {R"({"batchSize":1e300})", {}, 0, INT64_MAX},
  };
  for (const auto& c : cases) {
    auto config = KVEventReportConfig::configFromDictionary(Json::parse(c.json));
    ASSERT_TRUE(config.has_value()) << c.json;
    EXPECT_EQ(config->immediateEventNames, c.names) << c.json;
    EXPECT_EQ(config->periodSeconds, c.period) << c.json;
    EXPECT_EQ(config->batchSize, c.batch) << c.json;
  }
  EXPECT_FALSE(KVEventReportConfig::configFromDictionary(Json::array()).has_value());
  EXPECT_NE(KVEventReportConfig({std::vector<std::string>{"a"}}, 30, 15)
                .description()
                .find("immediate=[\"a\"] period=30 batch=15"),
            std::string::npos);
}

TEST(KVEventResponseTest, InitAcceptsZeroAndAddDoesNot) {
  auto init = KVEventInitResponse::responseFromDictionary(Json::parse(
      R"({"code":"0","data":{"reportConfig":7,"report_config":{"batchSize":3},"trace_id":"t"}})"));
  ASSERT_TRUE(init.has_value());
  EXPECT_TRUE(init->isSuccess());
  EXPECT_EQ(init->message, "");
  ASSERT_TRUE(init->data && init->data->reportConfig);
  EXPECT_EQ(init->data->reportConfig->batchSize, 3);
  EXPECT_EQ(init->data->traceId, "t");

  auto add = KVEventAddResponse::responseFromDictionary(
      Json::parse(R"({"code":0,"message":"m","data":{"x":1},"traceId":"a"})"));
  ASSERT_TRUE(add.has_value());
  EXPECT_FALSE(add->isSuccess());
  EXPECT_FALSE(add->data.has_value());
  EXPECT_EQ(add->traceId, "a");
  EXPECT_TRUE(KVEventAddResponse::responseFromDictionary({{"code", 200}})->isSuccess());
  EXPECT_FALSE(KVEventAddResponse::responseFromDictionary("text").has_value());
}

TEST(KVEventPayloadTest, WireFormKeepsTypedFieldsAndMapsAttributeKeys) {
  const Json attributes = Json::parse(R"({
    "level_time": 30, "level_progress": "80", "ad_unit_id": "unit-1", "duration": 4.7,
    "eventName": "hijack", "event_time": 5, "ad_scene": "first", "adScene": "second",
    "w_level_id": 9, "level_id": 3, "storage_time": 11, "nothing": null})");
  auto payload = KVEventPayload::payloadWithName("level_win", 1234, attributes);
  ASSERT_TRUE(payload.has_value());
  EXPECT_TRUE(platform::UUID::isValid(payload->eventUUID));
  const Json wire = payload->toDictionary();
  EXPECT_EQ(keysOf(wire),
            (std::vector<std::string>{"eventName", "eventUuid", "eventTime", "duration",
                                      "levelTime", "levelProgress", "adUnitId", "adScene",
                                      "w_level_id", "levelId", "storageTime"}));
  EXPECT_EQ(wire["eventName"], "level_win");
  EXPECT_EQ(wire["eventTime"], 1234);
  EXPECT_EQ(wire["duration"], 4);
  EXPECT_EQ(wire["levelTime"], 30);
  EXPECT_EQ(wire["levelProgress"], 80);
  EXPECT_EQ(wire["adScene"], "first");
  EXPECT_EQ(wire["levelId"], 3);
  EXPECT_FALSE(KVEventPayload::payloadWithName("", 1, attributes).has_value());
}

TEST(KVEventPayloadTest, MergeOverridesOnlyWhenAskedAndSkipsReservedKeys) {
  auto payload = KVEventPayload::payloadWithName("e", 1, {{"a", 1}, {"b", 2}});
  payload->mergeAdditionalAttributes({{"a", 10}, {"c", 3}, {"eventName", "x"}, {"n", nullptr}},
                                     false);
  EXPECT_TRUE(sameJson(payload->rawAttributes, {{"a", 1}, {"b", 2}, {"c", 3}}));
  payload->mergeAdditionalAttributes({{"a", 10}}, true);
  EXPECT_EQ(payload->rawAttributes["a"], 10);
  payload->removeAttributesForKeys({"a", "b", "c"});
  EXPECT_TRUE(payload->rawAttributes.is_null());
}

class ReadBackTest : public test::OrvaneTest {};

TEST_F(ReadBackTest, CachedElementKeepsItsIdAndGetsTheTimeWhenItHasNone) {
  const Json element = Json::parse(R"({"eventName":"app_start","eventUuid":"KEEP-ME",
    "eventTime":0,"levelTime":5,"level_time":6,"custom":"v"})");
  auto payload = KVEventPayload::payloadFromDictionary(element);
  ASSERT_TRUE(payload.has_value());
  EXPECT_EQ(payload->eventUUID, "KEEP-ME");
  EXPECT_EQ(payload->eventTime, test::TestEnvironment::kStartWallMillis);
  EXPECT_EQ(payload->levelTime, 5);
  EXPECT_TRUE(sameJson(payload->rawAttributes, {{"custom", "v"}}));
  EXPECT_FALSE(KVEventPayload::payloadFromDictionary({{"eventName", ""}}).has_value());
  EXPECT_EQ(
      KVEventPayload::payloadFromDictionary({{"event_name", "n"}, {"eventTime", -3}})->eventTime,
      test::TestEnvironment::kStartWallMillis);
}

TEST(KVEventAddRequestTest, BodyOrderSkipsEmptiesAndSignsWithoutEventsOrEmptyTexts) {
  KVEventAddRequest request;
  request.appName = "";  // sent, never signed
  request.appId = "app-77";
  request.bundleId = "com.orvane.demo";
  request.appVersion = "2.4.1";
  request.sdkVersion = "1.2.3";
  request.sdkType = "S";
  request.adSdk = "IS";
  request.uuid = "u";
  request.distinctId = "d";
  request.adjustId = "j";
  request.installTime = 1700000000000;
  request.network = "Organic";
  request.screenHeight = 2532;
  request.screenWidth = 1170;
  request.events.push_back(*KVEventPayload::payloadWithName("e", 5, Json::object()));
  request.ts = 1767225600000;
  request.signKey = test::kSignKey;

  const Json body = request.toDictionary();
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{
                              "appName", "appId", "bundleId", "appVersion", "sdkVersion", "sdkType",
                              "adSdk", "uuid", "distinctId", "adjustId", "installTime", "network",
                              "screenHeight", "screenWidth", "events", "ts", "sign"}));
  const std::string expected =
      "adSdk=IS&adjustId=j&appId=app-77&appVersion=2.4.1&bundleId=com.orvane.demo&distinctId=d&"
      "installTime=1700000000000&network=Organic&screenHeight=2532&screenWidth=1170&sdkType=S&"
      "sdkVersion=1.2.3&ts=1767225600000&uuid=u&key=EvtSignKey-16chr";
  EXPECT_EQ(KVEventAddRequest::signingStringForBody(body, test::kSignKey), expected);
  EXPECT_EQ(body["sign"], KVEncryptUtils::md5(expected));
  EXPECT_EQ(body["sign"].get<std::string>().size(), 32u);

  request.signKey.clear();
  EXPECT_FALSE(request.toDictionary().contains("sign"));
}

// MARK: - The service against a local event server

class KVEventReportServiceTest : public test::EventPipelineTest {
 protected:
  std::optional<KVEventAddRequest> addRequest() {
    KVEventAddRequest request;
    request.appName = "Orvane Demo";
    request.uuid = "user-1";
    request.events.push_back(
        *KVEventPayload::payloadWithName("level_win", 1000, {{"level_id", 3}, {"w_x", "y"}}));
    request.ts = 42;
    request.signKey = test::kSignKey;
    return request;
  }

  struct Outcome {
    int successes = 0;
    std::vector<Error> failures;
  };
  std::shared_ptr<Outcome> report(const std::optional<KVEventAddRequest>& request) {
    auto outcome = std::make_shared<Outcome>();
    KVEventReportService::sharedService().reportEventsWithRequest(
        request, [outcome](const KVEventAddResponse&) { ++outcome->successes; },
        [outcome](const Error& error) { outcome->failures.push_back(error); });
    return outcome;
  }
};

TEST_F(KVEventReportServiceTest, AddBodyArrivesAsBuiltWithTheLoginTokenAsBearer) {
  const std::string token = "login-access-token-abcdefgh-1234";
  KVAPIManager::sharedManager().saveLoginInfo({{"uuid", "user-1"}, {"access_token", token}});
  auto request = addRequest();
  auto outcome = report(request);
  ASSERT_TRUE(waitForAdds(1));
  ASSERT_TRUE(env.runUntil([&] { return outcome->successes == 1; }));

  const auto sent = server.requestsTo(kAddPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, request->toDictionary().dump());
  const Json body = Json::parse(sent[0].body);
  EXPECT_EQ(body["events"][0].dump(), R"({"eventName":"level_win","eventUuid":")" +
                                          request->events[0].eventUUID +
                                          R"(","eventTime":1000,"levelId":3,"w_x":"y"})");
  EXPECT_EQ(body["sign"],
            KVEncryptUtils::md5(KVEventAddRequest::signingStringForBody(body, test::kSignKey)));
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token);

  env.runUntilIdle();
  EXPECT_TRUE(
      env.log().contains("Authorization指纹(header_build) source=loginAccessToken "
                         "raw={len=32,prefix=login-,suffix=1234} "
                         "normalized={len=39,prefix=Bearer,suffix=1234}"));
  for (const auto& line : env.log().lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(KVEventReportServiceTest, BearerHeaderRules) {
  struct Case {
    std::string memoryToken;
    std::optional<std::string> header;
  };
  const Case cases[] = {
      {"", std::string("Bearer ") + test::kConfigToken},  // the configuration's token
      {"  memory-token-value-0001 \n", "Bearer memory-token-value-0001"},
      {"Bearer already-prefixed-token", "Bearer already-prefixed-token"},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    if (!c.memoryToken.empty()) KVEventReportService::setAuthorizationToken(c.memoryToken);
    server.clearRequests();
    report(addRequest());
    ASSERT_TRUE(waitForAdds(1));
    EXPECT_EQ(server.requestsTo(kAddPath)[0].header("Authorization"), c.header) << c.memoryToken;
  }
  EXPECT_EQ(KVEventReportService::normalizedAuthorizationValue("\t x \n"), "Bearer x");
}

TEST_F(KVEventReportServiceTest, RefusalsFailAtOnceWithoutSending) {
  auto empty = addRequest();
  empty->events.clear();
  auto noKey = addRequest();
  noKey->signKey.clear();
  EXPECT_EQ(report(std::nullopt)->failures.at(0).code, -1100);
  EXPECT_EQ(report(empty)->failures.at(0).code, -1100);
  EXPECT_EQ(report(noKey)->failures.at(0).localizedDescription(), "缺少签名密钥");

  KVAPIManager::sharedManager().setIsRefreshingLoginToken(true);
  const auto refused = report(addRequest());
  ASSERT_EQ(refused->failures.size(), 1u);
  EXPECT_EQ(refused->failures[0].code, -1201);
  EXPECT_EQ(refused->failures[0].domain, "KVEventReportServiceErrorDomain");
  std::vector<Error> initFailures;
  EXPECT_EQ(KVEventReportService::sharedService().initializeEventReportingWithAppId(
                "app", "krt", nullptr, [&](const Error& error) { initFailures.push_back(error); }),
            nullptr);
  ASSERT_EQ(initFailures.size(), 1u);
  EXPECT_EQ(initFailures[0].localizedDescription(), "登录Token刷新中，暂不发起事件初始化");
  settle();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(KVEventReportServiceTest, UnauthorizedAnswerAsksForASilentLogin) {
  server.on("POST", kAddPath, test::Response::json({{"code", 401}}));
  std::atomic<int> posts{0};
  bool onMain = false;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "KVForceSilentLoginNotification", nullptr, [&](const platform::Notification&) {
        ++posts;
        onMain = platform::dispatch::isMainThread();
      });
  auto outcome = report(addRequest());
  ASSERT_TRUE(env.runUntil([&] { return posts.load() == 1 && !outcome->failures.empty(); }));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(outcome->failures[0].code, 401);
  EXPECT_EQ(outcome->failures[0].localizedDescription(), "授权过期");
  platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(KVEventReportServiceTest, SignedInElsewhereShowsOneDialogAndNeverResendsAnAdd) {
  test::FakeSlice<test::RecordingLoginDialog> dialog;
  server.on("POST", kAddPath, test::Response::json({{"code", 5003}, {"message", "elsewhere"}}));
  auto first = report(addRequest());
  auto second = report(addRequest());
  ASSERT_TRUE(env.runUntil([&] { return first->failures.size() + second->failures.size() == 2; }));
  settle();
  EXPECT_EQ(dialog->shown(), 1);
  EXPECT_EQ(first->failures[0].code, 5003);
  EXPECT_EQ(second->failures[0].localizedDescription(), "elsewhere");
  EXPECT_TRUE(KVEventReportService::sharedService().isShowing5003Dialog());

  server.on("POST", kAddPath, test::Response::json({{"code", 200}}));
  dialog->finish(true);
  settle();
  EXPECT_FALSE(KVEventReportService::sharedService().isShowing5003Dialog());
  EXPECT_EQ(server.requestsTo(kAddPath).size(), 2u) << "the pipeline owns the retry";
  EXPECT_EQ(first->successes + second->successes, 0);
}

TEST_F(KVEventReportServiceTest, SignedInElsewhereResendsTheInitAfterTheDialog) {
  test::FakeSlice<test::RecordingLoginDialog> dialog;
  server.on("POST", kInitPath, test::Response::json({{"code", 5003}}));
  int successes = 0;
  std::vector<Error> failures;
  KVEventReportService::sharedService().initializeEventReportingWithAppId(
      "app-77", "", [&](const KVEventInitResponse&) { ++successes; },
      [&](const Error& error) { failures.push_back(error); });
  ASSERT_TRUE(env.runUntil([&] { return dialog->shown() == 1; }));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].localizedDescription(), "账号已在其他设备登录");

  server.on("POST", kInitPath, test::Response::json(initAnswer()));
  dialog->finish(true);
  ASSERT_TRUE(env.runUntil([&] { return successes == 1; }));
  const auto sent = server.requestsTo(kInitPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].body, R"({"appId":"app-77"})");
  settle();
  EXPECT_TRUE(manager().snapshot().eventInitReady);
  EXPECT_EQ(manager().traceId(), "t-1");
}

TEST_F(KVEventReportServiceTest, MissingDialogClearsTheFlag) {
  server.on("POST", kAddPath, test::Response::json({{"code", 5003}}));
  auto outcome = report(addRequest());
  ASSERT_TRUE(env.runUntil([&] { return !outcome->failures.empty(); }));
  settle();
  EXPECT_FALSE(KVEventReportService::sharedService().isShowing5003Dialog());
}

TEST_F(KVEventReportServiceTest, AnswerShapesAndBaseURL) {
  KVEventReportService::configureWithBaseURL(server.baseURL() + "/event//");
  EXPECT_EQ(KVEventReportService::sharedService().resolvedBaseURL(), server.baseURL() + "/event");
  struct Case {
    test::Response answer;
    int64_t code;
    std::string text;
  };
  const Case cases[] = {
      {test::Response::text("[1]"), -1102, "事件上报响应格式错误"},
      {test::Response::json({{"code", 0}}), 0, "事件上报失败"},
      {test::Response::json({{"code", 1003}, {"message", "bad"}}), 1003, "bad"},
  };
  for (const auto& c : cases) {
    server.on("POST", kAddPath, c.answer);
    auto outcome = report(addRequest());
    ASSERT_TRUE(env.runUntil([&] { return !outcome->failures.empty(); }));
    EXPECT_EQ(outcome->failures[0].code, c.code);
    EXPECT_EQ(outcome->failures[0].localizedDescription(), c.text);
  }
  server.on("POST", kAddPath, test::Response::dropped());
  auto outcome = report(addRequest());
  ASSERT_TRUE(env.runUntil([&] { return !outcome->failures.empty(); }));
  EXPECT_NE(outcome->failures[0].code, 0);
}

}  // namespace
}  // namespace orvane
