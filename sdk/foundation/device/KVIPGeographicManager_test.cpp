#include "sdk/foundation/device/KVIPGeographicManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/ProcessInfo.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/NetworkThread.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kPath = "/common/is/ip-geographic-info";

const Json kFullData = {{"global", "Asia"}, {"nation", "中国"},   {"province", "广东"},
                        {"city", "深圳"},   {"district", "南山"}, {"nation_name_en_abbr", "CN"}};

struct Outcome {
  std::optional<std::string> text;
  std::optional<KVNetworkResponse> failure;
  bool onMainThread = false;
  bool done() const { return text || failure; }
};

class KVIPGeographicManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start());
    platform::ProcessInfo::setEnvironment({{"ORVANE_IP_GEO_URL", server.baseURL() + "/"}});
  }
  void TearDown() override {
    platform::NetworkThread::shutdown();
    server.stop();
  }

  KVIPGeographicManager& manager() { return KVIPGeographicManager::sharedInstance(); }

  // Drops what was logged so far, once the logger has written it.
  void clearLog() {
    env.runUntilIdle();
    env.log().clear();
  }

  bool logged(const std::string& fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  // Runs the region or the country-code form against `answer`.
  Outcome ask(const test::Response& answer, bool region, const std::string& ip = "") {
    server.on("GET", kPath, answer);
    auto outcome = std::make_shared<Outcome>();
    auto success = [outcome](const std::string& text) {
      outcome->text = text;
      outcome->onMainThread = platform::dispatch::isMainThread();
    };
    auto failure = [outcome](const KVNetworkResponse& response) {
      outcome->failure = response;
      outcome->onMainThread = platform::dispatch::isMainThread();
    };
    if (region) {
      manager().getCountryRegionWithAppName("Puzzle", "appstore", "1.2.0", ip, success, failure);
    } else {
      manager().getCountryCodeWithAppName("Puzzle", "appstore", "1.2.0", ip, success, failure);
    }
    EXPECT_TRUE(env.runUntil([&] { return outcome->done(); }));
    EXPECT_TRUE(outcome->onMainThread);
    return *outcome;
  }

  test::HttpTestServer server;
};

struct AnswerCase {
  const char* name;
  test::Response answer;
  std::optional<std::string> region;
  std::optional<std::string> country;
  int64_t errorCode;  // when failing
  const char* errorText;
  const char* logLine;  // of the region form
};

TEST_F(KVIPGeographicManagerTest, AnswersOfTheEndpoint) {
  const std::vector<AnswerCase> cases = {
      {"success", test::Response::json({{"code", 0}, {"msg", "ok"}, {"data", kFullData}}),
       "Asia_中国_广东_深圳_南山", "CN", 0, "",
       "[IPGeographicManager] 地理位置数据:Asia_中国_广东_深圳_南山"},
      {"partial data",
       test::Response::json({{"code", 0}, {"data", {{"nation", "美国"}, {"province", "CA"}}}}),
       "_美国_CA__", "", 0, "", "[IPGeographicManager] 地理位置数据:_美国_CA__"},
      {"server code with msg",
       test::Response::json({{"code", 1003}, {"msg", "IP无效"}}),
       {},
       {},
       1003,
       "IP无效",
       "[IPGeographicManager] 获取地理位置失败，错误码: 1003, 错误信息: IP无效"},
      {"server code without msg",
       test::Response::json({{"code", 1003}}),
       {},
       {},
       1003,
       "获取地理位置失败",
       "[IPGeographicManager] 获取地理位置失败，错误码: 1003, 错误信息: (null)"},
      {"no code",
       test::Response::json({{"data", kFullData}}),
       {},
       {},
       0,
       "获取地理位置失败",
       "[IPGeographicManager] 获取地理位置失败，错误码: (null)"},
      {"wrong shape",
       test::Response::json(Json::array({1, 2})),
       {},
       {},
       -10005,
       "响应数据格式错误",
       "[IPGeographicManager] 响应数据格式错误"},
      {"data not an object",
       test::Response::json({{"code", 0}, {"data", Json::array()}}),
       {},
       {},
       -10004,
       "地理位置数据为空",
       "[IPGeographicManager] 地理位置数据为空"},
      {"no data",
       test::Response::json({{"code", 0}, {"data", nullptr}}),
       {},
       {},
       -10004,
       "地理位置数据为空",
       "[IPGeographicManager] 地理位置数据为空"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLog();
    const Outcome region = ask(c.answer, /*region=*/true);
    EXPECT_TRUE(logged(c.logLine));
    clearLog();
    const Outcome country = ask(c.answer, /*region=*/false);
    EXPECT_FALSE(logged("[IPGeographicManager]")) << "the country-code form writes no lines";

    EXPECT_EQ(region.text, c.region);
    EXPECT_EQ(country.text, c.country);
    for (const Outcome* outcome : {&region, &country}) {
      if (c.region) continue;
      ASSERT_TRUE(outcome->failure);
      const KVNetworkResponse& response = *outcome->failure;
      ASSERT_TRUE(response.error);
      EXPECT_EQ(response.error->domain, "OVNetworkErrorDomain");
      EXPECT_EQ(response.error->code, c.errorCode);
      EXPECT_EQ(response.error->localizedDescription(), c.errorText);
      EXPECT_FALSE(response.data);
      EXPECT_EQ(response.statusCode, 200);
      EXPECT_FALSE(response.requestID.empty());
    }
  }
}

TEST_F(KVIPGeographicManagerTest, TransportFailurePassesThroughAsItCame) {
  const Outcome outcome = ask(test::Response::text("busy", 404), /*region=*/true);
  ASSERT_TRUE(outcome.failure && outcome.failure->error);
  EXPECT_NE(outcome.failure->error->domain, "OVNetworkErrorDomain");
  EXPECT_EQ(outcome.failure->statusCode, 404);
}

TEST_F(KVIPGeographicManagerTest, IPParameterOnlyWhenGiven) {
  const test::Response answer = test::Response::json({{"code", 0}, {"data", kFullData}});
  ask(answer, /*region=*/false, "203.0.113.7");
  ask(answer, /*region=*/false, "");
  server.on("GET", kPath, answer);
  EXPECT_EQ(manager().getCountryCodeSynchronouslyWithAppName("Puzzle", "appstore", "1.2.0",
                                                             "203.0.113.7"),
            "CN");
  EXPECT_EQ(manager().getCountryCodeSynchronouslyWithAppName("Puzzle", "appstore", "1.2.0", ""),
            "CN");

  const auto requests = server.requestsTo(kPath);
  ASSERT_EQ(requests.size(), 4u);
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    const bool withIP = i % 2 == 0;
    EXPECT_EQ(requests[i].method, "GET");
    EXPECT_EQ(requests[i].query,
              withIP ? "app_name=Puzzle&channel=appstore&version=1.2.0&ip=203.0.113.7"
                     : "app_name=Puzzle&channel=appstore&version=1.2.0");
    EXPECT_EQ(requests[i].param("ip").has_value(), withIP);
  }
}

