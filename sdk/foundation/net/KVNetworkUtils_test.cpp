#include "sdk/foundation/net/KVNetworkUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/Description.h"
#include "platform/base/ProcessInfo.h"
#include "platform/base/format.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Files.h"
#include "platform/system/NetworkThread.h"
#include "platform/system/PathMonitor.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/util/KVEncryptUtils.h"
#include "testing/FakeSlice.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"
#include "testing/support/ByNameFakes.h"
#include "testing/support/NetTestSupport.h"

namespace orvane {
namespace {

using platform::InterfaceType;
using platform::Path;
using platform::PathMonitor;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct Outcome {
  int successes = 0;
  int failures = 0;
  bool onMainThread = false;
  KVNetworkResponse response;
  int calls() const { return successes + failures; }
};

class KVNetworkUtilsTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    env.scheduler().setSettlePeriod(milliseconds(50));
    ASSERT_TRUE(server.start());
    KVNetworkConfig config = KVNetworkConfig::defaultConfig();
    config.baseURL = server.baseURL();
    KVNetworkUtils::initWithConfig(config);
  }
  void TearDown() override { platform::NetworkThread::shutdown(); }

  void configure(const std::function<void(KVNetworkConfig&)>& change) {
    KVNetworkConfig config = KVNetworkUtils::currentConfig();
    change(config);
    KVNetworkUtils::initWithConfig(config);
  }

  std::pair<KVNetworkUtils::Callback, KVNetworkUtils::Callback> recorder(
      const std::shared_ptr<Outcome>& outcome) {
    auto record = [outcome](bool success) {
      return [outcome, success](const KVNetworkResponse& response) {
        ++(success ? outcome->successes : outcome->failures);
        outcome->onMainThread = platform::dispatch::isMainThread();
        outcome->response = response;
      };
    };
    return {record(true), record(false)};
  }

  std::shared_ptr<Outcome> send(KVHTTPMethod method, const std::string& path,
                                const Json& parameters, const Json& headers = Json::object()) {
    auto outcome = std::make_shared<Outcome>();
    auto [success, failure] = recorder(outcome);
    task = KVNetworkUtils::request(method, path, parameters, headers, success, failure);
    return outcome;
  }

  // Lets virtual time run (one second at a step) until `done`, waiting for the server between.
  bool drive(const std::function<bool()>& done, int maxSeconds = 200) {
    for (int i = 0; i < maxSeconds; ++i) {
      if (env.runUntil(done, milliseconds(200))) return true;
      env.advance(seconds(1));
    }
    return done();
  }

  std::vector<Json> httpErrorEvents() const {
    std::vector<Json> found;
    for (const auto& [key, properties] : thinking->events()) {
      if (key == "SDK_HTTP_ERROR") found.push_back(properties);
    }
    return found;
  }

  test::HttpTestServer server;
  test::FakeSlice<test::RecordingThinkingManager> thinking;
  std::shared_ptr<KVNetworkTask> task;
};

TEST_F(KVNetworkUtilsTest, GetSucceedsWithTheParsedAnswerOnTheMainQueue) {
  server.on("GET", "/v1/info",
            test::Response::json({{"code", 0}, {"data", {{"n", 1}}}}).withHeader("X-Trace", "t"));
  auto outcome = std::make_shared<Outcome>();
  auto [success, failure] = recorder(outcome);
  task = KVNetworkUtils::GET("/v1/info", {{"q", "a&b=c+d/e?f"}, {"n", 7}}, success, failure);
  ASSERT_NE(task, nullptr);
  EXPECT_TRUE(task->isExecuting());
  EXPECT_EQ(KVNetworkUtils::activeRequestCount(), 1u);
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));

  EXPECT_EQ(outcome->successes, 1);
  EXPECT_TRUE(outcome->onMainThread);
  const auto& response = outcome->response;
  EXPECT_TRUE(sameJson(*response.data, {{"code", 0}, {"data", {{"n", 1}}}}));
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.headers.value("X-Trace", ""), "t");
  EXPECT_EQ(response.requestID, task->taskID());
  EXPECT_FALSE(response.error.has_value());
  EXPECT_EQ(KVNetworkUtils::activeRequestCount(), 0u);

  const auto sent = server.requestsTo("/v1/info");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].query, "q=a%26b%3Dc%2Bd%2Fe%3Ff&n=7");
  EXPECT_EQ(sent[0].param("q"), "a&b=c+d/e?f");
  EXPECT_TRUE(httpErrorEvents().empty());
}

