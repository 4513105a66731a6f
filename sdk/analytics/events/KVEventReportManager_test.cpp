#include "sdk/analytics/events/KVEventReportManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/format.h"
#include "platform/system/Keychain.h"
#include "testing/support/DeepJson.h"
#include "testing/support/EventsTestSupport.h"

namespace orvane {
namespace {

using test::kAddPath;
using Names = std::vector<std::string>;

Names numbered(const std::string& prefix, int count) {
  Names names;
  for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

class KVEventReportManagerTest : public test::EventPipelineTest {
 protected:
  std::vector<Names> sentBatches() const {
    std::vector<Names> batches;
    for (const auto& body : addBodies()) batches.push_back(eventNames(body));
    return batches;
  }
  static Names namesOf(const std::vector<KVEventPayload>& events) {
    Names names;
    for (const auto& event : events) names.push_back(event.eventName);
    return names;
  }
};

TEST_F(KVEventReportManagerTest, EventsWaitInQueueAndFileUntilTheInitAnswerSendsThemAll) {
  platform::UserDefaults::standardUserDefaults().setString("user-1", "userUUID");
  track(numbered("e", 10));
  EXPECT_EQ(manager().snapshot().pending.size(), 10u);
  EXPECT_EQ(cachedNames(), numbered("e", 10));
  EXPECT_TRUE(server.requestsTo(kAddPath).empty());
  EXPECT_TRUE(env.log().contains("flush跳过") || manager().snapshot().flushTimerActive);

  KVEventReportService::sharedService().initializeEventReportingWithAppId("app-77", "krt-demo",
                                                                          nullptr, nullptr);
  ASSERT_TRUE(waitForAdds(1));
  settle();
  EXPECT_EQ(server.requestsTo(test::kInitPath)[0].body, R"({"appId":"app-77","krtId":"krt-demo"})");
  EXPECT_EQ(sentBatches(), (std::vector<Names>{numbered("e", 10)}));
  EXPECT_FALSE(std::filesystem::exists(cachePath()));
  const auto state = manager().snapshot();
  EXPECT_TRUE(state.pending.empty());
  EXPECT_FALSE(state.flushTimerActive);
  EXPECT_EQ(manager().traceId(), "t-1");
  EXPECT_TRUE(env.log().contains("[EventReport] 事件缓存文件已清空"));
}

TEST_F(KVEventReportManagerTest, ReadinessNeedsAllFourConditions) {
  struct Case {
    const char* name;
    std::function<void(test::EventPipelineTest&)> block;
    std::function<void(test::EventPipelineTest&)> lift;
    const char* skipLog;
  };
  const Case cases[] = {
      {"token refresh",
       [](auto&) { KVAPIManager::sharedManager().setIsRefreshingLoginToken(true); },
       [](auto&) { KVAPIManager::sharedManager().setIsRefreshingLoginToken(false); },
       "initReady=YES refreshingToken=YES userUUID=YES"},
      {"no init answer", [](auto&) {},
       [](auto& t) {
         KVEventReportManager::sharedManager().updateWithInitResponse(
             KVEventInitResponse::responseFromDictionary(t.initAnswer()));
       },
       "initReady=NO refreshingToken=NO userUUID=YES"},
      {"no user", [](auto&) { platform::Keychain::Sandbox::lock(); },
       [](auto&) {
         platform::Keychain::Sandbox::unlock();
         platform::UserDefaults::standardUserDefaults().setString("user-1", "userUUID");
       },
       "initReady=YES refreshingToken=NO userUUID=NO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    server.clearRequests();
    env.log().clear();
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("userUUID");
    c.block(*this);
    if (std::string(c.name) != "no init answer") {
      manager().updateWithInitResponse(KVEventInitResponse::responseFromDictionary(initAnswer()));
    }
    if (std::string(c.name) != "no user") {
      platform::UserDefaults::standardUserDefaults().setString("user-1", "userUUID");
    }
    manager().trackEventWithName("level_win", Json::object());
    manager().flushPendingEvents();
    settle();
    EXPECT_TRUE(server.requestsTo(kAddPath).empty());
    EXPECT_TRUE(env.log().contains(c.skipLog));
    c.lift(*this);
    manager().flushPendingEvents();
    ASSERT_TRUE(waitForAdds(1));
    settle();
    EXPECT_TRUE(manager().snapshot().pending.empty());
  }
  // With nothing pending there is nothing to build.
  server.clearRequests();
  manager().flushPendingEvents();
  settle();
  EXPECT_TRUE(server.requestsTo(kAddPath).empty());
}

TEST_F(KVEventReportManagerTest, ImmediateNamesAndFullBatchesForceOutEverythingPending) {
  makeReady({{"immediateEventNames", {"level_win"}}, {"periodSeconds", 30}, {"batchSize", 15}});
  track(numbered("a", 5));
  EXPECT_TRUE(server.requestsTo(kAddPath).empty());
  track({"level_win"});
  ASSERT_TRUE(waitForAdds(1));
  settle();
  Names first = numbered("a", 5);
  first.push_back("level_win");
  EXPECT_EQ(sentBatches(), (std::vector<Names>{first}));

  track(numbered("b", 14));
  EXPECT_EQ(server.requestsTo(kAddPath).size(), 1u);
  track({"b15"});
  ASSERT_TRUE(waitForAdds(2));
  settle();
  EXPECT_EQ(sentBatches().at(1), numbered("b", 15));

  // "app_session" is immediate even when the server's list leaves it out.
  track({"app_session"});
  ASSERT_TRUE(waitForAdds(3));
}

TEST_F(KVEventReportManagerTest, FollowUpsAfterASuccessCarryAtMostOneBatch) {
  makeReady();
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}).held());
  track({"level_win"});
  ASSERT_TRUE(waitForAdds(1));
  track(numbered("c", 40));
  EXPECT_EQ(server.requestsTo(kAddPath).size(), 1u) << "one batch in flight at a time";
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}));
  EXPECT_EQ(server.release(kAddPath), 1u);
  ASSERT_TRUE(waitForAdds(4));
  settle();
  const auto batches = sentBatches();
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[1].size(), 15u);
  EXPECT_EQ(batches[2].size(), 15u);
  EXPECT_EQ(batches[3].size(), 10u);
  EXPECT_EQ(batches[1].front(), "c1");
  EXPECT_EQ(batches[3].back(), "c40");
  EXPECT_FALSE(std::filesystem::exists(cachePath()));
}

