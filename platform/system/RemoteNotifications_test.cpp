#include "platform/system/RemoteNotifications.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/ThreadContext.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;
using Sandbox = RemoteNotifications::Sandbox;

class RecordingObserver : public RemoteNotificationRegistrationObserver {
 public:
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) override {
    tokens.push_back(deviceToken);
    onMainThread = dispatch::isMainThread();
  }
  void didFailToRegisterForRemoteNotificationsWithError(const Error& error) override {
    errors.push_back(error);
    onMainThread = dispatch::isMainThread();
  }
  std::vector<std::string> tokens;
  std::vector<Error> errors;
  bool onMainThread = false;
};

class RemoteNotificationsTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    Sandbox::reset();
    RemoteNotifications::setRegistrationObserver(observer);
  }
  void TearDown() override { Sandbox::reset(); }

  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
};

TEST_F(RemoteNotificationsTest, RegistrationHandsTheDeviceTokenBackOnTheMainQueue) {
  EXPECT_FALSE(RemoteNotifications::isRegisteredForRemoteNotifications());
  RemoteNotifications::registerForRemoteNotifications();
  EXPECT_TRUE(observer->tokens.empty());
  env.runUntilIdle();
  ASSERT_EQ(observer->tokens.size(), 1u);
  EXPECT_EQ(observer->tokens[0], Sandbox::defaultDeviceToken());
  EXPECT_EQ(observer->tokens[0].size(), 32u);
  EXPECT_TRUE(observer->onMainThread);
  EXPECT_TRUE(RemoteNotifications::isRegisteredForRemoteNotifications());
  EXPECT_FALSE(env.log().contains("Main Thread Checker"));

  // The install stays registered across launches, until it unregisters.
  env.restart();
  EXPECT_TRUE(RemoteNotifications::isRegisteredForRemoteNotifications());
  RemoteNotifications::unregisterForRemoteNotifications();
  EXPECT_FALSE(RemoteNotifications::isRegisteredForRemoteNotifications());
}

TEST_F(RemoteNotificationsTest, AFailureReachesTheObserver) {
  const Error unsupported("NSCocoaErrorDomain", 3010,
                          "remote notifications are not supported in the simulator");
  Sandbox::setFailure(unsupported);
  RemoteNotifications::registerForRemoteNotifications();
  env.runUntilIdle();
  EXPECT_TRUE(observer->tokens.empty());
  ASSERT_EQ(observer->errors.size(), 1u);
  EXPECT_EQ(observer->errors[0], unsupported);
  EXPECT_TRUE(observer->onMainThread);
  EXPECT_FALSE(RemoteNotifications::isRegisteredForRemoteNotifications());
}

TEST_F(RemoteNotificationsTest, AnswersComeLateOrNeverAndOnlyToALivingObserver) {
  Sandbox::setDeviceToken(std::string("\x00\x01\x02", 3));
  Sandbox::setDelay(2s);
  RemoteNotifications::registerForRemoteNotifications();
  env.advance(1999ms);
  EXPECT_TRUE(observer->tokens.empty());
  env.advance(1ms);
  ASSERT_EQ(observer->tokens.size(), 1u);
  EXPECT_EQ(observer->tokens[0], std::string("\x00\x01\x02", 3));

  Sandbox::setDelay(std::nullopt);
  RemoteNotifications::registerForRemoteNotifications();
  env.advance(1h);
  EXPECT_EQ(observer->tokens.size(), 1u);

  Sandbox::setDelay(1s);
  RemoteNotifications::registerForRemoteNotifications();
  observer.reset();
  env.advance(1s);
  EXPECT_EQ(Sandbox::registrationCount(), 3u);
}

TEST_F(RemoteNotificationsTest, RegisteringOffTheMainThreadIsReported) {
  dispatch::globalQueue().async([] { RemoteNotifications::registerForRemoteNotifications(); });
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains(
      "Main Thread Checker: UI API called on a background thread: registerForRemoteNotifications"));
  EXPECT_EQ(observer->tokens.size(), 1u) << "it still registers";
}

}  // namespace
}  // namespace orvane::platform
