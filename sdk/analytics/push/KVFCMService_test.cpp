#include "sdk/analytics/push/KVFCMService.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/base/Description.h"
#include "sdk/foundation/api/LXHTTPService.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/NetTestSupport.h"

namespace orvane {
namespace {

constexpr const char* kToken = "fcm-token-0123456789abcdefghijklmnopqrstuvwxyz";

class KVFCMServiceTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    LXHTTPService::configureWithProductionURL(server.baseURL(), server.baseURL(), "K3y", "1.5",
                                              "2.0");
    LXHTTPService::switchToProduction();
  }
  void TearDown() override { server.stop(); }

  struct Outcome {
    std::optional<KVFCMResponse> response;
    std::optional<Error> error;
    bool done() const { return response || error; }
  };

  Outcome upload(const std::optional<std::string>& appId, const std::optional<std::string>& uuid,
                 const std::optional<std::string>& token) {
    Outcome outcome;
    KVFCMService::sharedService().uploadFCMTokenWithAppId(
        appId, uuid, token, [&](const KVFCMResponse& r) { outcome.response = r; },
        [&](const Error& e) { outcome.error = e; });
    EXPECT_TRUE(env.runUntil([&] { return outcome.done(); }));
    env.runUntilIdle();
    return outcome;
  }

  std::map<std::string, std::string> lastForm() {
    std::map<std::string, std::string> fields;
    auto requests = server.requestsTo("/api/qsdk/fcm");
    if (requests.empty()) return fields;
    for (auto& [name, value] : test::decodeForm(requests.back().body)) fields[name] = value;
    return fields;
  }

  test::HttpTestServer server;
};

TEST_F(KVFCMServiceTest, ChecksRunInOrderFailAtOnceAndSendNothing) {
  struct Case {
    std::optional<std::string> appId, uuid, token;
    int64_t code;
    const char* description;
    const char* line;
  };
  const Case cases[] = {
      {"", "U-1", kToken, -1001, "app_id不能为空", "FCM upload failed: app_id is required"},
      {std::nullopt, std::nullopt, std::nullopt, -1001, "app_id不能为空", "app_id is required"},
      {"app", "", "", -1002, "uuid不能为空", "FCM upload failed: uuid is required"},
      {"app", "U-1", "", -1003, "fcm_token不能为空", "FCM upload failed: fcm_token is required"},
      {"app", "U-1", std::nullopt, -1003, "fcm_token不能为空", "fcm_token is required"},
  };
  for (const auto& c : cases) {
    std::optional<Error> error;
    bool succeeded = false;
    auto task = KVFCMService::sharedService().uploadFCMTokenWithAppId(
        c.appId, c.uuid, c.token, [&](const KVFCMResponse&) { succeeded = true; },
        [&](const Error& e) { error = e; });
    EXPECT_EQ(task, nullptr);
    ASSERT_TRUE(error) << c.description << " comes back before the call returns";
    EXPECT_EQ(error->domain, "KVFCMService");
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->localizedDescription(), c.description);
    EXPECT_FALSE(succeeded);
    env.runUntilIdle();
    EXPECT_TRUE(env.log().contains(c.line));
  }
  std::optional<Error> error;
  EXPECT_EQ(KVFCMService::sharedService().uploadFCMTokenWithRequest(
                std::nullopt, nullptr, [&](const Error& e) { error = e; }),
            nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, -1000);
  EXPECT_EQ(error->localizedDescription(), "FCM上传请求参数不能为空");
  // A missing callback is skipped.
  EXPECT_EQ(KVFCMService::sharedService().uploadFCMTokenWithAppId("", "", "", nullptr, nullptr),
            nullptr);
  env.runUntilIdle();
  EXPECT_TRUE(server.requestsTo("/api/qsdk/fcm").empty());
}

TEST_F(KVFCMServiceTest, PostsTheSignedFormAndNeverLogsTheToken) {
  server.on("POST", "/api/qsdk/fcm",
            test::Response::json({{"code", 200}, {"message", "ok"}, {"trace_id", "t1"}}));
  auto outcome = upload("app-7", "U-1", kToken);
  ASSERT_TRUE(outcome.response);
  auto fields = lastForm();
  EXPECT_EQ(fields["app_id"], "app-7");
  EXPECT_EQ(fields["uuid"], "U-1");
  EXPECT_EQ(fields["fcm_token"], kToken);
  EXPECT_FALSE(fields["sign"].empty());
  EXPECT_FALSE(env.log().contains(kToken));
  // The identity appears only as its fingerprint (three characters: length only).
  EXPECT_TRUE(env.log().contains(
      "Starting FCM token upload request for app_id: app-7, uuid: len=3,prefix=,suffix="));
  EXPECT_FALSE(env.log().contains("U-1"));
}