TEST_F(KVEventReportManagerTest, TheTimerFlushesEachPeriodInVirtualTime) {
  makeReady({{"immediateEventNames", Json::array()}, {"periodSeconds", 0}, {"batchSize", 0}});
  EXPECT_EQ(manager().currentConfig().batchSize, 0);
  track(numbered("t", 14));
  advanceSeconds(29);
  EXPECT_TRUE(server.requestsTo(kAddPath).empty());
  advanceSeconds(1);
  ASSERT_TRUE(waitForAdds(1));
  settle();
  EXPECT_EQ(sentBatches().at(0), numbered("t", 14));
  EXPECT_FALSE(manager().snapshot().flushTimerActive) << "stopped once the queue drained";
  track({"t15"});
  EXPECT_TRUE(manager().snapshot().flushTimerActive);
}

TEST_F(KVEventReportManagerTest, AFailedBatchGoesBackToTheHeadInOrder) {
  makeReady();
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}).held());
  track({"f1", "f2"});
  track({"level_win"});
  ASSERT_TRUE(waitForAdds(1));
  track({"n1", "n2"});
  EXPECT_EQ(namesOf(manager().snapshot().inflight), (Names{"f1", "f2", "level_win"}));
  EXPECT_EQ(server.release(kAddPath, test::Response::json({{"code", 500}, {"message", "busy"}})),
            1u);
  settle();
  const Names expected = {"f1", "f2", "level_win", "n1", "n2"};
  const auto state = manager().snapshot();
  EXPECT_EQ(namesOf(state.pending), expected);
  EXPECT_TRUE(state.inflight.empty());
  EXPECT_EQ(cachedNames(), expected);
  EXPECT_TRUE(env.log().contains("[EventReport] 事件上报失败 - 数量: 3"));

  server.on("POST", kAddPath, test::Response::json({{"code", 200}}));
  advanceSeconds(30);
  ASSERT_TRUE(waitForAdds(2));
  settle();
  EXPECT_EQ(sentBatches().at(1), expected);
}