TEST_F(KVNetworkUtilsTest, PostSendsAStrictFormBodyAndTheExtraHeaders) {
  server.on("POST", "/api/login", test::Response::json({{"code", 0}}));
  const auto outcome =
      send(KVHTTPMethodPOST, "/api/login",
           {{"v", "a&b=c+d/e?f"}, {"ts", 1767225600}, {"tz", "+08:00"}}, {{"access_token", "tok"}});
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->successes, 1);
  const auto sent = server.requestsTo("/api/login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(sent[0].header("access_token"), "tok");
  const auto pairs = test::decodeForm(sent[0].body);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].second, "a&b=c+d/e?f");
  EXPECT_EQ(pairs[1].second, "1767225600");
  EXPECT_EQ(pairs[2].second, "+08:00");
}

TEST_F(KVNetworkUtilsTest, ServerErrorsAreRetriedWithBackOffUpToTheCap) {
  server.on("GET", "/busy", test::Response::text("busy", 503));
  const auto outcome = send(KVHTTPMethodGET, "/busy", nullptr);

  // Each retry waits base × 2^(n-1) × [0.8, 1.3]; the delay is in the warning line.
  const double bounds[][2] = {{1.6, 2.6}, {3.2, 5.2}, {6.4, 10.4}};
  for (int retry = 1; retry <= 3; ++retry) {
    SCOPED_TRACE(retry);
    const std::string marker = orvane::format("准备重试(%d/3)", retry);
    ASSERT_TRUE(env.runUntil([&] { return env.log().contains(marker); }));
    double delay = 0;
    for (const auto& line : env.log().lines()) {
      const auto at = line.find(marker);
      if (at != std::string::npos) {
        delay = std::atof(line.c_str() + line.find("延迟: ", at) + std::string("延迟: ").size());
      }
    }
    EXPECT_GE(delay, bounds[retry - 1][0]);
    EXPECT_LE(delay, bounds[retry - 1][1]);
    const auto before = task->dataTask();
    env.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(delay - 0.02)));
    EXPECT_EQ(task->dataTask(), before) << "no retry before its delay";
    // Small steps, so that the answer to the retry lands close to the time it was sent.
    for (int step = 0; step < 40 && task->dataTask() == before; ++step)
      env.advance(milliseconds(1));
    EXPECT_NE(task->dataTask(), before) << "the retry starts once its delay has passed";
  }
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(server.requestsTo("/busy").size(), 4u) << "the first try and three retries";
  EXPECT_EQ(outcome->response.statusCode, 503);
  EXPECT_EQ(outcome->response.error->code, 503);
  EXPECT_FALSE(outcome->response.data.has_value());

  const auto events = httpErrorEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(sameJson(events[0], {{"w_interface_path", "/busy"},
                                   {"w_http_code", "503"},
                                   {"w_http_msg", "unacceptable status code: 503"}}));
}

TEST_F(KVNetworkUtilsTest, TheRetrySetDecidesWhichAnswersAreTriedAgain) {
  configure([](KVNetworkConfig& c) { c.maxRetryCount = 1; });
  struct Case {
    KVHTTPMethod method;
    int status;
    size_t attempts;
  };
  const Case cases[] = {
      {KVHTTPMethodGET, 404, 1}, {KVHTTPMethodGET, 400, 1},    {KVHTTPMethodGET, 408, 2},
      {KVHTTPMethodGET, 429, 2}, {KVHTTPMethodGET, 500, 2},    {KVHTTPMethodPOST, 599, 2},
      {KVHTTPMethodPUT, 503, 1}, {KVHTTPMethodDELETE, 503, 1}, {KVHTTPMethodPATCH, 503, 1},
  };
  for (const auto& c : cases) {
    const std::string method = KVNetworkUtils::methodStringFromEnum(c.method);
    SCOPED_TRACE(method + " " + std::to_string(c.status));
    const std::string path = "/s" + std::to_string(c.status) + method;
    server.on(method, path, test::Response::json({{"code", c.status}}, c.status));
    const auto outcome = send(c.method, path, nullptr);
    ASSERT_TRUE(drive([&] { return outcome->calls() > 0; }));
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(server.requestsTo(path).size(), c.attempts);
    EXPECT_EQ(outcome->response.statusCode, c.status);
  }
}

