/*
 * Starts, cancels, pauses and resumes runs of the shared vibration service from a second thread
 * while the test thread advances the environment's time, so that the calls overlap with the
 * stepping. Twenty runs are started and ten of them cancelled, and the counts in between show
 * whether a run was lost or outlived its cancel.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/foundation/device/KVVibrateService.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;

class KVVibrateServiceThreadsTest : public test::OrvaneTest {
 protected:
  KVVibrateService& service() { return KVVibrateService::sharedService(); }

  // With a repeat count of 0 a run of 100 ms is still active after the later 500 ms advance, so
  // the counts here fall by cancelling alone.
  static KVVibrateConfig loop() {
    KVVibrateConfig config = KVVibrateConfig::configWithType(KVVibrateTypeMedium, 1);
    config.mode = KVVibrateModeRepeat;
    config.duration = 100;
    config.repeatCount = 0;
    return config;
  }
};

// The facade may call from any thread while the runs step on the main one.
TEST_F(KVVibrateServiceThreadsTest, RunsStartAndStopFromOtherThreadsWhileTheyStep) {
  service();
  std::mutex mutex;
  std::vector<std::string> ids;
  std::atomic<bool> started{false};
  std::thread starter([&] {
    for (int i = 0; i < 20; ++i) {
      auto result = service().vibrateWithConfig(loop());
      std::lock_guard lock(mutex);
      ids.push_back(result.vibrateId);
    }
    started = true;
  });
  // Waiting by running the environment keeps the main thread stepping, which a bare join would
  // block.
  ASSERT_TRUE(env.runUntil([&] { return started.load(); }));
  starter.join();
  env.advance(milliseconds(50));
  ASSERT_EQ(service().activeVibrationsCount(), 20);

  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    for (int i = 0; i < 10; ++i) {
      // The starter was joined, so ids is read without the mutex. Runs 0 to 9 are cancelled, 10 to
      // 19 paused and resumed.
      EXPECT_TRUE(service().cancelVibrateWithId(ids[static_cast<size_t>(i)]));
      EXPECT_EQ(service().getVibrateStatus(ids[static_cast<size_t>(i)]), "不存在");
      EXPECT_TRUE(service().pauseVibrateWithId(ids[static_cast<size_t>(i + 10)]));
      EXPECT_TRUE(service().resumeVibrateWithId(ids[static_cast<size_t>(i + 10)]));
    }
    cancelled = true;
  });
  while (!cancelled.load()) env.advance(milliseconds(10));
  canceller.join();
  env.advance(milliseconds(500));
  EXPECT_EQ(service().activeVibrationsCount(), 10);
  EXPECT_EQ(service().cancelAllVibrations(), 10);
  env.runUntilIdle();
}

}  // namespace
}  // namespace orvane
