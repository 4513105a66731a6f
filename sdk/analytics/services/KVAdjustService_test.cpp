#include "sdk/analytics/services/KVAdjustService.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class KVAdjustServiceTest : public test::OrvaneTest {
 protected:
  KVAdjustService& service() { return KVAdjustService::sharedService(); }

  std::vector<std::string> lines() {
    env.runUntilIdle();
    return env.log().lines();
  }
  bool logged(const std::string& fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }
};

TEST_F(KVAdjustServiceTest, EventRecordsAndTheirDescriptions) {
  struct Case {
    const char* name;
    KVAdjustEventConfig config;
    bool valid;
    const char* description;
  };
  const std::vector<Case> cases = {
      {"token", KVAdjustEventConfig::configWithEventId("abc123"), true,
       "KVAdjustEventConfig{eventId=abc123}"},
      {"empty token", KVAdjustEventConfig::configWithEventId(""), false,
       "KVAdjustEventConfig{eventId=}"},
      {"no token", KVAdjustEventConfig{}, false, "KVAdjustEventConfig{eventId=(null)}"},
      {"parameters", KVAdjustEventConfig::configWithEventId("abc123", Json{{"level", 3}}), true,
       R"(KVAdjustEventConfig{eventId=abc123, parameters={"level":3}})"},
      {"empty parameters", KVAdjustEventConfig::configWithEventId("abc123", Json::object()), true,
       "KVAdjustEventConfig{eventId=abc123, parameters={}}"},
      {"revenue", KVAdjustEventConfig::configWithEventId("rev1", 1.99, "USD"), true,
       "KVAdjustEventConfig{eventId=rev1, revenue=1.99, currency=USD}"},
      {"revenue with empty currency", KVAdjustEventConfig::configWithEventId("rev1", 2.0, ""),
       false, "KVAdjustEventConfig{eventId=rev1, revenue=2, currency=}"},
      {"revenue without currency",
       KVAdjustEventConfig::configWithEventId("rev1", 2.0, std::nullopt), false,
       "KVAdjustEventConfig{eventId=rev1, revenue=2}"},
      {"currency without revenue",
       KVAdjustEventConfig::configWithEventId("rev1", std::nullopt, "EUR"), true,
       "KVAdjustEventConfig{eventId=rev1, currency=EUR}"},
      {"neither", KVAdjustEventConfig::configWithEventId("rev1", std::nullopt, std::nullopt), true,
       "KVAdjustEventConfig{eventId=rev1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.config.isValid(), c.valid);
    EXPECT_EQ(c.config.description(), c.description);
  }
}

TEST_F(KVAdjustServiceTest, ResultRecords) {
  const auto success = KVAdjustResult::successWithEventId("abc");
  EXPECT_TRUE(success.success);
  EXPECT_EQ(success.errorCode, 0);
  EXPECT_EQ(success.eventId, "abc");
  EXPECT_EQ(success.description(), "KVAdjustResult{success=YES, eventId=abc}");
  const auto failure = KVAdjustResult::failureWithCode(-1001, "事件配置无效");
  EXPECT_FALSE(failure.success);
  EXPECT_EQ(failure.eventId, "");
  EXPECT_EQ(failure.description(),
            "KVAdjustResult{success=NO, errorCode=-1001, errorMessage=事件配置无效}");
}

TEST_F(KVAdjustServiceTest, CreationAndTheInitialisedFlag) {
  EXPECT_FALSE(service().isAdjustInitialized());
  EXPECT_TRUE(logged("[AD] KVAdjustService initialized"));
  service().setAdjustInitialized(true);
  EXPECT_TRUE(service().isAdjustInitialized());
  EXPECT_TRUE(logged("[AD] Adjust initialization status updated: YES"));
  service().setAdjustInitialized(false);
  EXPECT_FALSE(service().isAdjustInitialized());
  EXPECT_TRUE(logged("Adjust initialization status updated: NO"));
}

TEST_F(KVAdjustServiceTest, AFreshServiceRefusesEveryEvent) {
  const std::vector<KVAdjustResult> results = {
      service().trackEvent("abc"),
      service().trackEvent("abc", Json{{"k", "v"}}),
      service().trackRevenueEvent("abc", 0.5, "USD"),
  };
  for (const auto& result : results) {
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, -1002);
    EXPECT_EQ(result.errorMessage, "Adjust未初始化");
  }
  EXPECT_TRUE(logged("ERROR [Background] [AD] Adjust事件上报失败: Adjust未初始化"));
}