// What no retry can cure ends a GET or POST at once, with its own error; without the retries'
// back-off the failure needs no time to pass.
TEST_F(KVNetworkUtilsTest, ErrorsNoRetryCanCureEndTheRequestAtOnce) {
  const std::string tooLarge =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
      std::to_string(platform::NetworkThread::kMaximumBodyBytes + 1) + "\r\n\r\n{";
  server.on("GET", "/large", test::Response::raw(tooLarge));
  server.on("POST", "/large", test::Response::raw(tooLarge));
  server.on("GET", "/loop", test::Response::redirect("/loop"));
  server.on("POST", "/loop", test::Response::redirect("/loop", 307));
  server.on("GET", "/away", test::Response::redirect("ftp://127.0.0.1/file"));
  struct Case {
    KVHTTPMethod method;
    std::string url;
    std::string path;  // where the server sees it
    int64_t code;
    size_t requests;
  };
  const std::string base = server.baseURL();
  const Case cases[] = {
      {KVHTTPMethodGET, "/large", "/large", platform::NSURLErrorDataLengthExceedsMaximum, 1},
      {KVHTTPMethodPOST, "/large", "/large", platform::NSURLErrorDataLengthExceedsMaximum, 1},
      {KVHTTPMethodGET, "/loop", "/loop", platform::NSURLErrorHTTPTooManyRedirects, 17},
      {KVHTTPMethodPOST, "/loop", "/loop", platform::NSURLErrorHTTPTooManyRedirects, 17},
      {KVHTTPMethodGET, "/away", "/away", platform::NSURLErrorUnsupportedURL, 1},
      {KVHTTPMethodGET, "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", "/x",
       platform::NSURLErrorUnsupportedURL, 0},  // taken as it is: no base URL below
      {KVHTTPMethodGET, base + "/bad path", "/bad path", platform::NSURLErrorBadURL, 0},
      {KVHTTPMethodPOST, base + "/bad path", "/bad path", platform::NSURLErrorBadURL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KVNetworkUtils::methodStringFromEnum(c.method) + " " + c.url);
    configure([&](KVNetworkConfig& config) {
      config.baseURL = c.url.starts_with("/") ? base : std::string();
    });
    server.clearRequests();
    const size_t logged = env.log().lines().size();
    const size_t reported = httpErrorEvents().size();
    const auto outcome = send(c.method, c.url, {{"a", 1}});
    ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; })) << "no back-off";
    EXPECT_EQ(outcome->failures, 1);
    ASSERT_TRUE(outcome->response.error.has_value());
    EXPECT_EQ(outcome->response.error->code, c.code);
    env.advance(seconds(100));
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_EQ(server.requests().size(), c.requests);
    const auto lines = env.log().lines();
    for (size_t i = logged; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].find("准备重试"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(httpErrorEvents().size(), reported + 1) << "one final failure";
  }
}

