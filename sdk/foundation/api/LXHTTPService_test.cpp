#include "sdk/foundation/api/LXHTTPService.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/api/LXHTTPSignatureManager.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/FakeSlice.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/ByNameFakes.h"

namespace orvane {
namespace {

const std::string kNow = std::to_string(test::TestEnvironment::kStartWallMillis / 1000);
constexpr const char* kToken = "tok_abcdefghijklmnopqrstuvwxyz";

// A form body as the server read it.
std::map<std::string, std::string> formFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    if (!pair.empty()) {
      size_t equals = pair.find('=');
      std::string name = pair.substr(0, equals);
      std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
      for (auto* text : {&name, &value}) {
        for (auto& c : *text) c = c == '+' ? ' ' : c;
        *text = KVEncryptUtils::urlDecode(*text).value_or("<undecodable>");
      }
      fields[name] = value;
    }
    start = end + 1;
  }
  return fields;
}

class LXHTTPServiceTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    server.on("POST", "/api/qsdk/adStrategy",
              test::Response::json({{"code", 200}, {"message", "ok"}, {"data", Json::object()}}));
  }
  void TearDown() override { server.stop(); }

  void configure(const std::string& signKey = "K3y") {
    LXHTTPService::configureWithProductionURL(server.baseURL(), server.baseURL(), signKey, "1.5",
                                              "2.0");
    LXHTTPService::switchToProduction();
  }

  // Posts and waits for the answer; the response the callback received.
  std::optional<KVNetworkResponse> post(const std::string& path, const Json& parameters) {
    std::optional<KVNetworkResponse> answer;
    bool failed = false;
    LXHTTPService::POST(
        path, parameters, [&](const KVNetworkResponse& r) { answer = r; },
        [&](const KVNetworkResponse& r) {
          failed = true;
          ADD_FAILURE() << "failure: " << (r.error ? r.error->description() : "");
        });
    EXPECT_TRUE(env.runUntil([&] { return answer.has_value() || failed; }));
    env.runUntilIdle();
    return answer;
  }

  test::HttpTestServer server;
};

TEST_F(LXHTTPServiceTest, ServerReceivesCommonParametersAndTheSignature) {
  configure();
  auto answer =
      post("/api/qsdk/adStrategy", {{"uuid", "U-1"}, {"level", 3}, {"Zone", "eu"}, {"empty", ""}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->statusCode, 200);

  auto requests = server.requestsTo("/api/qsdk/adStrategy");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_NE(
      requests[0].header("Content-Type").value_or("").find("application/x-www-form-urlencoded"),
      std::string::npos);
  auto fields = formFields(requests[0].body);
  EXPECT_EQ(fields["ts"], kNow);
  EXPECT_EQ(fields["ver"], "1.5");
  EXPECT_EQ(fields["sdk_ver"], "2.0");
  EXPECT_EQ(fields["tz"], "Asia/Shanghai");
  EXPECT_EQ(fields.count("empty"), 1u) << "empty values are sent";
  const std::string signedText = "Zone=eu&empty=&level=3&sdk_ver=2.0&ts=" + kNow +
                                 "&tz=Asia/Shanghai&uuid=U-1&ver=1.5&key=K3y";
  EXPECT_EQ(fields["sign"], KVEncryptUtils::md5(signedText));
  EXPECT_EQ(fields.size(), 9u);
}

// What a server that checks signatures does: every received field but "sign", sorted by name,
// as "name=value" joined with "&", then "&key=<key>", must hash to the received "sign".
test::Response checkingSignature(const test::RecordedRequest& request, const std::string& key) {
  auto fields = formFields(request.body);
  const std::string received = fields["sign"];
  fields.erase("sign");
  std::string text;
  for (const auto& [name, value] : fields) {
    if (!text.empty()) text += '&';
    text.append(name).append("=").append(value);
  }
  if (KVEncryptUtils::md5(text + "&key=" + key) != received) {
    return test::Response::json({{"code", 1003}, {"message", "sign error"}});
  }
  return test::Response::json({{"code", 200}, {"message", "ok"}, {"data", Json::object()}});
}

TEST_F(LXHTTPServiceTest, ANullParameterIsSentAsItIsSignedAnEmptyValue) {
  server.on("POST", "/api/qsdk/fcm",
            [](const test::RecordedRequest& request) { return checkingSignature(request, "K3y"); });
  configure();
  auto answer = post("/api/qsdk/fcm", {{"uuid", "U-1"}, {"note", nullptr}, {"level", 3}});
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->data);
  EXPECT_EQ(answer->data->value("code", 0), 200) << "the server accepted the signature";

  auto requests = server.requestsTo("/api/qsdk/fcm");
  ASSERT_EQ(requests.size(), 1u);
  auto fields = formFields(requests[0].body);
  EXPECT_EQ(fields.count("note"), 1u);
  EXPECT_EQ(fields["note"], "");
  EXPECT_EQ(fields["sign"], KVEncryptUtils::md5("level=3&note=&sdk_ver=2.0&ts=" + kNow +
                                                "&tz=Asia/Shanghai&uuid=U-1&ver=1.5&key=K3y"));
}

