// The queue assertions: silent where the code runs on its queue, and otherwise a stop that names
// both the queue expected and the one the code runs on.

#include "platform/dispatch/QueueAssert.h"

#include <gtest/gtest.h>

#include <thread>

#include "testing/SchedulerFixture.h"

namespace orvane::platform::dispatch {
namespace {

class QueueAssertTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef ORVANE_NO_QUEUE_ASSERTS
    GTEST_SKIP() << "queue assertions are compiled out (ORVANE_QUEUE_ASSERTS=OFF)";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  // Runs `body` as a task of `queue`, and everything it leads to.
  void runOn(const Queue& queue, Task body) {
    queue.async(std::move(body));
    installed_.virtualScheduler().runUntilIdle();
  }

  ScopedScheduler installed_{SchedulerKind::Virtual};
  Queue state_ = Queue::serial("com.orvane.test.state");
  Queue other_ = Queue::serial("com.orvane.test.other");
};

TEST_F(QueueAssertTest, SilentInATaskOfTheQueueAndInsideASyncOntoIt) {
  int passed = 0;
  runOn(state_, [&] {
    ORVANE_ASSERT_ON_QUEUE(state_);
    ++passed;
    // Still held while its sync onto another queue runs.
    other_.sync([&] {
      ORVANE_ASSERT_ON_QUEUE(other_);
      ORVANE_ASSERT_ON_QUEUE(state_);
      ++passed;
    });
  });
  runOn(mainQueue(), [&] {
    ORVANE_ASSERT_MAIN_THREAD();
    state_.sync([&] {
      ORVANE_ASSERT_ON_QUEUE(state_);
      ++passed;
    });
  });
  ORVANE_ASSERT_MAIN_THREAD();  // the main thread outside any task
  EXPECT_EQ(passed, 3);
}

TEST_F(QueueAssertTest, StopsOutsideTheQueueNamingBothQueues) {
  EXPECT_DEATH(runOn(other_, [&] { ORVANE_ASSERT_ON_QUEUE(state_); }),
               "must run on queue \"com\\.orvane\\.test\\.state\" but runs on queue "
               "\"com\\.orvane\\.test\\.other\"");
  EXPECT_DEATH(ORVANE_ASSERT_ON_QUEUE(state_),
               "must run on queue \"com\\.orvane\\.test\\.state\" but runs on queue "
               "\"com\\.apple\\.main-thread\"");
  EXPECT_DEATH(runOn(state_, [] { ORVANE_ASSERT_MAIN_THREAD(); }),
               "must run on queue \"com\\.apple\\.main-thread\" but runs on queue "
               "\"com\\.orvane\\.test\\.state\"");
}

TEST_F(QueueAssertTest, StopsOnAThreadOfItsOwnNamingTheThread) {
  EXPECT_DEATH(std::thread([&] {
                 setCurrentThreadName("com.orvane.test.network");
                 ORVANE_ASSERT_ON_QUEUE(state_);
               }).join(),
               "must run on queue \"com\\.orvane\\.test\\.state\" but runs on no queue \\(thread "
               "\"com\\.orvane\\.test\\.network\"\\)");
}

TEST_F(QueueAssertTest, AMainQueueTaskThatSyncsElsewhereIsNotOnTheMainThread) {
  EXPECT_DEATH(runOn(mainQueue(), [&] { state_.sync([] { ORVANE_ASSERT_MAIN_THREAD(); }); }),
               "must run on queue \"com\\.apple\\.main-thread\" but runs on queue "
               "\"com\\.orvane\\.test\\.state\"");
}

}  // namespace
}  // namespace orvane::platform::dispatch