TEST_F(KVEventReportManagerTest, UnauthorizedDelaysTheNextTimerByFiveSeconds) {
  struct Case {
    int code;
    int firstRetry;  // seconds after the failure
  };
  for (const Case c : {Case{500, 30}, Case{401, 35}}) {
    SCOPED_TRACE(c.code);
    restart();
    server.clearRequests();
    makeReady();
    // A drained queue stops the timer, so the failure below is what starts it again.
    track({"level_win"});
    ASSERT_TRUE(waitForAdds(1));
    settle();
    ASSERT_FALSE(manager().snapshot().flushTimerActive);
    server.clearRequests();
    server.on("POST", kAddPath, test::Response::json({{"code", c.code}}));
    track({"level_win"});
    ASSERT_TRUE(waitForAdds(1));
    settle();
    server.on("POST", kAddPath, test::Response::json({{"code", 200}}));
    advanceSeconds(c.firstRetry - 1);
    EXPECT_EQ(server.requestsTo(kAddPath).size(), 1u);
    advanceSeconds(1);
    ASSERT_TRUE(waitForAdds(2));
  }
}

TEST_F(KVEventReportManagerTest, SignedInElsewhereUploadsTheBatchOnceThroughThePipeline) {
  test::FakeSlice<test::RecordingLoginDialog> dialog;
  makeReady();
  server.on("POST", kAddPath, test::Response::json({{"code", 5003}}));
  track({"level_win"});
  ASSERT_TRUE(env.runUntil([&] { return dialog->shown() == 1; }));
  settle();
  EXPECT_EQ(namesOf(manager().snapshot().pending), (Names{"level_win"}));

  // The re-login runs while the token refresh gate is up; the pipeline holds back meanwhile.
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}));
  KVAPIManager::sharedManager().setIsRefreshingLoginToken(true);
  track({"level_win"});
  dialog->finish(true);
  KVAPIManager::sharedManager().setIsRefreshingLoginToken(false);
  settle();
  EXPECT_EQ(server.requestsTo(kAddPath).size(), 1u) << "no second send by the service";
  advanceSeconds(30);
  ASSERT_TRUE(waitForAdds(2));
  settle();
  EXPECT_EQ(sentBatches().at(1), (Names{"level_win", "level_win"}));
  EXPECT_TRUE(manager().snapshot().pending.empty());
  advanceSeconds(60);
  EXPECT_EQ(server.requestsTo(kAddPath).size(), 2u);
}

TEST_F(KVEventReportManagerTest, AnOutcomeOfAnotherBatchLeavesTheBatchInFlightAlone) {
  makeReady();
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}).held());
  track({"level_win"});
  ASSERT_TRUE(waitForAdds(1));
  manager().reset();
  makeReady();
  track({"level_win"});
  ASSERT_TRUE(waitForAdds(2));
  // The old batch's answer arrives while the new one is in flight.
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}));
  server.release(kAddPath, test::Response::json({{"code", 200}}));
  settle();
  const auto state = manager().snapshot();
  EXPECT_TRUE(state.inflight.empty() && state.pending.empty());
  EXPECT_TRUE(env.log().contains("忽略非当前批次的上报结果"));
}