TEST_F(LXHTTPServiceTest, CallerEntriesOfCommonNamesAreReplacedAndOrderDoesNotMatter) {
  configure();
  post("/api/qsdk/adStrategy", {{"ts", 5}, {"b", "2"}, {"a", 1}, {"ver", "9"}});
  post("/api/qsdk/adStrategy", {{"a", 1}, {"ver", "9"}, {"b", "2"}, {"ts", 5}});
  auto requests = server.requestsTo("/api/qsdk/adStrategy");
  ASSERT_EQ(requests.size(), 2u);
  auto first = formFields(requests[0].body);
  auto second = formFields(requests[1].body);
  EXPECT_EQ(first["ts"], kNow);
  EXPECT_EQ(first["ver"], "1.5");
  EXPECT_EQ(first["sign"], second["sign"]);
  EXPECT_EQ(first["sign"], KVEncryptUtils::md5("a=1&b=2&sdk_ver=2.0&ts=" + kNow +
                                               "&tz=Asia/Shanghai&ver=1.5&key=K3y"));
}

TEST_F(LXHTTPServiceTest, AccessTokenHeaderOnlyWithAStoredToken) {
  configure();
  post("/api/qsdk/adStrategy", {{"a", 1}});
  ASSERT_TRUE(KVPersistedLoginInfo::saveAccessToken(kToken));
  post("/api/qsdk/adStrategy", {{"a", 1}});
  KVAPIManager::sharedManager().logout();
  post("/api/qsdk/adStrategy", {{"a", 1}});

  auto requests = server.requestsTo("/api/qsdk/adStrategy");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("access_token"), std::nullopt);
  EXPECT_EQ(requests[1].header("access_token"), kToken);
  EXPECT_EQ(requests[2].header("access_token"), std::nullopt);
  EXPECT_FALSE(env.log().contains(kToken));
}

TEST_F(LXHTTPServiceTest, UnsignedOrKeylessRequestsCarryNoSign) {
  configure("");
  post("/api/qsdk/adStrategy", {{"a", 1}});
  configure();
  LXHTTPService::currentConfig().setEnableSignature(false);
  post("/api/qsdk/adStrategy", {{"a", 1}});
  LXHTTPService::currentConfig().setEnableSignature(true);

  for (const auto& request : server.requestsTo("/api/qsdk/adStrategy")) {
    auto fields = formFields(request.body);
    EXPECT_EQ(fields.count("sign"), 0u) << request.body;
    EXPECT_EQ(fields["ts"], kNow);
    EXPECT_EQ(fields["a"], "1");
  }
}

TEST_F(LXHTTPServiceTest, UnconfiguredRequestFailsAtOnceAndSendsNothing) {
  bool successCalled = false;
  std::optional<KVNetworkResponse> failure;
  auto task = LXHTTPService::POST(
      "/api/qsdk/adStrategy", {{"a", 1}}, [&](const KVNetworkResponse&) { successCalled = true; },
      [&](const KVNetworkResponse& r) { failure = r; });

  EXPECT_EQ(task, nullptr);
  ASSERT_TRUE(failure) << "called synchronously, on the calling thread";
  ASSERT_TRUE(failure->error);
  EXPECT_EQ(failure->error->domain, "LXHTTPServiceError");
  EXPECT_EQ(failure->error->code, -1001);
  EXPECT_EQ(failure->error->localizedDescription(), "HTTP服务未配置");
  EXPECT_EQ(failure->statusCode, 0);
  EXPECT_EQ(failure->data, std::nullopt);
  EXPECT_EQ(failure->requestID, "");
  EXPECT_FALSE(LXHTTPService::isConfigured());

  env.runUntilIdle();
  EXPECT_FALSE(successCalled);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(env.log().contains("[ERROR] [LXHTTPService] HTTP服务未配置，请先调用配置方法"));
  // Without a failure callback the call still returns quietly.
  EXPECT_EQ(LXHTTPService::POST("/x", Json(), nullptr, nullptr), nullptr);
}

