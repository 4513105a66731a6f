/*
 * Runs the consent flow through the shared ALSdk object and checks its result, timing and thread.
 * MaxSandbox scripts the error and delay, and each answer is stored with the thread it came on.
 */
#include "platform/vendors/max/ALCMPService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "platform/vendors/max/ALSdk.h"
#include "platform/vendors/max/MaxSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::max {
namespace {

using namespace std::chrono_literals;

class ALCMPServiceTest : public test::OrvaneTest {
 protected:
  struct Answer {
    std::optional<Error> error;
    bool onMain = false;
  };

  void show() {
    ALSdk::shared().cmpService().showCMPForExistingUserWithCompletion(
        [this](const std::optional<Error>& error) {
          answers.push_back({error, dispatch::isMainThread()});
        });
  }

  std::vector<Answer> answers;
};

TEST_F(ALCMPServiceTest, TheFlowEndsOnTheMainQueueAsScripted) {
  show();
  EXPECT_TRUE(answers.empty());  // never inline
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].error);
  EXPECT_TRUE(answers[0].onMain);

  const Error error("ALCMPError", 3, "form unavailable");
  MaxSandbox::setCMPError(error);
  MaxSandbox::setCMPDelay(2s);
  show();
  // At 1999 ms of the two seconds only the first flow's answer is there; one millisecond later the
  // second arrives.
  env.advance(1999ms);
  EXPECT_EQ(answers.size(), 1u);
  env.advance(1ms);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].error, error);
  EXPECT_EQ(MaxSandbox::recorder().count("showCMPForExistingUser"), 2u);

  // Clears the call log as well as the scripted error and delay, so the last flow ends without an
  // error and without advancing the clock.
  MaxSandbox::reset();
  EXPECT_EQ(MaxSandbox::recorder().count("showCMPForExistingUser"), 0u);
  show();
  env.runUntilIdle();
  EXPECT_FALSE(answers.back().error);
}

}  // namespace
}  // namespace orvane::platform::vendors::max
