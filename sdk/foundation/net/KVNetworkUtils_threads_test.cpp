#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/NetworkThread.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "testing/HttpTestServer.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class KVNetworkUtilsThreadsTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    env.scheduler().setSettlePeriod(milliseconds(50));
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
  }
  void TearDown() override { platform::NetworkThread::shutdown(); }

  static KVNetworkConfig configFor(const test::HttpTestServer& server) {
    KVNetworkConfig config = KVNetworkConfig::defaultConfig();
    config.baseURL = server.baseURL();
    return config;
  }

  test::HttpTestServer first;
  test::HttpTestServer second;
};

TEST_F(KVNetworkUtilsThreadsTest, ARetryKeepsTheSettingsItStartedWith) {
  first.on("GET", "/r", test::Response::text("busy", 503));
  second.on("GET", "/r", test::Response::json({{"code", 0}}));
  KVNetworkUtils::initWithConfig(configFor(first));
  int failures = 0;
  KVNetworkUtils::GET("/r", nullptr, nullptr, [&](const KVNetworkResponse&) { ++failures; });
  ASSERT_TRUE(env.runUntil([&] { return env.log().contains("准备重试(1/3)"); }));

  KVNetworkUtils::initWithConfig(configFor(second));
  for (int i = 0; i < 60 && failures == 0; ++i) {
    env.runUntil([&] { return failures > 0; }, milliseconds(100));
    env.advance(seconds(1));
  }
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(first.requestsTo("/r").size(), 4u) << "every retry went where the request started";
  EXPECT_TRUE(second.requestsTo("/r").empty());
}

TEST_F(KVNetworkUtilsThreadsTest, SettingsAreReplacedWhileOtherThreadsSendRequests) {
  first.on("GET", "/t", test::Response::json({{"server", 1}}));
  second.on("GET", "/t", test::Response::json({{"server", 2}}));
  KVNetworkUtils::initWithConfig(configFor(first));

  constexpr int kThreads = 4;
  constexpr int kPerThread = 10;
  std::atomic<int> answered{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        auto done = [&](const KVNetworkResponse&) { answered.fetch_add(1); };
        KVNetworkUtils::GET("/t", {{"i", i}}, done, done);
        (void)KVNetworkUtils::currentConfig().baseURL.size();
        (void)KVNetworkUtils::activeRequestCount();
      }
    });
  }
  std::thread changer([&] {
    for (int i = 0; !stop.load(); ++i) {
      KVNetworkUtils::initWithConfig(configFor(i % 2 ? second : first));
      KVNetworkUtils::setVerboseLogging(i % 3 == 0);
      KVNetworkUtils::setCachePolicy(i % 2);
      std::this_thread::yield();
    }
  });
  for (auto& sender : senders) sender.join();
  EXPECT_TRUE(env.runUntil([&] { return answered.load() == kThreads * kPerThread; }, seconds(30)));
  stop = true;
  changer.join();
  EXPECT_EQ(first.requestsTo("/t").size() + second.requestsTo("/t").size(),
            static_cast<size_t>(kThreads * kPerThread));
  env.runUntilIdle();
}

}  // namespace
}  // namespace orvane