TEST_F(LXHTTPServiceTest, InvalidLoginAnswersBringUpTheDialogByNameAndStillSucceed) {
  struct Case {
    int64_t code;
    bool registered;
    int dialogs;
    const char* line;
  };
  const Case cases[] = {
      {401, true, 1, "[LXHTTPService] Token失效(401)，触发重新登录弹窗"},
      {5003, true, 1, "[LXHTTPService] 账号已在其他设备登录(5003)，触发重新登录弹窗"},
      {200, true, 0, nullptr},
      {401, false, 0, "[LXHTTPService] Token失效(401)，触发重新登录弹窗"},
      {5003, false, 0, "[LXHTTPService] 账号已在其他设备登录(5003)，触发重新登录弹窗"},
  };
  configure();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.registered ? " with dialog" : " without dialog"));
    platform::ClassRegistry::shared().clear();
    env.log().clear();
    std::optional<test::FakeSlice<test::RecordingLoginDialog>> dialog;
    if (c.registered) dialog.emplace();
    Json body = {{"code", c.code}, {"message", "x"}, {"data", Json::object()}};
    server.on("POST", "/api/qsdk/gameStrategy", test::Response::json(body));

    auto answer = post("/api/qsdk/gameStrategy", {{"a", 1}});
    ASSERT_TRUE(answer) << "the success callback gets the answer";
    EXPECT_EQ(answer->data, body);
    if (dialog) {
      EXPECT_EQ((*dialog)->shown(), c.dialogs);
      if (c.dialogs) {
        EXPECT_TRUE((*dialog)->lastOnMainThread());
        EXPECT_FALSE((*dialog)->lastHadCompletion());
      }
    }
    if (c.line) {
      EXPECT_TRUE(env.log().contains(std::string("[NETWORK] ") + c.line));
    }
  }
}

TEST_F(LXHTTPServiceTest, ConfigurationAndSwitchesReachTheNetworkUtilities) {
  LXHTTPService::configureWithProductionURL("https://prod.example.test",
                                            "https://test.example.test", std::nullopt, std::nullopt,
                                            std::nullopt);
  EXPECT_TRUE(LXHTTPService::isConfigured());
  EXPECT_EQ(KVNetworkUtils::currentConfig().baseURL, "https://prod.example.test");
  LXHTTPService::switchToTest();
  EXPECT_EQ(LXHTTPService::currentEnvironmentDescription(), "测试环境");
  EXPECT_EQ(KVNetworkUtils::currentConfig().baseURL, "https://test.example.test");
  EXPECT_EQ(KVNetworkUtils::currentConfig().timeoutInterval, 30);
  EXPECT_EQ(KVNetworkUtils::currentConfig().maxRetryCount, 3);
  LXHTTPService::switchToProduction();
  EXPECT_EQ(LXHTTPService::currentEnvironmentDescription(), "生产环境");
  EXPECT_EQ(LXHTTPServiceConfig::environmentDescription(7), "未知环境");

  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains(
      "[LXHTTPService] 配置完成 - 生产环境: https://prod.example.test, 测试环境: "
      "https://test.example.test, 游戏版本: (null), SDK版本: (null)"));
  EXPECT_TRUE(env.log().contains("[LXHTTPService] 切换到测试环境: https://test.example.test"));
  EXPECT_TRUE(env.log().contains("[LXHTTPService] HTTP服务配置完成"));
  // Arguments left out keep the defaults.
  EXPECT_EQ(LXHTTPService::currentConfig().gameVersion(), "1.0.0");
  EXPECT_EQ(LXHTTPService::currentConfig().signKey(), "");
}

TEST_F(LXHTTPServiceTest, SettingsAreSafeToChangeWhileRequestsReadThem) {
  configure();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      auto& config = LXHTTPService::currentConfig();
      for (int i = 0; i < 200; ++i) {
        if (t == 0) {
          config.configureWithProductionURL("https://p" + std::to_string(i) + ".example.test",
                                            std::nullopt, "key" + std::to_string(i),
                                            "1." + std::to_string(i), std::nullopt);
          config.switchToTest();
          config.switchToProduction();
        } else {
          auto values = config.values();
          (void)LXHTTPSignatureManager::buildRequestParameters(
              {{"i", i}}, values.signKey, values.gameVersion, values.sdkVersion, values.timezone);
          (void)config.currentBaseURL();
          (void)LXHTTPService::isConfigured();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  env.runUntilIdle();
  EXPECT_EQ(LXHTTPService::currentConfig().signKey(), "key199");
}

}  // namespace
}  // namespace orvane
