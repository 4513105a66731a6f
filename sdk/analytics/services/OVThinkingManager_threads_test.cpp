#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/Description.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::thinkingdata::ThinkingDataSandbox;

class OVThinkingManagerThreadsTest : public test::ServicesTest {};

// The game script updates the level on the main thread while attribution reports a late answer
// from its own queue: every key survives, and both receivers end with the manager's dictionary.
TEST_F(OVThinkingManagerThreadsTest, ConcurrentUpdatesKeepEveryKeyInEveryReceiver) {
  integrateThinkingData();
  loadConfig(test::taDocument());
  auto& manager = OVThinkingManager::sharedManager();
  manager.thinkingConfig();
  auto& pipeline = KVEventReportManager::sharedManager();

  constexpr int kUpdates = 150;
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int level = 1; level <= kUpdates; ++level) {
      OVThinkingManager::sharedManager().thinkingUpdateCommonEventPropertiesWithLevelId(
          Json(level), level % 2 ? " max" : "is ");
    }
    ++finished;
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kUpdates; ++i) {
      OVThinkingManager::sharedManager().thinkingUpdateCommonEventPropertiesWithLevelId(
          std::nullopt, std::nullopt, i + 1 == kUpdates || i % 3 == 0);
    }
    ++finished;
  });
  // The pipeline's queue runs here, on the test's thread.
  ASSERT_TRUE(env.runUntil([&] { return finished.load() == 2; }, std::chrono::seconds(60)));
  for (auto& thread : threads) thread.join();

  const Json expected = {{"sdk_version_name", "3.1.4"},
                         {"level_id", kUpdates},
                         {"w_level_id", kUpdates},
                         {"w_ad_sdk", "IS"},
                         {"attribution_late", true}};
  EXPECT_TRUE(sameJson(manager.commonEventProperties(), expected))
      << manager.commonEventProperties().dump();
  EXPECT_TRUE(sameJson(ThinkingDataSandbox::superProperties(), expected))
      << ThinkingDataSandbox::superProperties().dump();

  pipeline.trackEventWithName("probe", Json::object());
  env.runUntilIdle();
  const auto pending = pipeline.snapshot().pending;
  ASSERT_FALSE(pending.empty());
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(pending.back().rawAttributes.value(key, Json()), value) << key;
  }
}

}  // namespace
}  // namespace orvane