// Failures a later attempt may not meet keep their retries: 1 + maxRetryCount requests.
TEST_F(KVNetworkUtilsTest, TransientFailuresKeepTheirRetries) {
  configure([](KVNetworkConfig& c) { c.timeoutInterval = 5; });
  server.on("GET", "/reset", test::Response::dropped());
  server.on("GET", "/hello", test::Response::raw("HELLO"));
  server.on("GET", "/down", test::Response::text("down", 502));
  server.on("GET", "/slow", test::Response::json({{"code", 0}}).held());
  struct Case {
    std::string path;
    int64_t code;
  };
  const Case cases[] = {
      {"/reset", platform::NSURLErrorNetworkConnectionLost},
      {"/hello", platform::NSURLErrorBadServerResponse},
      {"/down", 502},
      {"/slow", platform::NSURLErrorTimedOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto outcome = send(KVHTTPMethodGET, c.path, nullptr);
    // Virtual time in steps of two seconds; each step waits for the requests it starts.
    for (int step = 0; step < 30 && outcome->calls() == 0; ++step) {
      if (!env.runUntil([&] { return outcome->calls() > 0; }, milliseconds(20))) {
        env.advance(seconds(2));
      }
    }
    ASSERT_EQ(outcome->calls(), 1);
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_EQ(outcome->response.error->code, c.code);
    EXPECT_EQ(server.requestsTo(c.path).size(), 4u);
  }
  server.releaseAll();
}

TEST_F(KVNetworkUtilsTest, OfflineThreeTimesThenOnlineSucceedsOnceAfterThreeDelays) {
  server.on("GET", "/ping", test::Response::json({{"code", 0}}));
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  const auto outcome = send(KVHTTPMethodGET, "/ping", nullptr);
  ASSERT_TRUE(drive([&] { return env.log().contains("准备重试(3/3)"); }));
  EXPECT_EQ(outcome->calls(), 0);
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
  ASSERT_TRUE(drive([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->successes, 1);
  EXPECT_EQ(server.requestsTo("/ping").size(), 1u);
}

TEST_F(KVNetworkUtilsTest, WithoutRetryEachRequestIsSentOnce) {
  configure([](KVNetworkConfig& c) { c.enableRetry = false; });
  server.on("GET", "/busy", test::Response::text("busy", 503));
  const auto outcome = send(KVHTTPMethodGET, "/busy", nullptr);
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(server.requestsTo("/busy").size(), 1u);
}

TEST_F(KVNetworkUtilsTest, APutThatTimesOutFailsWithoutRetry) {
  configure([](KVNetworkConfig& c) { c.timeoutInterval = 20; });
  server.on("PUT", "/slow", test::Response::json({{"code", 0}}).held());
  const auto outcome = send(KVHTTPMethodPUT, "/slow", {{"a", 1}});
  ASSERT_TRUE(server.waitForRequests(1, seconds(5)));
  env.advance(seconds(19));
  EXPECT_EQ(outcome->calls(), 0);
  env.advance(seconds(2));
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(outcome->response.error->code, platform::NSURLErrorTimedOut);
  EXPECT_EQ(outcome->response.statusCode, 0);
  EXPECT_EQ(server.requestsTo("/slow").size(), 1u);
  server.releaseAll();
}

TEST_F(KVNetworkUtilsTest, ACancelledRequestFailsAtOnceWithoutRetry) {
  server.on("GET", "/held", test::Response::json({{"code", 0}}).held());
  const auto outcome = send(KVHTTPMethodGET, "/held", nullptr);
  ASSERT_TRUE(server.waitForRequests(1, seconds(5)));
  KVNetworkUtils::cancelRequestsWithURL("/held");
  EXPECT_EQ(KVNetworkUtils::activeRequestCount(), 0u);
  EXPECT_TRUE(task->isCancelled());
  EXPECT_FALSE(task->isExecuting());
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(outcome->response.error->code, platform::NSURLErrorCancelled);
  env.advance(seconds(100));
  EXPECT_EQ(server.requestsTo("/held").size(), 1u);
  server.releaseAll();
}

TEST_F(KVNetworkUtilsTest, ACancelDuringTheBackOffStopsTheRetry) {
  server.on("GET", "/busy", test::Response::text("busy", 503));
  const auto outcome = send(KVHTTPMethodGET, "/busy", nullptr);
  ASSERT_TRUE(env.runUntil([&] { return env.log().contains("准备重试(1/3)"); }));
  KVNetworkUtils::cancelAllRequests();
  env.advance(seconds(10));
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(outcome->response.error->code, platform::NSURLErrorCancelled);
  EXPECT_EQ(server.requestsTo("/busy").size(), 1u);
}

TEST_F(KVNetworkUtilsTest, ARefusedConnectionIsRetriedThenReported) {
  const std::string url = server.baseURL() + "/gone?access_token=secret-token-0123456789";
  server.stop();
  const auto outcome = send(KVHTTPMethodGET, url, nullptr);
  ASSERT_TRUE(drive([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(outcome->response.error->code, platform::NSURLErrorCannotConnectToHost);
  EXPECT_EQ(outcome->response.statusCode, 0);
  EXPECT_TRUE(env.log().contains("准备重试(3/3)"));
  const auto events = httpErrorEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["w_http_code"], "0");
  const std::string path = events[0]["w_interface_path"];
  EXPECT_NE(path.find("/gone?access_token=len="), std::string::npos) << path;
  for (const auto& line : env.log().lines()) {
    EXPECT_EQ(line.find("secret-token-0123456789"), std::string::npos) << line;
  }
}

TEST_F(KVNetworkUtilsTest, WithoutTheAnalyticsClassTheFailureStillArrives) {
  platform::ClassRegistry::shared().clear();
  server.on("GET", "/missing", test::Response::json({{"code", 1}}, 404));
  const auto outcome = send(KVHTTPMethodGET, "/missing", nullptr);
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_TRUE(thinking->events().empty());
}

TEST_F(KVNetworkUtilsTest, PostJsonSendsJsonOnceWithTheCallerHeaders) {
  server.on("POST", "/event/add", test::Response::json({{"code", 0}}, 503));
  auto outcome = std::make_shared<Outcome>();
  auto [success, failure] = recorder(outcome);
  const Json body = {{"events", {{{"name", "a"}}}}, {"n", 2}};
  task = KVNetworkUtils::POSTJSON("/event/add", body,
                                  {{"Authorization", "Bearer x"}, {"", "skip"}, {"X-N", 3}},
                                  success, failure);
  ASSERT_NE(task, nullptr);
  ASSERT_TRUE(drive([&] { return outcome->calls() > 0; }, 20));
  EXPECT_EQ(outcome->failures, 1);
  const auto sent = server.requestsTo("/event/add");
  ASSERT_EQ(sent.size(), 1u) << "no retry";
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer x");
  EXPECT_FALSE(sent[0].header("X-N").has_value());
  EXPECT_EQ(sent[0].body, body.dump());

  auto bad = std::make_shared<Outcome>();
  auto [badSuccess, badFailure] = recorder(bad);
  EXPECT_EQ(KVNetworkUtils::POSTJSON("/event/add", Json(7), Json::object(), badSuccess, badFailure),
            nullptr);
  env.runUntilIdle();
  EXPECT_EQ(bad->failures, 1);
  EXPECT_EQ(bad->response.error->code, -1002);
  EXPECT_EQ(bad->response.statusCode, 0);
}

TEST_F(KVNetworkUtilsTest, PaymentBodyIsEncipheredJsonSentAsPlainText) {
  server.on("POST", "/pay/verify", test::Response::json({{"code", 0}, {"data", {{"ok", 1}}}}));
  auto outcome = std::make_shared<Outcome>();
  auto [success, failure] = recorder(outcome);
  const Json parameters = {{"order_id", "o-1"}, {"amount", 4.99}, {"receipt", "a&b=c+d"}};
  task = KVNetworkUtils::postPaymentRequest(server.baseURL() + "/pay/verify", parameters, success,
                                            failure);
  ASSERT_NE(task, nullptr);
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->successes, 1);
  EXPECT_TRUE(outcome->onMainThread);
  EXPECT_TRUE(sameJson(*outcome->response.data, {{"code", 0}, {"data", {{"ok", 1}}}}));

  const auto sent = server.requestsTo("/pay/verify");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Content-Type"), "text/plain");
  EXPECT_EQ(sent[0].body.find('\n'), std::string::npos);
  EXPECT_EQ(task->dataTask()->currentRequest().timeoutInterval(), 15.0);

  // Deciphered with the deployment's key and IV, the body is the parameters' JSON.
  const auto settings = DeploymentSettings::current();
  const auto cipher = KVEncryptUtils::base64DecodeString(sent[0].body);
  ASSERT_TRUE(cipher.has_value());
  EXPECT_EQ(cipher->size() % 16, 0u);
  EXPECT_EQ(KVEncryptUtils::aesEncryptToBase64(parameters.dump(), settings.paymentAESKey,
                                               settings.paymentAESIV),
            sent[0].body);
}

TEST_F(KVNetworkUtilsTest, PaymentAnswersOfAnyStatusSucceedAndTransportErrorsFail) {
  server.on("POST", "/pay/bad", test::Response::text("not json", 500));
  auto outcome = std::make_shared<Outcome>();
  auto [success, failure] = recorder(outcome);
  KVNetworkUtils::postPaymentRequest(server.baseURL() + "/pay/bad", {{"a", 1}}, success, failure);
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
  EXPECT_EQ(outcome->successes, 1);
  EXPECT_EQ(outcome->response.statusCode, 500);
  EXPECT_FALSE(outcome->response.data.has_value());

  server.on("POST", "/pay/slow", test::Response::json({{"code", 0}}).held());
  auto slow = std::make_shared<Outcome>();
  auto [slowSuccess, slowFailure] = recorder(slow);
  KVNetworkUtils::postPaymentRequest(server.baseURL() + "/pay/slow", {{"a", 1}}, slowSuccess,
                                     slowFailure);
  ASSERT_TRUE(server.waitForRequests(2, seconds(5)));
  env.advance(seconds(14));
  EXPECT_EQ(slow->calls(), 0);
  env.advance(seconds(2));
  ASSERT_TRUE(env.runUntil([&] { return slow->calls() > 0; }));
  EXPECT_EQ(slow->failures, 1);
  EXPECT_EQ(slow->response.error->code, platform::NSURLErrorTimedOut);
  const auto events = httpErrorEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["w_interface_path"], "/pay/slow");
  server.releaseAll();
}

TEST_F(KVNetworkUtilsTest, APaymentThatCannotBeEncipheredIsReportedAndNotSent) {
  platform::ProcessInfo::setEnvironment({{"ORVANE_PAYMENT_AES_KEY", "short"}});
  auto outcome = std::make_shared<Outcome>();
  auto [success, failure] = recorder(outcome);
  EXPECT_EQ(
      KVNetworkUtils::postPaymentRequest(server.baseURL() + "/pay", {{"a", 1}}, success, failure),
      nullptr);
  env.runUntilIdle();
  platform::ProcessInfo::reset();
  EXPECT_EQ(outcome->failures, 1);
  EXPECT_EQ(outcome->response.error->domain, "OVNetworkErrorDomain");
  EXPECT_EQ(outcome->response.error->code, -10003);
  EXPECT_EQ(outcome->response.error->localizedDescription(), "加密失败");
  const auto events = httpErrorEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(sameJson(events[0], {{"w_interface_path", "payment_encrypt_error"},
                                   {"w_http_code", "0"},
                                   {"w_http_msg", "加密失败"}}));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(KVNetworkUtilsTest, TheReleasePresetWritesNoRequestDump) {
  server.on("POST", "/api/x", test::Response::json({{"code", 0}}));
  for (const bool release : {false, true}) {
    SCOPED_TRACE(release);
    env.log().clear();
    KVNetworkConfig config =
        release ? KVNetworkConfig::releaseConfig() : KVNetworkConfig::defaultConfig();
    config.baseURL = server.baseURL();
    KVNetworkUtils::initWithConfig(config);
    const auto outcome = send(KVHTTPMethodPOST, "/api/x", {{"password", "pw-0123456789abcdef"}},
                              {{"access_token", "tok-0123456789abcdef"}});
    ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));
    bool dumped = false;
    for (const auto& line : env.log().lines()) {
      dumped = dumped || line.find("[QWNetwork]") != std::string::npos;
      EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
    }
    EXPECT_EQ(dumped, !release);
  }
}

TEST_F(KVNetworkUtilsTest, ExportWritesTheCollectedLinesOrRefuses) {
  server.on("GET", "/ok", test::Response::json({{"code", 0}}));
  const auto outcome = send(KVHTTPMethodGET, "/ok", nullptr);
  ASSERT_TRUE(env.runUntil([&] { return outcome->calls() > 0; }));

  EXPECT_FALSE(KVNetworkUtils::exportNetworkLogs(""));
  EXPECT_FALSE(KVNetworkUtils::exportNetworkLogs("relative/net.log"));
  EXPECT_FALSE(KVNetworkUtils::exportNetworkLogs(env.dataDirectory().string()))
      << "a folder cannot be replaced by the export";
  const auto path = env.dataDirectory() / "Documents" / "net.log";
  ASSERT_TRUE(KVNetworkUtils::exportNetworkLogs(path.string()));
  const auto text = platform::Files::readFile(path);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("[NetworkUtils] 请求成功 - GET"), std::string::npos) << *text;
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("[KVNetworkUtils] Export failed: invalid file path"));
  EXPECT_TRUE(env.log().contains("[KVNetworkUtils] Network logs exported to: " + path.string()));
}

