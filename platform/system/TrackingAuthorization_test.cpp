#include "platform/system/TrackingAuthorization.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/system/AdvertisingIdentifierManager.h"
#include "platform/system/Application.h"
#include "platform/system/Device.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;
using Status = TrackingAuthorizationStatus;

class TrackingAuthorizationTest : public test::OrvaneTest {
 protected:
  void SetUp() override { Device::Sandbox::reset(); }
  void TearDown() override { Device::Sandbox::reset(); }

  struct Answer {
    Status status;
    std::string queue;
    bool onMain;
  };

  void request() {
    TrackingAuthorization::requestTrackingAuthorization([this](Status status) {
      answers.push_back({status, dispatch::currentQueueLabel(), dispatch::isMainThread()});
    });
  }

  std::vector<Answer> answers;
};

TEST_F(TrackingAuthorizationTest, ThePlayersAnswerArrivesOnAGlobalQueueAndBecomesTheStatus) {
  struct Case {
    Status answer;
    const char* advertising;
  };
  const std::vector<Case> cases = {
      {Status::Authorized, nullptr},
      {Status::Denied, "00000000-0000-0000-0000-000000000000"},
      {Status::Restricted, "00000000-0000-0000-0000-000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    Device::Sandbox::reset();
    answers.clear();
    TrackingAuthorization::Sandbox::setAnswer(c.answer);
    EXPECT_EQ(TrackingAuthorization::trackingAuthorizationStatus(), Status::NotDetermined);

    request();
    EXPECT_TRUE(answers.empty());  // never inline
    EXPECT_TRUE(TrackingAuthorization::Sandbox::isPromptShowing());
    EXPECT_TRUE(env.runUntilIdle());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, c.answer);
    EXPECT_EQ(answers[0].queue, "com.apple.root.default-qos");
    EXPECT_FALSE(answers[0].onMain);
    EXPECT_EQ(TrackingAuthorization::trackingAuthorizationStatus(), c.answer);
    EXPECT_FALSE(TrackingAuthorization::Sandbox::isPromptShowing());
    auto advertising =
        AdvertisingIdentifierManager::sharedManager().advertisingIdentifier().UUIDString();
    if (c.advertising) {
      EXPECT_EQ(advertising, c.advertising);
    } else {
      EXPECT_EQ(advertising,
                Device::Sandbox::profile().resolvedAdvertisingIdentifier().UUIDString());
    }
  }
}

TEST_F(TrackingAuthorizationTest, ADeterminedStatusIsAnsweredWithoutAPrompt) {
  Device::Sandbox::setTrackingStatus(Status::Denied);
  TrackingAuthorization::Sandbox::setAnswer(Status::Authorized);
  request();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(env.runUntilIdle());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, Status::Denied);
  EXPECT_EQ(answers[0].queue, "com.apple.root.default-qos");
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 0u);
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), 1u);
  EXPECT_EQ(TrackingAuthorization::trackingAuthorizationStatus(), Status::Denied);
}

TEST_F(TrackingAuthorizationTest, AnInactiveApplicationGetsNotDeterminedWithoutAPrompt) {
  struct Case {
    const char* name;
    std::optional<Status> answer;
    ApplicationState state;
  };
  const std::vector<Case> cases = {
      {"the system declines", Status::NotDetermined, ApplicationState::Active},
      {"inactive", Status::Authorized, ApplicationState::Inactive},
      {"in the background", Status::Authorized, ApplicationState::Background},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    TrackingAuthorization::Sandbox::setAnswer(c.answer);
    Application::Sandbox::setApplicationState(c.state);
    request();
    EXPECT_FALSE(TrackingAuthorization::Sandbox::isPromptShowing());
    EXPECT_TRUE(env.runUntilIdle());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, Status::NotDetermined);
  }
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 0u);
}

TEST_F(TrackingAuthorizationTest, ADelayedAnswerComesAfterItsDelay) {
  TrackingAuthorization::Sandbox::setAnswer(Status::Authorized, 3s);
  request();
  env.advance(2900ms);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(TrackingAuthorization::trackingAuthorizationStatus(), Status::NotDetermined);
  env.advance(100ms);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, Status::Authorized);
}

TEST_F(TrackingAuthorizationTest, RequestsWhileThePromptShowsShareOneAnswer) {
  TrackingAuthorization::Sandbox::setAnswer(std::nullopt);
  EXPECT_FALSE(TrackingAuthorization::Sandbox::answerPrompt(Status::Denied));  // none shows
  request();
  request();
  env.advance(1h);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(TrackingAuthorization::Sandbox::isPromptShowing());
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);
  EXPECT_EQ(TrackingAuthorization::Sandbox::requestCount(), 2u);

  EXPECT_TRUE(TrackingAuthorization::Sandbox::answerPrompt(Status::Denied));
  EXPECT_EQ(TrackingAuthorization::trackingAuthorizationStatus(), Status::Denied);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(env.runUntilIdle());
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].status, Status::Denied);
  EXPECT_EQ(answers[1].status, Status::Denied);
  EXPECT_FALSE(TrackingAuthorization::Sandbox::answerPrompt(Status::Authorized));
}

TEST_F(TrackingAuthorizationTest, APromptDiesWithTheProcess) {
  TrackingAuthorization::Sandbox::setAnswer(Status::Authorized, 5s);
  request();
  env.restart();
  env.advance(10s);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(TrackingAuthorization::Sandbox::isPromptShowing());
  EXPECT_EQ(TrackingAuthorization::trackingAuthorizationStatus(), Status::NotDetermined);

  // The next run asks again and is answered.
  request();
  env.advance(5s);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, Status::Authorized);
}

}  // namespace
}  // namespace orvane::platform