TEST_F(KVFCMServiceTest, RequestWithEmptyFieldsGoesOutAsItIs) {
  server.on("POST", "/api/qsdk/fcm", test::Response::json({{"code", 200}}));
  bool answered = false;
  KVFCMService::sharedService().uploadFCMTokenWithRequest(
      KVFCMRequest::requestWithAppId("", "", ""), [&](const KVFCMResponse&) { answered = true; },
      [&](const Error&) { answered = true; });
  ASSERT_TRUE(env.runUntil([&] { return answered; }));
  auto fields = lastForm();
  ASSERT_EQ(fields.count("app_id"), 1u);
  EXPECT_EQ(fields["app_id"], "");
  EXPECT_EQ(fields["uuid"], "");
  EXPECT_EQ(fields["fcm_token"], "");
}

TEST_F(KVFCMServiceTest, AnswerShapesDecideSuccessOrFailure) {
  struct Case {
    const char* name;
    test::Response answer;
    bool success;
    int64_t code;
    std::string message;
  };
  const Case cases[] = {
      {"envelope 200", test::Response::json({{"code", 200}, {"message", "ok"}, {"trace_id", "t1"}}),
       true, 200, "ok"},
      {"server refusal", test::Response::json({{"code", 1001}, {"message", "bad"}}), false, 1001,
       "bad"},
      {"no code", test::Response::json({{"message", "m"}}), false, 0, "m"},
      {"no message", test::Response::json({{"code", 503}}), false, 503, "FCM令牌上传失败"},
      {"array body", test::Response::json(Json::array({1, 2})), false, 200, "响应数据格式错误"},
      {"array body, other status", test::Response::json(Json::array(), 201), false, 201,
       "响应数据格式错误"},
      {"string code", test::Response::json({{"code", "200"}, {"message", "ok"}}), true, 200, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", "/api/qsdk/fcm", c.answer);
    auto outcome = upload("app", "U-1", kToken);
    if (c.success) {
      ASSERT_TRUE(outcome.response);
      EXPECT_FALSE(outcome.error);
      EXPECT_EQ(outcome.response->code, c.code);
      EXPECT_EQ(outcome.response->message, c.message);
    } else {
      ASSERT_TRUE(outcome.error);
      EXPECT_FALSE(outcome.response);
      EXPECT_EQ(outcome.error->domain, "KVFCMService");
      EXPECT_EQ(outcome.error->code, c.code);
      EXPECT_EQ(outcome.error->localizedDescription(), c.message);
    }
  }
}

TEST_F(KVFCMServiceTest, UnreadableBodyIsTheClientsFailure) {
  server.on("POST", "/api/qsdk/fcm", test::Response::text("<html>ok</html>"));
  auto outcome = upload("app", "U-1", kToken);
  EXPECT_FALSE(outcome.response);
  ASSERT_TRUE(outcome.error);
  EXPECT_NE(outcome.error->domain, "KVFCMService") << "the client's error as it stands";
  EXPECT_TRUE(env.log().contains("FCM upload network request failed: "));
}

TEST_F(KVFCMServiceTest, SuccessCarriesTheTraceIdAndData) {
  server.on("POST", "/api/qsdk/fcm",
            test::Response::json(
                {{"code", 200}, {"message", "ok"}, {"data", {{"id", 3}}}, {"trace_id", "t1"}}));
  auto outcome = upload("app", "U-1", kToken);
  ASSERT_TRUE(outcome.response);
  EXPECT_EQ(outcome.response->trace_id, "t1");
  ASSERT_TRUE(outcome.response->data);
  EXPECT_TRUE(sameJson(*outcome.response->data, {{"id", 3}}));
  EXPECT_TRUE(env.log().contains("FCM token upload successful, trace_id: t1"));
}

class KVFCMRecordTest : public test::OrvaneTest {};

TEST_F(KVFCMRecordTest, ResponseFromDictionary) {
  EXPECT_FALSE(KVFCMResponse::responseFromDictionary(Json::array()));
  EXPECT_FALSE(KVFCMResponse::responseFromDictionary(Json(nullptr)));
  auto empty = KVFCMResponse::responseFromDictionary(Json::object());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->code, 0);
  EXPECT_EQ(empty->message, "");
  EXPECT_FALSE(empty->isSuccess());
  EXPECT_FALSE(empty->trace_id);
}

TEST_F(KVFCMRecordTest, DictionaryLeavesOutMissingFieldsAndDescriptionHidesTheToken) {
  auto request = KVFCMRequest::requestWithAppId("a", std::nullopt, kToken);
  EXPECT_TRUE(sameJson(request.toDictionary(), {{"app_id", "a"}, {"fcm_token", kToken}}));
  const auto text = request.description();
  EXPECT_EQ(text.find(kToken), std::string::npos);
  EXPECT_NE(text.find("app_id:a uuid:(null) fcm_token:len="), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane
