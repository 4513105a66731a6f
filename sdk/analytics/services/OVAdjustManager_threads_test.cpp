#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vendors/adjust/AdjustSandbox.h"
#include "platform/vendors/sandbox/SandboxDispatcher.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "testing/support/OVAdjustTestSupport.h"

namespace orvane {
namespace {

using platform::vendors::SandboxDelivery;
using platform::vendors::adjust::AdjustSandbox;
using test::adjustAttribution;

class OVAdjustManagerThreadsTest : public test::AdjustTestBase {};

// Adjust reports from threads of its own while other threads read the attribution: no reader sees
// a torn value, the waiters hear YES once on the main queue, and the last attribution stands.
TEST_F(OVAdjustManagerThreadsTest, AttributionFromAdjustThreadsIsReadSafelyElsewhere) {
  auto& manager = startManager();
  std::mutex mutex;
  std::vector<bool> answers;
  bool answeredOnMain = true;
  for (int i = 0; i < 2; ++i) {
    manager.setAttributionCallback([&](bool hasAttribution) {
      std::lock_guard lock(mutex);
      answers.push_back(hasAttribution);
      answeredOnMain = answeredOnMain && platform::dispatch::isMainThread();
    });
  }

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        auto& adjust = OVAdjustManager::sharedManager();
        const auto current = adjust.getCurrentAttribution();
        const auto campaign = adjust.getUserPropertyCampaign();
        const auto creative = adjust.getUserPropertyCreative();
        // Every attribution sent below has campaign "c<n>" with creative "cr<n>".
        if (current && current->creative != "cr" + current->campaign.value_or("?").substr(1)) {
          ++torn;
        }
        if (campaign && campaign->rfind('c', 0) != 0) ++torn;
        if (creative && creative->rfind("cr", 0) != 0) ++torn;
      }
    });
  }

  // Pulls answered on real threads store the attribution there.
  AdjustSandbox::setAttributionDelivery(SandboxDelivery::realThread());
  std::atomic<int> pulled{0};
  for (int n = 1; n <= 20; ++n) {
    AdjustSandbox::setAttribution(
        adjustAttribution("Facebook", "c" + std::to_string(n), "cr" + std::to_string(n)));
    manager.pullCurrentAttributionWithCompletion([&](const auto&) { ++pulled; });
  }
  ASSERT_TRUE(env.runUntil([&] { return pulled.load() == 20; }));
  AdjustSandbox::joinThreads();

  // The change itself comes from a real thread too.
  AdjustSandbox::fireAttributionChanged(adjustAttribution("Facebook", "c99", "cr99"),
                                        SandboxDelivery::realThread());
  ASSERT_TRUE(env.runUntil([&] {
    std::lock_guard lock(mutex);
    return answers.size() == 2;
  }));
  AdjustSandbox::joinThreads();
  stop = true;
  for (auto& reader : readers) reader.join();
  env.runUntilIdle();

  EXPECT_EQ(torn.load(), 0);
  std::lock_guard lock(mutex);
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_TRUE(answeredOnMain);
  EXPECT_EQ(manager.getCurrentAttribution()->campaign, "c99");
  EXPECT_EQ(manager.getUserPropertyCreative(), "cr99");
  EXPECT_EQ(delegate->heard().front(), "callBack:YES");
  EXPECT_TRUE(delegate->allOnMainThread());
}

}  // namespace
}  // namespace orvane