TEST_F(KVEventReportManagerTest, ResetLeavesThePipelineNotReadyWithNothingQueued) {
  makeReady({{"immediateEventNames", {"level_win"}}, {"periodSeconds", 10}, {"batchSize", 40}});
  manager().handleAppDidBecomeActive();
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}).held());
  track({"a", "level_win"});
  ASSERT_TRUE(waitForAdds(1));
  track({"b"});
  auto state = manager().snapshot();
  ASSERT_TRUE(state.isFlushing && state.eventInitReady && state.flushTimerActive &&
              state.heartbeatActive);
  ASSERT_EQ(namesOf(state.pending), (Names{"b"}));
  ASSERT_FALSE(state.inflight.empty());

  manager().reset();
  settle();
  state = manager().snapshot();
  EXPECT_FALSE(state.eventInitReady);
  EXPECT_FALSE(state.isFlushing);
  EXPECT_FALSE(state.flushTimerActive);
  EXPECT_FALSE(state.heartbeatActive);
  EXPECT_TRUE(state.pending.empty());
  EXPECT_TRUE(state.inflight.empty());
  EXPECT_FALSE(manager().traceId().has_value());
  EXPECT_FALSE(manager().lastUpdateDate().has_value());
  EXPECT_EQ(manager().preferredBatchSize(), 15);
  EXPECT_EQ(manager().preferredPeriodSeconds(), 30);
  EXPECT_FALSE(std::filesystem::exists(cachePath()));
  EXPECT_TRUE(env.log().contains("[EventReport] 配置已重置"));

  // Not ready: an immediate event waits for the next init answer, whatever the time.
  server.on("POST", kAddPath, test::Response::json({{"code", 200}}));
  server.releaseAll();
  track({"level_win"});
  advanceSeconds(120);
  EXPECT_EQ(server.requestsTo(kAddPath).size(), 1u);
  EXPECT_EQ(namesOf(manager().snapshot().pending), (Names{"level_win"}));
  makeReady();
  ASSERT_TRUE(waitForAdds(2));
  settle();
  EXPECT_EQ(sentBatches().at(1), (Names{"level_win"}));
}

