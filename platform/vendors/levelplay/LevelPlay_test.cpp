/*
 * Checks how LevelPlay starts are answered and how impressions reach their delegates, including
 * the thread each callback arrives on. Tests set the outcome through LevelPlaySandbox, make the
 * call, then run the queues, advance the clock or join real threads before reading results. Since
 * callbacks may come from other threads, both recorders write under a mutex.
 */
#include "platform/vendors/levelplay/LevelPlay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/vendors/levelplay/LevelPlaySandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::levelplay {
namespace {

using namespace std::chrono_literals;

// onMainThread starts as true, so a check that expects false cannot pass on an untouched default.
struct InitAnswer {
  std::optional<LPMConfiguration> configuration;
  std::optional<Error> error;
  bool onMainThread = true;
};

// Stores the dictionary form, which leaves out absent fields, and the thread of each call at the
// same index.
class RecordingImpressionDelegate : public LPMImpressionDataDelegate {
 public:
  void impressionDataDidSucceed(const LPMImpressionData& impressionData) override {
    std::lock_guard lock(mutex);
    received.push_back(impressionData.toDictionary());
    onMainThread.push_back(dispatch::isMainThread());
  }
  std::mutex mutex;
  std::vector<Json> received;
  std::vector<bool> onMainThread;
};

class LevelPlayTest : public test::OrvaneTest {
 protected:
  // The completion captures the fixture, so it has to run while the test is still alive. Each call
  // adds its own answer, so a test may start more than once.
  void start() {
    LevelPlay::initWithRequest(
        LPMInitRequestBuilder("app-key-1").build(),
        [this](const auto& configuration, const auto& error) {
          std::lock_guard lock(mutex_);
          answers_.push_back({configuration, error, dispatch::isMainThread()});
        });
  }
  // Hands out a copy made under the lock, so a test can inspect it while later answers are still
  // being added.
  std::vector<InitAnswer> answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::vector<InitAnswer> answers_;
};

TEST_F(LevelPlayTest, AStartSucceedsOffTheMainThreadWithTheRequestsKey) {
  start();
  EXPECT_TRUE(answers().empty()) << "the completion comes later";
  env.runUntilIdle();
  const auto got = answers();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0].configuration);
  EXPECT_EQ(got[0].configuration->appKey, "app-key-1");
  EXPECT_FALSE(got[0].error);
  EXPECT_FALSE(got[0].onMainThread);
  ASSERT_EQ(LevelPlaySandbox::initRequests().size(), 1u);
  EXPECT_EQ(LevelPlaySandbox::initRequests()[0].appKey, "app-key-1");
  EXPECT_EQ(LevelPlaySandbox::recorder().names(), std::vector<std::string>{"initWithRequest"});
}

TEST_F(LevelPlayTest, AFailedStartAnswersTheErrorsCodeAndDescription) {
  LevelPlaySandbox::failInits(508, "init failed: no network");
  start();
  env.runUntilIdle();
  const auto got = answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].configuration);
  ASSERT_TRUE(got[0].error);
  EXPECT_EQ(got[0].error->code, 508);
  EXPECT_EQ(got[0].error->localizedDescription(), "init failed: no network");

  // Clears the scripted error for later starts; the first answer stays in the list, hence back()
  // below.
  LevelPlaySandbox::succeedInits();
  start();
  env.runUntilIdle();
  EXPECT_FALSE(answers().back().error);
}

TEST_F(LevelPlayTest, AStartAnswersLateOrNever) {
  LevelPlaySandbox::setInitDelivery(SandboxDelivery::after(3s));
  start();
  // One millisecond short of the three-second delay, so the next step pins down when the answer
  // comes.
  env.advance(2999ms);
  EXPECT_TRUE(answers().empty());
  env.advance(1ms);
  EXPECT_EQ(answers().size(), 1u);

  LevelPlaySandbox::setInitDelivery(SandboxDelivery::never());
  start();
  env.advance(1h);
  // The count is still the one from the delayed start; an hour on the clock brings nothing for the
  // second.
  EXPECT_EQ(answers().size(), 1u);
}

TEST_F(LevelPlayTest, AStartAnswersFromARealThread) {
  LevelPlaySandbox::setInitDelivery(SandboxDelivery::realThread());
  start();
  // Waits for the real thread to finish, so the answer is in place before it is read.
  LevelPlaySandbox::joinThreads();
  const auto got = answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].onMainThread);
}

TEST_F(LevelPlayTest, ImpressionsReachEachDelegateOnceOffTheMainThread) {
  auto first = std::make_shared<RecordingImpressionDelegate>();
  auto second = std::make_shared<RecordingImpressionDelegate>();
  LevelPlay::addImpressionDataDelegate(first);
  LevelPlay::addImpressionDataDelegate(first);
  LevelPlay::addImpressionDataDelegate(second);
  EXPECT_EQ(LevelPlaySandbox::impressionDataDelegateCount(), 2u) << "added twice, held once";
  // The recorder counts calls, not registrations: three adds leave two delegates held.
  EXPECT_EQ(LevelPlaySandbox::recorder().count("addImpressionDataDelegate"), 3u);

  LPMImpressionData impression;
  impression.revenue = 0.0123;
  impression.mediationAdUnitId = "unit-1";
  LevelPlaySandbox::fireImpression(impression);
  // Gives an empty JSON object rather than one filled with nulls or zeros.
  LevelPlaySandbox::fireImpression(LPMImpressionData{});  // every field absent
  env.runUntilIdle();
  ASSERT_EQ(first->received.size(), 2u);
  EXPECT_EQ(first->received[0], Json({{"revenue", 0.0123}, {"mediationAdUnitId", "unit-1"}}));
  EXPECT_EQ(first->received[1], Json::object());
  EXPECT_EQ(first->onMainThread, (std::vector<bool>{false, false}));
  EXPECT_EQ(second->received.size(), 2u);

  // The two delegates leave in different ways: second is removed explicitly, first simply expires
  // when its owner lets go.
  LevelPlay::removeImpressionDataDelegate(second);
  second.reset();
  first.reset();
  EXPECT_EQ(LevelPlaySandbox::impressionDataDelegateCount(), 0u) << "held weakly";
  // Firing with no live delegate left must pass quietly.
  LevelPlaySandbox::fireImpression(impression);
  env.runUntilIdle();
}

TEST_F(LevelPlayTest, TheDelegatesBelongToTheProcessRun) {
  auto delegate = std::make_shared<RecordingImpressionDelegate>();
  LevelPlay::addImpressionDataDelegate(delegate);
  // Set before the restart to show the contrast: the scripted failure survives, the delegate list
  // does not.
  LevelPlaySandbox::failInits(1, "x");
  env.restart();
  // The delegate object is still alive here, so the zero comes from the new run and not from an
  // expired pointer.
  EXPECT_EQ(LevelPlaySandbox::impressionDataDelegateCount(), 0u);
  start();
  env.runUntilIdle();
  ASSERT_EQ(answers().size(), 1u);
  EXPECT_TRUE(answers()[0].error) << "the service's answers outlive the run";
}

}  // namespace
}  // namespace orvane::platform::vendors::levelplay