struct BlockingCase {
  const char* name;
  test::Response answer;
  std::string expected;
  const char* logLine;
};

TEST_F(KVIPGeographicManagerTest, BlockingLookupAnswers) {
  const std::vector<BlockingCase> cases = {
      {"success", test::Response::json({{"code", 0}, {"data", kFullData}}), "CN", nullptr},
      {"no abbreviation", test::Response::json({{"code", 0}, {"data", {{"nation", "x"}}}}), "",
       nullptr},
      {"server code", test::Response::json({{"code", 1003}, {"msg", "IP无效"}}), "",
       "[IPGeographicManager] 同步获取国家码失败，错误码: 1003, 错误信息: IP无效"},
      {"server code without msg", test::Response::json({{"code", 7}}), "",
       "[IPGeographicManager] 同步获取国家码失败，错误码: 7, 错误信息: 获取地理位置失败"},
      {"code as text", test::Response::json({{"code", "0"}, {"data", kFullData}}), "",
       "[IPGeographicManager] 同步获取国家码失败，错误码: 0"},
      {"wrong shape", test::Response::json(Json::array({kFullData})), "",
       "[IPGeographicManager] 同步获取国家码失败: 响应数据格式错误"},
      {"empty body", test::Response::empty(200), "",
       "[IPGeographicManager] 同步获取国家码失败: 响应数据为空"},
      {"empty data", test::Response::json({{"code", 0}, {"data", "none"}}), "",
       "[IPGeographicManager] 同步获取国家码失败: 地理位置数据为空"},
      {"transport failure", test::Response::dropped(), "",
       "[IPGeographicManager] 同步获取国家码失败: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLog();
    server.on("GET", kPath, c.answer);
    EXPECT_EQ(manager().getCountryCodeSynchronouslyWithAppName("Puzzle", "appstore", "1.2.0", ""),
              c.expected);
    if (c.logLine) {
      EXPECT_TRUE(logged(c.logLine));
    } else {
      EXPECT_FALSE(logged("[IPGeographicManager]"));
    }
  }
}

TEST_F(KVIPGeographicManagerTest, BlockingLookupTimesOutAndCancels) {
  env.scheduler().setSettlePeriod(milliseconds(50));
  server.on("GET", kPath, test::Response::json({{"code", 0}, {"data", kFullData}}).held());

  const auto started = platform::Clock::monotonic();
  EXPECT_EQ(manager().getCountryCodeSynchronouslyWithAppName("Puzzle", "appstore", "1.2.0", ""),
            "");
  EXPECT_EQ(platform::Clock::monotonic() - started, seconds(10));
  EXPECT_TRUE(server.waitForRequests(1, seconds(5)));

  // The request was cancelled: nothing is left outstanding, and its late completion is the
  // cancellation.
  EXPECT_TRUE(env.runUntilIdle());
  EXPECT_TRUE(env.log().contains("[IPGeographicManager] 同步获取国家码超时"));
  EXPECT_TRUE(env.log().contains("[IPGeographicManager] 同步获取国家码失败: cancelled"));
  EXPECT_EQ(server.releaseAll(), 1u);
}

TEST_F(KVIPGeographicManagerTest, BlockingLookupWithoutUsableAddressGivesEmptyText) {
  platform::ProcessInfo::setEnvironment({{"ORVANE_IP_GEO_URL", "not a url"}});
  EXPECT_EQ(manager().getCountryCodeSynchronouslyWithAppName("Puzzle", "appstore", "1.2.0", ""),
            "");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace orvane
