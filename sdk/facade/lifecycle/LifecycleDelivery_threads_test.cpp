#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "sdk/facade/lifecycle/OVFacebookCallbackForwarder.h"
#include "sdk/facade/lifecycle/OVLifecycleCallbackManager.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"
#include "sdk/facade/lifecycle/OVLifecycleEventDispatcher.h"
#include "sdk/facade/lifecycle/OVLifecycleStateManager.h"
#include "testing/TestEnvironment.h"
#include "testing/support/LifecycleTestSupport.h"

namespace orvane {
namespace {

constexpr int kSenders = 3;
constexpr int kPerSender = 40;

// Counts a thread out and wakes the test's thread, which may be waiting for a post.
void finish(std::atomic<int>& finished) {
  ++finished;
  platform::dispatch::mainQueue().async([] {});
}

class LifecycleDeliveryThreadsTest : public test::OrvaneTest {
 protected:
  // Runs `work` on `count` threads while the test's thread serves the queues they wait for.
  void onThreads(int count, const std::function<void(int)>& work) {
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
      threads.emplace_back([&, t] {
        work(t);
        finish(finished);
      });
    }
    ASSERT_TRUE(env.runUntil([&] { return finished.load() == count; }));
    for (auto& thread : threads) thread.join();
  }
};

// Deliveries run on several threads, synchronous and asynchronous, while other threads read
// the switches, the statistics and the debug snapshots and change settings: nothing is torn or
// raced, every delivery is counted, and every callback sent while handling was paused on and off
// reaches its delegate exactly once.
TEST_F(LifecycleDeliveryThreadsTest, FlagsAndStatisticsAreReadSafelyWhileDeliveriesRun) {
  auto& registry = OVLifecycleDelegateRegistry::sharedRegistry();
  auto& dispatcher = OVLifecycleEventDispatcher::sharedDispatcher();
  auto& manager = OVLifecycleCallbackManager::sharedManager();
  auto& forwarder = OVFacebookCallbackForwarder::sharedForwarder();
  auto& states = OVLifecycleStateManager::sharedManager();

  auto listener = std::make_shared<test::RecordingListener>(
      std::initializer_list<std::string>{"onApplicationDidBecomeActive"});
  auto sdkDelegate = std::make_shared<test::RecordingSDKDelegate>(
      std::initializer_list<std::string>{"ovSDKOnProductsFetched:"});
  auto facebook = std::make_shared<test::RecordingFacebookDelegate>(
      std::initializer_list<std::string>{"onFacebookLoginSuccess:"});
  registry.registerLifecycleDelegate(listener);
  registry.registerSDKCallbackDelegate(sdkDelegate);
  registry.registerFacebookDelegate(facebook);
  dispatcher.setStatisticsEnabled(true);
  manager.setStatisticsEnabled(true);
  forwarder.setStatisticsEnabled(true);
  manager.setDebugModeEnabled(true);

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::atomic<int> readersDone{0};
  std::vector<std::thread> readers;
  readers.emplace_back([&] {
    while (!stop.load()) {
      (void)dispatcher.dispatchingPaused();
      (void)dispatcher.asyncDispatchEnabled();
      (void)manager.callbackHandlingPaused();
      (void)forwarder.forwardingPaused();
      (void)manager.debugModeEnabled();
      const OVLifecycleState state = states.currentState();
      if (state != OVLifecycleStateUnknown && state != OVLifecycleStateActive &&
          state != OVLifecycleStateInactive) {
        ++torn;
      }
      (void)states.previousState();
      (void)states.isInitialized();
    }
    finish(readersDone);
  });
  readers.emplace_back([&] {
    uint64_t last = 0;
    while (!stop.load()) {
      if (auto statistics = dispatcher.getDispatchStatistics()) {
        const uint64_t counted = statistics->successfulDispatches + statistics->failedDispatches;
        if (counted < last) ++torn;  // counts only grow
        last = counted;
      }
      (void)manager.getDebugInfo();
      (void)forwarder.getPerformanceReport();
      dispatcher.setMaxLogCount(last % 2 == 0 ? 10 : 20);
      forwarder.setDebugModeEnabled(last % 3 == 0);
    }
    finish(readersDone);
  });

  std::atomic<int> completions{0};
  onThreads(kSenders + 1, [&](int t) {
    if (t == kSenders) {
      // Pauses and resumes the callback manager while the others send.
      for (int i = 0; i < 10; ++i) {
        manager.pauseCallbackHandling();
        manager.resumeCallbackHandling();
      }
      return;
    }
    for (int i = 0; i < kPerSender; ++i) {
      dispatcher.dispatchLifecycleEvent(OVLifecycleEventDidBecomeActive, OVLifecycleStateActive);
      manager.handleGetProductsResult(Json(i));
      forwarder.forwardLoginSuccess(Json(i));
      dispatcher.dispatchLifecycleEventAsync(
          OVLifecycleEventDidBecomeActive, OVLifecycleStateActive,
          [&](OVCallbackResult, const std::optional<OVEventDispatchStatistics>&) {
            ++completions;
          });
      states.transitionToState(i % 2 == 0 ? OVLifecycleStateActive : OVLifecycleStateInactive);
    }
  });
  ASSERT_TRUE(env.runUntil([&] { return completions.load() == kSenders * kPerSender; }));
  manager.resumeCallbackHandling();
  env.runUntilIdle();
  // The readers wait for queues the test's thread serves: keep serving until they are out.
  stop = true;
  ASSERT_TRUE(env.runUntil([&] { return readersDone.load() == 2; }));
  for (auto& reader : readers) reader.join();
  env.runUntilIdle();

  EXPECT_EQ(torn.load(), 0);
  constexpr uint64_t kSent = kSenders * kPerSender;
  EXPECT_EQ(listener->callCount(), 2 * kSent);
  EXPECT_EQ(sdkDelegate->callCount(), kSent);
  EXPECT_EQ(facebook->callCount(), kSent);
  EXPECT_EQ(manager.getPendingCallbackCount(), 0u);
  EXPECT_EQ(dispatcher.getDispatchStatistics()->successfulDispatches, 2 * kSent);
  EXPECT_EQ(dispatcher.getDispatchStatistics()->totalListeners, 2 * kSent);
  EXPECT_EQ(manager.getCallbackStatistics()->successfulCallbacks, kSent);
  EXPECT_EQ(forwarder.getForwardStatistics()->totalForwards, kSent);
}

}  // namespace
}  // namespace orvane
