#include "platform/vendors/firebase/FirebaseMessaging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Bundle.h"
#include "platform/vendors/firebase/FirebaseApp.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::firebase {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TokenAnswer {
  bool answered = false;
  bool onMainThread = true;
  std::optional<std::string> token;
  std::optional<Error> error;
};

class RecordingDelegate : public FirebaseMessagingDelegate {
 public:
  void didReceiveRegistrationToken(FirebaseMessaging& messaging,
                                   const std::optional<std::string>& fcmToken) override {
    tokens.push_back(fcmToken);
    onMainThread = dispatch::isMainThread();
    fromTheInstance = &messaging == &FirebaseMessaging::messaging();
  }
  std::vector<std::optional<std::string>> tokens;
  bool onMainThread = true;
  bool fromTheInstance = false;
};

class FirebaseMessagingTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    FirebaseMessagingSandbox::reset();
    const fs::path bundle = env.dataDirectory() / "Game.app";
    fs::create_directories(bundle);
    std::ofstream(bundle / "GoogleService-Info.plist") << "<plist><dict></dict></plist>";
    Bundle::setMainBundlePath(bundle);
  }
  void TearDown() override { FirebaseMessagingSandbox::reset(); }

  static void configure() { FirebaseApp::configure(); }

  static std::shared_ptr<TokenAnswer> fetchToken() {
    auto answer = std::make_shared<TokenAnswer>();
    FirebaseMessaging::messaging().tokenWithCompletion(
        [answer](const std::optional<std::string>& token, const std::optional<Error>& error) {
          answer->answered = true;
          answer->onMainThread = dispatch::isMainThread();
          answer->token = token;
          answer->error = error;
        });
    return answer;
  }

  static std::shared_ptr<std::optional<std::optional<Error>>> changeTopic(bool subscribe,
                                                                          const std::string& name) {
    auto answer = std::make_shared<std::optional<std::optional<Error>>>();
    auto completion = [answer](const std::optional<Error>& error) { *answer = error; };
    if (subscribe) {
      FirebaseMessaging::messaging().subscribeToTopic(name, completion);
    } else {
      FirebaseMessaging::messaging().unsubscribeFromTopic(name, completion);
    }
    return answer;
  }
};

TEST_F(FirebaseMessagingTest, TokenFetchAnswersTheServicesTokenOnAGlobalQueue) {
  configure();
  auto answer = fetchToken();
  EXPECT_FALSE(answer->answered) << "the service answers on a thread of its own";
  env.runUntilIdle();
  ASSERT_TRUE(answer->answered);
  EXPECT_FALSE(answer->onMainThread);
  EXPECT_EQ(answer->token, FirebaseMessagingSandbox::kDefaultToken);
  EXPECT_FALSE(answer->error.has_value());
  EXPECT_EQ(FirebaseMessaging::messaging().FCMToken(), FirebaseMessagingSandbox::kDefaultToken);
  EXPECT_EQ(FirebaseMessagingSandbox::recorder().count("tokenWithCompletion"), 1u);
}