TEST_F(KVNetworkUtilsTest, MonitoringReportsTheStatusOfForcedPaths) {
  EXPECT_EQ(KVNetworkUtils::networkStatus(), "Unknown");
  std::vector<std::string> statuses;
  KVNetworkUtils::startNetworkMonitoring([&](const std::string& s) { statuses.push_back(s); });
  env.runUntilIdle();
  EXPECT_TRUE(KVNetworkUtils::isNetworkReachable());
  EXPECT_TRUE(KVNetworkUtils::isWiFiNetwork());
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Cellular));
  env.runUntilIdle();
  PathMonitor::Sandbox::forcePath(Path::unsatisfied());
  env.runUntilIdle();
  EXPECT_FALSE(KVNetworkUtils::isNetworkReachable());
  EXPECT_EQ(statuses,
            (std::vector<std::string>{"ReachableViaWiFi", "ReachableViaWWAN", "NotReachable"}));
  EXPECT_TRUE(env.log().contains("[NetworkUtils] 网络状态变化: NotReachable"));
  KVNetworkUtils::stopNetworkMonitoring();
  PathMonitor::Sandbox::forcePath(Path::satisfied(InterfaceType::Wifi));
  env.runUntilIdle();
  EXPECT_EQ(statuses.size(), 3u);
}

