#include "sdk/account/login/KVLoginService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "sdk/foundation/device/KVDeviceUtils.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/support/LoginTestSupport.h"

namespace orvane {
namespace {

using test::kAccessToken;
using test::Response;

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

std::string lowerMD5(const std::string& text) {
  std::string digest = KVEncryptUtils::md5(text);
  for (auto& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return digest;
}

// What one login call gave its caller.
struct Outcome {
  int successes = 0;
  int failures = 0;
  std::optional<KVLoginResponse> response;
  std::optional<Error> error;
  std::vector<bool> onMain;
};

class KVLoginServiceTest : public test::LoginTest {
 protected:
  KVLoginService::Success recordSuccess() {
    return [this](const KVLoginResponse& response) {
      ++outcome.successes;
      outcome.response = response;
      outcome.onMain.push_back(platform::dispatch::isMainThread());
    };
  }
  KVLoginService::Failure recordFailure() {
    return [this](const Error& error) {
      ++outcome.failures;
      outcome.error = error;
      outcome.onMain.push_back(platform::dispatch::isMainThread());
    };
  }

  std::shared_ptr<KVNetworkTask> login(const std::shared_ptr<KVLoginRequest>& request) {
    auto task =
        KVLoginService::sharedService().loginWithRequest(request, recordSuccess(), recordFailure());
    settle();
    return task;
  }

  static std::shared_ptr<KVLoginRequest> accountRequest() {
    auto request = std::make_shared<KVLoginRequest>();
    request->app_id = test::kLoginAppId;
    request->is_guest = Json(false);
    request->device_uuid = "DEV-1";
    request->ios_uuid = "DEV-1";
    request->country_code = "JP";
    request->open_id = "apple.1";
    return request;
  }

  Outcome outcome;
};

TEST_F(KVLoginServiceTest, TheServerReceivesTheCompletedSignedBodyAndTheConfiguredToken) {
  auto request = accountRequest();
  request->ver = "stale";  // completed fields are overwritten
  ASSERT_TRUE(login(request));
  ASSERT_EQ(server.requestsTo(test::kLoginPath).size(), 1u);
  const auto received = server.requestsTo(test::kLoginPath).front();
  EXPECT_EQ(received.header("Authorization"), test::kConfigToken) << "sent as it is";
  EXPECT_NE(received.header("Content-Type").value_or("").find("application/json"),
            std::string::npos);

  const Json body = Json::parse(received.body);
  EXPECT_EQ(keysOf(body), (std::vector<std::string>{
                              "app_id", "is_guest", "device_uuid", "country_code", "open_id", "ver",
                              "sdk_ver", "device_model", "os_version", "ts", "tz", "sign"}));
  const std::string model = KVDeviceUtils::deviceModel();
  EXPECT_EQ(body["app_id"], "app-77");
  EXPECT_EQ(body["is_guest"], false);
  EXPECT_EQ(body["device_uuid"], "DEV-1");
  EXPECT_EQ(body["country_code"], "JP");
  EXPECT_EQ(body["open_id"], "apple.1");
  EXPECT_EQ(body["ver"], "2.4.1");
  EXPECT_EQ(body["sdk_ver"], "1.2.3");
  EXPECT_EQ(body["device_model"], model);
  EXPECT_EQ(body["os_version"], "17.5");
  EXPECT_TRUE(body["ts"].is_number_integer());
  EXPECT_EQ(body["ts"], 1767225600000);
  EXPECT_EQ(body["tz"], "Asia/Shanghai");
  EXPECT_FALSE(body.contains("ios_uuid"));

  const std::string signed_ = "app_id=app-77&country_code=JP&device_model=" + model +
                              "&device_uuid=DEV-1&is_guest=false&open_id=apple.1&os_version=17.5"
                              "&sdk_ver=1.2.3&ts=1767225600000&tz=Asia/Shanghai&ver=2.4.1"
                              "&key=EvtSignKey-16chr";
  EXPECT_EQ(body["sign"], lowerMD5(signed_));
  EXPECT_EQ(body["sign"].get<std::string>().size(), 32u);
  EXPECT_EQ(request->ver, "2.4.1");
  EXPECT_EQ(request->ts, 1767225600000);
}

TEST_F(KVLoginServiceTest, TheGuestEntrySendsTheNumberOneSignedAsTrueAndSkipsAnEmptyCountry) {
  KVLoginService::sharedService().loginWithAppId(test::kLoginAppId, "DEV-2", "", recordSuccess(),
                                                 recordFailure());
  settle();
  ASSERT_EQ(loginBodies().size(), 1u);
  const Json body = loginBodies().front();
  EXPECT_TRUE(body["is_guest"].is_number_integer());
  EXPECT_EQ(body["is_guest"], 1);
  EXPECT_EQ(body["country_code"], "") << "sent, though not signed";
  EXPECT_FALSE(body.contains("open_id"));
  const std::string model = KVDeviceUtils::deviceModel();
  EXPECT_EQ(body["sign"], lowerMD5("app_id=app-77&device_model=" + model +
                                   "&device_uuid=DEV-2&is_guest=true&os_version=17.5"
                                   "&sdk_ver=1.2.3&ts=1767225600000&tz=Asia/Shanghai&ver=2.4.1"
                                   "&key=EvtSignKey-16chr"));
  EXPECT_EQ(outcome.successes, 1);
}

TEST(KVLoginServiceSigningTest, TheSigningString) {
  struct Case {
    const char* name;
    Json body;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"keys in plain order",
       {{"ver", "1"},
        {"tz", "Z"},
        {"ts", 5},
        {"sdk_ver", "2"},
        {"os_version", "3"},
        {"open_id", "o"},
        {"is_guest", true},
        {"device_uuid", "d"},
        {"device_model", "m"},
        {"country_code", "c"},
        {"app_id", "a"}},
       "K",
       "app_id=a&country_code=c&device_model=m&device_uuid=d&is_guest=true&open_id=o&"
       "os_version=3&sdk_ver=2&ts=5&tz=Z&ver=1&key=K"},
      {"guest as the number one", {{"is_guest", 1}}, "K", "is_guest=true&key=K"},
      {"guest as the number zero", {{"is_guest", 0}}, "K", "is_guest=false&key=K"},
      {"guest false", {{"is_guest", false}}, "K", "is_guest=false&key=K"},
      {"the sign itself is left out", {{"sign", "old"}, {"a", "1"}}, "K", "a=1&key=K"},
      {"empty strings are skipped", {{"a", ""}, {"b", "x"}}, "K", "b=x&key=K"},
      {"a missing key still signs", {{"a", "1"}}, "", "a=1&key="},
      {"numbers in plain decimal",
       {{"a", 1767225600000}, {"b", 2.5}},
       "K",
       "a=1767225600000&b=2.5&key=K"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KVLoginService::signingStringForParameters(c.body, c.key), c.expected);
  }
  EXPECT_EQ(KVLoginService::signatureForParameters({{"a", "1"}}, "K"), lowerMD5("a=1&key=K"));
}

TEST_F(KVLoginServiceTest, AnswersAreRoutedByCode) {
  struct Case {
    const char* name;
    Response answer;
    bool success;
    int64_t code;
    const char* message;
  };
  const Case cases[] = {
      {"200", loginAnswer(200), true, 200, "ok"},
      {"0", loginAnswer(0), true, 0, "ok"},
      {"no code", Response::json({{"message", "ok"}}), true, 0, "ok"},
      {"2001", loginAnswer(2001, "conflict"), true, 2001, "conflict"},
      {"2002", loginAnswer(2002, "bound"), true, 2002, "bound"},
      {"5003", loginAnswer(5003, "elsewhere"), true, 5003, "elsewhere"},
      {"401", loginAnswer(401, "expired"), true, 401, "expired"},
      {"1014", loginAnswer(1014, "later"), true, 1014, "later"},
      {"other code", Response::json({{"code", 500}, {"message", "x"}}), false, 500, "x"},
      {"other code without a message", Response::json({{"code", 2003}}), false, 2003, "登录失败"},
      {"an array", Response::json(Json::array({1, 2})), false, 200, "响应数据格式错误"},
      {"an empty answer", Response::empty(200), false, 200, "响应数据格式错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    outcome = {};
    server.on("POST", test::kLoginPath, c.answer);
    login(accountRequest());
    ASSERT_EQ(outcome.successes + outcome.failures, 1);
    EXPECT_EQ(outcome.onMain, (std::vector<bool>{true}));
    if (c.success) {
      ASSERT_EQ(outcome.successes, 1);
      EXPECT_EQ(outcome.response->code, c.code);
      EXPECT_EQ(outcome.response->message, c.message);
    } else {
      ASSERT_EQ(outcome.failures, 1);
      EXPECT_EQ(outcome.error->domain, "KVLoginService");
      EXPECT_EQ(outcome.error->code, c.code);
      EXPECT_EQ(outcome.error->message, c.message);
    }
  }
}

TEST_F(KVLoginServiceTest, TheParsedAnswerReachesTheCaller) {
  server.on("POST", test::kLoginPath, loginAnswer(200, "welcome"));
  login(accountRequest());
  ASSERT_TRUE(outcome.response && outcome.response->data);
  const auto& data = *outcome.response->data;
  EXPECT_EQ(data.uuid, "U-100");
  EXPECT_EQ(data.reg_ts, "1700000000");
  EXPECT_EQ(data.access_token, kAccessToken);
  EXPECT_EQ(data.device_uuid, "DEV-SERVER");
  EXPECT_TRUE(outcome.response->isSuccess());
}

TEST_F(KVLoginServiceTest, ATransportFailureIsPassedOn) {
  struct Case {
    const char* name;
    Response answer;
  };
  const Case cases[] = {
      {"connection closed", Response::dropped()},
      {"HTTP error", Response::json({{"code", 200}}, 503)},
      {"not JSON", Response::text("<html>busy</html>")},
      {"a bare JSON string", Response::json("text")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    outcome = {};
    server.on("POST", test::kLoginPath, c.answer);
    login(accountRequest());
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_NE(outcome.error->domain, "KVLoginService") << outcome.error->description();
  }
  EXPECT_TRUE(logged("[KVLoginService] New Login network request failed: "));
}

TEST_F(KVLoginServiceTest, ArgumentErrorsFailOnTheMainQueueWithoutARequest) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<KVNetworkTask>()> call;
    int64_t code;
    const char* message;
    const char* line;
  };
  auto& service = KVLoginService::sharedService();
  const Case cases[] = {
      {"no request",
       [&] { return service.loginWithRequest(nullptr, recordSuccess(), recordFailure()); }, -1000,
       "登录请求参数不能为空", "[KVLoginService] Login failed: request is nil"},
      {"no app id",
       [&] { return service.loginWithAppId("", "DEV", "CN", recordSuccess(), recordFailure()); },
       -1001, "app_id不能为空", "[KVLoginService] Login failed: app_id is required"},
      {"missing app id",
       [&] {
         return service.loginWithAppId(std::nullopt, "DEV", "CN", recordSuccess(), recordFailure());
       },
       -1001, "app_id不能为空", "[KVLoginService] Login failed: app_id is required"},
      {"no device id",
       [&] { return service.loginWithAppId("app", "", "CN", recordSuccess(), recordFailure()); },
       -1002, "ios_uuid不能为空", "[KVLoginService] Login failed: ios_uuid is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    outcome = {};
    EXPECT_EQ(c.call(), nullptr);
    EXPECT_EQ(outcome.failures, 0) << "never inline";
    env.runUntilIdle();
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.onMain, (std::vector<bool>{true}));
    EXPECT_EQ(outcome.error->domain, "KVLoginService");
    EXPECT_EQ(outcome.error->code, c.code);
    EXPECT_EQ(outcome.error->message, c.message);
    EXPECT_TRUE(logged(c.line));
  }
  EXPECT_TRUE(server.requestsTo(test::kLoginPath).empty());
}

TEST_F(KVLoginServiceTest, TheLogShowsTheAnswerWithTheTokenAsItsFingerprintOnly) {
  server.on("POST", test::kLoginPath, loginAnswer(200));
  login(accountRequest());
  const std::string text = logText();
  EXPECT_EQ(text.find(kAccessToken), std::string::npos) << text;
  EXPECT_NE(text.find("[KVLoginService] New Login Response JSON: "), std::string::npos);
  EXPECT_NE(text.find("\"access_token\":\"len=31,prefix=tok_LO,suffix=9876\""), std::string::npos)
      << text;
  // The device identity is the guest login's credential: only its fingerprint (ten characters,
  // length only) is shown, in the answer's JSON too.
  EXPECT_NE(text.find("[KVLoginService] New Login successful for device_uuid: "
                      "len=10,prefix=,suffix=, token: len=31,prefix=tok_LO,suffix=9876"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("DEV-SERVER"), std::string::npos) << text;
  EXPECT_EQ(text.find("DEV-1"), std::string::npos) << "the request's identity: " << text;
  EXPECT_NE(text.find("[KVLoginService] New Login request completed with status: 200"),
            std::string::npos);
  EXPECT_EQ(text.find(test::kSignKey), std::string::npos) << "the signing key never shows";
}

TEST_F(KVLoginServiceTest, PassedOnCodesAreLoggedWithTheOpenId) {
  server.on("POST", test::kLoginPath, loginAnswer(2002, "bound"));
  login(accountRequest());
  EXPECT_TRUE(logged("[KVLoginService] New Login returned code 2002 for open_id: apple.1"));
  server.on("POST", test::kLoginPath, Response::json({{"code", 500}, {"message", "x"}}));
  login(accountRequest());
  EXPECT_TRUE(logged("[KVLoginService] New Login failed with code: 500, message: x"));
}

TEST_F(KVLoginServiceTest, TheURLIsTheDataHostsLoginPath) {
  EXPECT_EQ(KVLoginService::loginURL(), server.baseURL() + "/player/api/v1/auth/login")
      << "trailing slashes of the host are dropped";
  EXPECT_EQ(KVLoginService::sharedService().description().rfind("<KVLoginService: 0x", 0), 0u);
}

}  // namespace
}  // namespace orvane