TEST_F(FirebaseMessagingTest, TokenFetchFailures) {
  const Error serviceError("com.google.fcm", 4, "The operation couldn’t be completed.");
  struct Case {
    const char* name;
    bool configured;
    bool requiresAPNS;
    std::optional<Error> sandboxError;
    int64_t expectedCode;
  };
  const std::vector<Case> cases = {
      {"no default app", false, false, std::nullopt, FirebaseMessaging::kErrorCodeNotConfigured},
      {"no APNs token", true, true, std::nullopt, FirebaseMessaging::kErrorCodeMissingAPNSToken},
      {"service error", true, false, serviceError, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.restart();
    FirebaseMessagingSandbox::reset();
    if (c.configured) configure();
    FirebaseMessagingSandbox::setRequiresAPNSToken(c.requiresAPNS);
    FirebaseMessagingSandbox::setTokenError(c.sandboxError);
    auto answer = fetchToken();
    env.runUntilIdle();
    ASSERT_TRUE(answer->answered);
    EXPECT_FALSE(answer->token.has_value());
    ASSERT_TRUE(answer->error.has_value());
    EXPECT_EQ(answer->error->domain, "com.google.fcm");
    EXPECT_EQ(answer->error->code, c.expectedCode);
    EXPECT_FALSE(answer->error->localizedDescription().empty());
    EXPECT_FALSE(FirebaseMessaging::messaging().FCMToken().has_value());
  }
}

TEST_F(FirebaseMessagingTest, TheAPNsTokenLetsAFetchThroughWhenTheServiceNeedsIt) {
  configure();
  FirebaseMessagingSandbox::setRequiresAPNSToken(true);
  FirebaseMessaging::messaging().setAPNSToken(std::string());
  EXPECT_FALSE(FirebaseMessagingSandbox::APNSToken().has_value()) << "empty bytes are none";
  FirebaseMessaging::messaging().setAPNSToken(std::string("\x01\x02\xfe\xff", 4));
  EXPECT_EQ(FirebaseMessagingSandbox::APNSToken(), std::string("\x01\x02\xfe\xff", 4));
  auto answer = fetchToken();
  env.runUntilIdle();
  EXPECT_EQ(answer->token, FirebaseMessagingSandbox::kDefaultToken);
  EXPECT_EQ(FirebaseMessagingSandbox::recorder().last("setAPNSToken")->arguments,
            Json({{"length", 4}}));
}

TEST_F(FirebaseMessagingTest, ALateAnswerComesAfterItsDelayInVirtualTime) {
  configure();
  FirebaseMessagingSandbox::setToken("late-token-abcdefghijkl");
  FirebaseMessagingSandbox::setTokenDelivery(SandboxDelivery::after(3s));
  auto answer = fetchToken();
  env.advance(2999ms);
  EXPECT_FALSE(answer->answered);
  env.advance(1ms);
  ASSERT_TRUE(answer->answered);
  EXPECT_EQ(answer->token, "late-token-abcdefghijkl");

  FirebaseMessagingSandbox::setTokenDelivery(SandboxDelivery::never());
  auto never = fetchToken();
  env.advance(1h);
  EXPECT_FALSE(never->answered);
}

TEST_F(FirebaseMessagingTest, ARefreshReachesTheDelegateOnAGlobalQueue) {
  configure();
  auto delegate = std::make_shared<RecordingDelegate>();
  FirebaseMessaging::messaging().setDelegate(delegate);

  FirebaseMessagingSandbox::fireTokenRefresh("refreshed-token-0123456789");
  EXPECT_TRUE(delegate->tokens.empty());
  env.runUntilIdle();
  ASSERT_EQ(delegate->tokens.size(), 1u);
  EXPECT_EQ(delegate->tokens[0], "refreshed-token-0123456789");
  EXPECT_FALSE(delegate->onMainThread);
  EXPECT_TRUE(delegate->fromTheInstance);
  EXPECT_EQ(FirebaseMessaging::messaging().FCMToken(), "refreshed-token-0123456789");

  // The refreshed token is what the service answers from now on.
  auto answer = fetchToken();
  env.runUntilIdle();
  EXPECT_EQ(answer->token, "refreshed-token-0123456789");

  // A delegate that went away before delivery hears nothing.
  FirebaseMessagingSandbox::fireTokenRefresh("second-token-0123456789", SandboxDelivery::after(1s));
  delegate.reset();
  env.advance(1s);
  EXPECT_EQ(FirebaseMessaging::messaging().FCMToken(), "second-token-0123456789");
}

TEST_F(FirebaseMessagingTest, ARefreshWithoutAnInstanceOnlyChangesTheServicesToken) {
  FirebaseMessagingSandbox::fireTokenRefresh("quiet-token-0123456789");
  env.runUntilIdle();
  EXPECT_EQ(FirebaseMessagingSandbox::token(), "quiet-token-0123456789");
}

TEST_F(FirebaseMessagingTest, TopicsAreKeptByTheServiceAcrossARestart) {
  configure();
  auto news = changeTopic(true, "news");
  auto sale = changeTopic(true, "/topics/sale_2026");
  EXPECT_FALSE(news->has_value());
  env.runUntilIdle();
  ASSERT_TRUE(news->has_value() && sale->has_value());
  EXPECT_FALSE(news->value().has_value());
  EXPECT_FALSE(sale->value().has_value());
  EXPECT_EQ(FirebaseMessagingSandbox::subscribedTopics(),
            (std::vector<std::string>{"news", "sale_2026"}));

  env.restart();
  configure();
  auto gone = changeTopic(false, "news");
  env.runUntilIdle();
  ASSERT_TRUE(gone->has_value());
  EXPECT_FALSE(gone->value().has_value());
  EXPECT_EQ(FirebaseMessagingSandbox::subscribedTopics(), (std::vector<std::string>{"sale_2026"}));
  EXPECT_EQ(
      FirebaseMessagingSandbox::recorder().names(),
      (std::vector<std::string>{"subscribeToTopic", "subscribeToTopic", "unsubscribeFromTopic"}));
}

TEST_F(FirebaseMessagingTest, TopicFailures) {
  struct Case {
    const char* name;
    bool configured;
    std::string topic;
    std::optional<Error> sandboxError;
    int64_t expectedCode;
  };
  const std::vector<Case> cases = {
      {"no default app", false, "news", std::nullopt, FirebaseMessaging::kErrorCodeNotConfigured},
      {"empty", true, "", std::nullopt, FirebaseMessaging::kErrorCodeInvalidTopicName},
      {"prefix only", true, "/topics/", std::nullopt,
       FirebaseMessaging::kErrorCodeInvalidTopicName},
      {"space", true, "big news", std::nullopt, FirebaseMessaging::kErrorCodeInvalidTopicName},
      {"too long", true, std::string(901, 'a'), std::nullopt,
       FirebaseMessaging::kErrorCodeInvalidTopicName},
      {"service error", true, "news", Error("com.google.fcm", 501, "unavailable"), 501},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.restart();
    FirebaseMessagingSandbox::reset();
    if (c.configured) configure();
    FirebaseMessagingSandbox::setTopicError(c.sandboxError);
    for (bool subscribe : {true, false}) {
      auto answer = changeTopic(subscribe, c.topic);
      env.runUntilIdle();
      ASSERT_TRUE(answer->has_value());
      ASSERT_TRUE(answer->value().has_value());
      EXPECT_EQ(answer->value()->code, c.expectedCode);
    }
    EXPECT_TRUE(FirebaseMessagingSandbox::subscribedTopics().empty());
  }
}

TEST_F(FirebaseMessagingTest, AutoInitAndTheAPNsTokenBelongToTheProcessRun) {
  EXPECT_FALSE(FirebaseMessagingSandbox::isAutoInitEnabled().has_value());
  EXPECT_TRUE(FirebaseMessaging::messaging().isAutoInitEnabled());
  FirebaseMessaging::messaging().setAutoInitEnabled(false);
  FirebaseMessaging::messaging().setAPNSToken(std::string("\x0a\x0b", 2));
  EXPECT_EQ(FirebaseMessagingSandbox::isAutoInitEnabled(), false);
  EXPECT_EQ(FirebaseMessagingSandbox::recorder().last("setAutoInitEnabled")->arguments,
            Json({{"enabled", false}}));

  env.restart();
  EXPECT_TRUE(FirebaseMessaging::messaging().isAutoInitEnabled());
  EXPECT_FALSE(FirebaseMessaging::messaging().APNSToken().has_value());
}

TEST_F(FirebaseMessagingTest, AnswersFromARealThreadAreSafe) {
  configure();
  auto delegate = std::make_shared<RecordingDelegate>();
  FirebaseMessaging::messaging().setDelegate(delegate);
  FirebaseMessagingSandbox::setTokenDelivery(SandboxDelivery::realThread());
  FirebaseMessagingSandbox::setTopicDelivery(SandboxDelivery::realThread());

  auto answer = fetchToken();
  auto topic = changeTopic(true, "news");
  FirebaseMessagingSandbox::fireTokenRefresh("threaded-token-0123456789",
                                             SandboxDelivery::realThread());
  FirebaseMessagingSandbox::joinThreads();
  EXPECT_TRUE(answer->answered);
  EXPECT_TRUE(topic->has_value());
  EXPECT_EQ(delegate->tokens.size(), 1u);
  EXPECT_TRUE(FirebaseMessaging::messaging().FCMToken().has_value());
}

}  // namespace
}  // namespace orvane::platform::vendors::firebase