TEST_F(KVNetworkUtilsTest, SmallHelpers) {
  EXPECT_EQ(KVNetworkUtils::methodStringFromEnum(9), "UNKNOWN");
  EXPECT_TRUE(KVNetworkUtils::isAbsoluteURLString("HTTPS://x"));
  EXPECT_FALSE(KVNetworkUtils::isAbsoluteURLString("/api"));
  EXPECT_EQ(KVNetworkUtils::fullURLString("/api/x"), server.baseURL() + "/api/x");
  EXPECT_EQ(KVNetworkUtils::fullURLString("https://other/x"), "https://other/x");
  EXPECT_EQ(KVNetworkUtils::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  const Json sign = KVNetworkUtils::signParameters({{"b", 2}, {"a", "x"}, {"o", {{"n", 1}}}}, "K");
  EXPECT_EQ(sign["sign"], KVEncryptUtils::md5("a=x&b=2K"));
  EXPECT_EQ(KVNetworkUtils::cacheSize(), "Zero KB");
  EXPECT_EQ(KVNetworkUtils::networkStatistics()["totalRequests"], 0);
  struct Delay {
    int64_t attempt;
    double base, random, expected;
  };
  for (const auto& d : {Delay{1, 2, 0, 1.6}, Delay{1, 2, 1, 2.6}, Delay{3, 2, 1, 10.4},
                        Delay{0, 0.01, 0, 0.08}, Delay{10, 2, 1, 80}}) {
    EXPECT_DOUBLE_EQ(KVNetworkUtils::retryDelayForAttempt(d.attempt, d.base, d.random), d.expected);
  }
}

}  // namespace
}  // namespace orvane