TEST_F(KVEventReportManagerTest, AnIntactCacheIsTakenBackWithoutWritingTheFile) {
  track({"r1", "r2", "r3"});
  struct stat before {};
  ASSERT_EQ(::stat(cachePath().c_str(), &before), 0);
  const auto bytes = platform::Files::readFile(cachePath());
  restart();
  settle();
  EXPECT_EQ(namesOf(manager().snapshot().pending), (Names{"r1", "r2", "r3"}));
  struct stat after {};
  ASSERT_EQ(::stat(cachePath().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(platform::Files::readFile(cachePath()), bytes);
  // The next event goes on the end of the same file.
  track({"r4"});
  EXPECT_EQ(cachedNames(), (Names{"r1", "r2", "r3", "r4"}));
  ASSERT_EQ(::stat(cachePath().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(KVEventReportManagerTest, ACacheNestedPastTheLimitIsMovedAsideAndThePipelineStarts) {
  track({"x"});
  const std::string deep =
      "{\"eventName\":\"deep\",\"w\":" + test::deepArrayText(100000) + "}";  // 200 KB
  const std::string content =
      "[\n" + KVEventCacheFile::line(manager().snapshot().pending[0].toDictionary()) + ",\n" +
      deep + "\n]";
  std::ofstream(cachePath(), std::ios::binary | std::ios::trunc) << content;
  restart();
  settle();
  EXPECT_TRUE(manager().snapshot().pending.empty());
  EXPECT_TRUE(env.log().contains("[EventReport] 读取事件缓存失败: nested deeper than 512 levels"));
  std::vector<std::filesystem::path> asides;
  for (const auto& entry : std::filesystem::directory_iterator(cachePath().parent_path())) {
    if (entry.path().filename().string().starts_with("events_cache.json.corrupt-")) {
      asides.push_back(entry.path());
    }
  }
  ASSERT_EQ(asides.size(), 1u);
  EXPECT_EQ(platform::Files::readFile(asides[0]), content);
  // The pipeline works on, and its next start is a normal one.
  track({"y"});
  EXPECT_EQ(cachedNames(), (Names{"y"}));
  restart();
  EXPECT_EQ(namesOf(manager().snapshot().pending), (Names{"y"}));
  makeReady();
  manager().flushPendingEvents();
  ASSERT_TRUE(waitForAdds(1));
  settle();
  EXPECT_EQ(sentBatches().at(0), (Names{"y"}));
}

TEST_F(KVEventReportManagerTest, WhatAnInterruptedWriteLeftBesideTheCacheGoesAtStart) {
  track({"x", "y"});
  manager().setCommonProperties(Json{{"w_c", 1}});  // a replacement of the whole file
  const auto directory = cachePath().parent_path();
  const auto left = directory / (".events_cache.json.tmp-" + std::to_string(::getpid()) + "-3");
  std::ofstream(left) << std::string(1 << 20, 'x');  // torn by a kill
  restart();
  EXPECT_EQ(namesOf(manager().snapshot().pending), (Names{"x", "y"}));  // the pipeline starts
  EXPECT_FALSE(std::filesystem::exists(left));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"events_cache.json"});
}

TEST_F(KVEventReportManagerTest, CacheIsRestoredWithTheSameIdsAfterARestartAndRemovedWhenAcked) {
  track({"r1", "r2", "r3"});
  const auto before = manager().snapshot().pending;
  ASSERT_EQ(before.size(), 3u);
  restart();
  const auto after = manager().snapshot().pending;
  ASSERT_EQ(after.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(after[i].eventUUID, before[i].eventUUID);
    EXPECT_EQ(after[i].eventTime, before[i].eventTime);
    EXPECT_EQ(after[i].rawAttributes["w_n"], before[i].rawAttributes["w_n"]);
  }
  settle();
  EXPECT_TRUE(env.log().contains("[EventReport] 从本地缓存恢复 3 条事件"));

  makeReady();
  ASSERT_TRUE(waitForAdds(1));
  settle();
  const Json sent = addBodies().at(0);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sent["events"][i]["eventUuid"], before[i].eventUUID);
  EXPECT_FALSE(std::filesystem::exists(cachePath()));
  restart();
  settle();
  EXPECT_TRUE(manager().snapshot().pending.empty());
  EXPECT_TRUE(env.log().contains("[EventReport] 本地事件缓存为空"));
}

TEST_F(KVEventReportManagerTest, ATruncatedCacheGivesBackEveryCompleteEvent) {
  track({"k1", "k2", "k3"});
  const auto bytes = *platform::Files::readFile(cachePath());
  const size_t third = bytes.rfind("{\"eventName\":\"k3\"");
  ASSERT_NE(third, std::string::npos);
  struct Case {
    size_t cut;  // bytes kept
    Names restored;
  };
  const Case cases[] = {
      {bytes.size() - 1, {"k1", "k2", "k3"}},  // the closing bracket lost
      {bytes.size() - 9, {"k1", "k2"}},        // inside the last element
      {third, {"k1", "k2"}},                   // right after the separator
      {third - 1, {"k1", "k2"}},               // inside the separator
      {2, {}},                                 // only the opening line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    std::ofstream(cachePath(), std::ios::binary | std::ios::trunc) << bytes.substr(0, c.cut);
    restart();
    EXPECT_EQ(namesOf(manager().snapshot().pending), c.restored);
    if (!c.restored.empty()) {
      ASSERT_TRUE(cacheContent().has_value() && cacheContent()->is_array());
      EXPECT_EQ(cachedNames(), c.restored);
    }
    // Appending goes on from the repaired file.
    track({"next"});
    Names expected = c.restored;
    expected.push_back("next");
    EXPECT_EQ(cachedNames(), expected);
    manager().reset();
    settle();
  }
}

TEST_F(KVEventReportManagerTest, ACorruptCacheIsMovedAsideAndTheQueueStartsEmpty) {
  track({"x"});
  {
    std::ofstream file(cachePath(), std::ios::trunc);
    file << "{\"not\": \"an array\"}";
  }
  restart();
  settle();
  EXPECT_TRUE(manager().snapshot().pending.empty());
  EXPECT_TRUE(env.log().contains("[EventReport] 读取事件缓存失败: top level is not an array"));
  size_t asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(cachePath().parent_path())) {
    asides += entry.path().filename().string().rfind("events_cache.json.corrupt-", 0) == 0;
  }
  EXPECT_EQ(asides, 1u);
  track({"y"});
  EXPECT_EQ(cachedNames(), (Names{"y"}));
}

}  // namespace
}  // namespace orvane