TEST_F(KVAdjustServiceTest, ChecksInOrder) {
  struct Case {
    const char* name;
    std::optional<KVAdjustEventConfig> config;
    bool initialized;
    int64_t code;
    const char* message;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"no config", std::nullopt, true, -1000, "事件配置不能为空", "Adjust事件上报失败: 配置为空"},
      // The validity check comes before the initialised flag.
      {"invalid before uninitialised", KVAdjustEventConfig::configWithEventId("r", 1.0, ""), false,
       -1001, "事件配置无效",
       "Adjust事件上报失败: 配置无效 KVAdjustEventConfig{eventId=r, revenue=1, currency=}"},
      {"empty token", KVAdjustEventConfig::configWithEventId(""), true, -1001, "事件配置无效",
       "Adjust事件上报失败: 配置无效 KVAdjustEventConfig{eventId=}"},
      {"uninitialised", KVAdjustEventConfig::configWithEventId("abc"), false, -1002,
       "Adjust未初始化", "Adjust事件上报失败: Adjust未初始化"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service().setAdjustInitialized(c.initialized);
    env.runUntilIdle();
    env.log().clear();
    const auto result = service().trackEventWithConfig(c.config);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.errorCode, c.code);
    EXPECT_EQ(result.errorMessage, c.message);
    EXPECT_TRUE(logged(std::string("ERROR [Background] [AD] ") + c.line));
  }
}

TEST_F(KVAdjustServiceTest, ASuccessLogsTheEventStepByStep) {
  service().setAdjustInitialized(true);
  env.runUntilIdle();
  env.log().clear();
  const auto result = service().trackEvent("evt1", Json{{"level", 3}});
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.eventId, "evt1");
  const auto all = lines();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_NE(
      all[0].find(
          R"(INFO [Background] [AD] 开始上报Adjust事件: KVAdjustEventConfig{eventId=evt1, parameters={"level":3}})"),
      std::string::npos);
  EXPECT_NE(all[1].find("模拟Adjust事件上报: eventId=evt1"), std::string::npos);
  EXPECT_NE(all[2].find(R"(事件参数: {"level":3})"), std::string::npos);
  EXPECT_NE(all[3].find("Adjust事件上报成功: evt1"), std::string::npos);
}

TEST_F(KVAdjustServiceTest, OptionalLinesOfASuccess) {
  service().setAdjustInitialized(true);
  struct Case {
    const char* name;
    KVAdjustEventConfig config;
    bool parametersLine;
    bool revenueLine;
  };
  const std::vector<Case> cases = {
      {"empty parameters", KVAdjustEventConfig::configWithEventId("e", Json::object()), false,
       false},
      {"revenue", KVAdjustEventConfig::configWithEventId("e", 4.5, "CNY"), false, true},
      {"currency alone", KVAdjustEventConfig::configWithEventId("e", std::nullopt, "CNY"), false,
       false},
      {"no revenue and no currency",
       KVAdjustEventConfig::configWithEventId("e", std::nullopt, std::nullopt), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.runUntilIdle();
    env.log().clear();
    EXPECT_TRUE(service().trackEventWithConfig(c.config).success);
    EXPECT_EQ(logged("事件参数: "), c.parametersLine);
    EXPECT_EQ(logged("收入信息: 4.5 CNY"), c.revenueLine);
    EXPECT_TRUE(logged("Adjust事件上报成功: e"));
  }
}

TEST_F(KVAdjustServiceTest, RevenueWithoutCurrencyIsRefusedAndWithNeitherSucceeds) {
  service().setAdjustInitialized(true);
  EXPECT_EQ(service().trackRevenueEvent("rev", 1.0, "").errorCode, -1001);
  EXPECT_TRUE(service().trackRevenueEvent("rev", std::nullopt, std::nullopt).success);
}

TEST_F(KVAdjustServiceTest, TheCompletionFormsAnswerOnTheMainQueueAfterTheQueuedCheck) {
  service().setAdjustInitialized(true);
  struct Answer {
    std::optional<KVAdjustResult> result;
    bool onMain = false;
  };
  std::vector<Answer> answers(4);
  auto record = [&](size_t index) {
    return [&answers, index](const KVAdjustResult& result) {
      answers[index].result = result;
      answers[index].onMain = platform::dispatch::isMainThread();
    };
  };
  service().trackEvent("a", record(0));
  service().trackEvent("b", Json{{"k", 1}}, record(1));
  service().trackRevenueEvent("c", 1.0, "", record(2));
  service().trackEventWithConfig(std::nullopt, record(3));
  // Nothing answers inline.
  for (const auto& answer : answers) EXPECT_FALSE(answer.result);
  env.runUntilIdle();
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer.result);
    EXPECT_TRUE(answer.onMain);
  }
  EXPECT_EQ(answers[0].result->eventId, "a");
  EXPECT_TRUE(answers[1].result->success);
  EXPECT_EQ(answers[2].result->errorCode, -1001);
  EXPECT_EQ(answers[3].result->errorCode, -1000);
  EXPECT_TRUE(logged("[AD] Adjust事件上报成功: b"));
}

TEST_F(KVAdjustServiceTest, TheQueuedFormRunsWithoutACompletion) {
  service().setAdjustInitialized(true);
  service().trackEventWithConfig(KVAdjustEventConfig::configWithEventId("quiet"), {});
  EXPECT_TRUE(logged("Adjust事件上报成功: quiet"));
}

}  // namespace
}  // namespace orvane
