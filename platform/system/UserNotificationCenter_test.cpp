#include "platform/system/UserNotificationCenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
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
using Status = UserNotificationAuthorizationStatus;
using Sandbox = UserNotificationCenter::Sandbox;
namespace Auth = UserNotificationAuthorizationOption;
namespace Show = UserNotificationPresentationOption;

constexpr UserNotificationAuthorizationOptions kAlertSoundBadge =
    Auth::Alert | Auth::Sound | Auth::Badge;

struct AuthorizationAnswer {
  bool answered = false;
  bool onMainThread = true;
  bool granted = false;
  std::optional<Error> error;
};

std::shared_ptr<AuthorizationAnswer> requestAuthorization(
    UserNotificationAuthorizationOptions options = kAlertSoundBadge) {
  auto answer = std::make_shared<AuthorizationAnswer>();
  UserNotificationCenter::currentNotificationCenter().requestAuthorizationWithOptions(
      options, [answer](bool granted, const std::optional<Error>& error) {
        answer->answered = true;
        answer->onMainThread = dispatch::isMainThread();
        answer->granted = granted;
        answer->error = error;
      });
  return answer;
}

// Answers the foreground question with `options`, and completes responses when told to.
class RecordingDelegate : public UserNotificationCenterDelegate {
 public:
  explicit RecordingDelegate(std::optional<UserNotificationPresentationOptions> options,
                             bool completeResponses = true)
      : options_(options), completeResponses_(completeResponses) {}

  void willPresentNotification(UserNotificationCenter&, const UserNotification& notification,
                               PresentationCompletion completion) override {
    presented.push_back(notification);
    onMainThread = dispatch::isMainThread();
    if (!options_) return;
    completion(*options_);
    completion(Show::None);  // a second answer is ignored
  }
  void didReceiveNotificationResponse(UserNotificationCenter&,
                                      const UserNotificationResponse& response,
                                      ResponseCompletion completion) override {
    responses.push_back(response);
    onMainThread = dispatch::isMainThread();
    if (!completeResponses_) return;
    // The application may finish its work elsewhere.
    dispatch::globalQueue().async(std::move(completion));
  }

  std::vector<UserNotification> presented;
  std::vector<UserNotificationResponse> responses;
  bool onMainThread = false;

 private:
  std::optional<UserNotificationPresentationOptions> options_;
  bool completeResponses_;
};

class UserNotificationCenterTest : public test::OrvaneTest {
 protected:
  void SetUp() override { Sandbox::reset(); }
  void TearDown() override { Sandbox::reset(); }

  static UserNotification remote(const std::string& title) {
    return UserNotification::fromRemotePayload(
        "req-1", {{"aps", {{"alert", {{"title", title}, {"body", "Come back"}}}}},
                  {"gcm.message_id", "m-1"},
                  {"campaign_id", 42}});
  }
};

TEST_F(UserNotificationCenterTest, AuthorizationAnswers) {
  struct Case {
    const char* name;
    Status before;
    UserNotificationAuthorizationOptions options;
    Sandbox::Answer answer;
    std::optional<Error> error;
    bool granted;
    Status after;
    UserNotificationAuthorizationOptions allowed;
    uint64_t prompts;
  };
  const Error notAllowed("UNErrorDomain", 1, "Notifications are not allowed for this application");
  const std::vector<Case> cases = {
      {"player allows", Status::NotDetermined, kAlertSoundBadge, Sandbox::Answer::Allow,
       std::nullopt, true, Status::Authorized, kAlertSoundBadge, 1},
      {"player allows what was asked", Status::NotDetermined, Auth::Alert, Sandbox::Answer::Allow,
       std::nullopt, true, Status::Authorized, Auth::Alert, 1},
      {"player declines", Status::NotDetermined, kAlertSoundBadge, Sandbox::Answer::DontAllow,
       std::nullopt, false, Status::Denied, Auth::None, 1},
      {"system fails", Status::NotDetermined, kAlertSoundBadge, Sandbox::Answer::Allow, notAllowed,
       false, Status::NotDetermined, Auth::None, 0},
      {"provisional", Status::NotDetermined, Auth::Provisional | Auth::Alert,
       Sandbox::Answer::DontAllow, std::nullopt, true, Status::Provisional, Auth::Alert, 0},
      {"denied before", Status::Denied, kAlertSoundBadge, Sandbox::Answer::Allow, std::nullopt,
       false, Status::Denied, Auth::None, 0},
      {"authorized before", Status::Authorized, kAlertSoundBadge, Sandbox::Answer::DontAllow,
       std::nullopt, true, Status::Authorized, kAlertSoundBadge, 0},
      {"provisional before", Status::Provisional, kAlertSoundBadge, Sandbox::Answer::DontAllow,
       std::nullopt, true, Status::Provisional, kAlertSoundBadge, 0},
      {"ephemeral before", Status::Ephemeral, kAlertSoundBadge, Sandbox::Answer::DontAllow,
       std::nullopt, true, Status::Ephemeral, kAlertSoundBadge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox::reset();
    Sandbox::setAuthorizationStatus(c.before);
    Sandbox::setAnswer(c.answer);
    Sandbox::setError(c.error);
    auto answer = requestAuthorization(c.options);
    EXPECT_FALSE(answer->answered) << "the system answers on a thread of its own";
    env.runUntilIdle();
    ASSERT_TRUE(answer->answered);
    EXPECT_FALSE(answer->onMainThread);
    EXPECT_EQ(answer->granted, c.granted);
    EXPECT_EQ(answer->error, c.error);
    EXPECT_EQ(Sandbox::settings().authorizationStatus, c.after);
    EXPECT_EQ(Sandbox::settings().allowedOptions, c.allowed);
    EXPECT_EQ(Sandbox::promptCount(), c.prompts);
    EXPECT_EQ(Sandbox::lastRequestedOptions(), c.options);
  }
}

TEST_F(UserNotificationCenterTest, RequestsWhileThePromptShowsShareItsAnswer) {
  Sandbox::setAnswer(std::nullopt);
  auto first = requestAuthorization(Auth::Alert);
  auto second = requestAuthorization(Auth::Sound);
  env.advance(1h);
  EXPECT_TRUE(Sandbox::isPromptShowing());
  EXPECT_FALSE(first->answered || second->answered);

  EXPECT_TRUE(Sandbox::answerPrompt(Sandbox::Answer::Allow));
  EXPECT_FALSE(Sandbox::answerPrompt(Sandbox::Answer::DontAllow)) << "the prompt is gone";
  env.runUntilIdle();
  EXPECT_TRUE(first->granted && second->granted);
  EXPECT_EQ(Sandbox::promptCount(), 1u);
  EXPECT_EQ(Sandbox::requestCount(), 2u);
  EXPECT_EQ(Sandbox::settings().allowedOptions, Auth::Alert | Auth::Sound);
}

TEST_F(UserNotificationCenterTest, ALateAnswerAndAPromptThatDiesWithTheProcess) {
  Sandbox::setAnswer(Sandbox::Answer::DontAllow, 5s);
  auto answer = requestAuthorization();
  env.advance(4999ms);
  EXPECT_FALSE(answer->answered);
  env.advance(1ms);
  EXPECT_TRUE(answer->answered);
  EXPECT_FALSE(answer->granted);

  Sandbox::reset();
  Sandbox::setAnswer(std::nullopt);
  auto lost = requestAuthorization();
  env.restart();
  EXPECT_FALSE(Sandbox::isPromptShowing());
  EXPECT_FALSE(Sandbox::answerPrompt(Sandbox::Answer::Allow));
  env.runUntilIdle();
  EXPECT_FALSE(lost->answered);
  EXPECT_EQ(Sandbox::settings().authorizationStatus, Status::NotDetermined);
}

TEST_F(UserNotificationCenterTest, SettingsTellTheStatusAndSurviveARestart) {
  const std::vector<std::pair<Status, int>> statuses = {{Status::NotDetermined, 0},
                                                        {Status::Denied, 1},
                                                        {Status::Authorized, 2},
                                                        {Status::Provisional, 3},
                                                        {Status::Ephemeral, 4}};
  for (const auto& [status, number] : statuses) {
    SCOPED_TRACE(number);
    Sandbox::setAuthorizationStatus(status);
    env.restart();
    std::optional<UserNotificationSettings> settings;
    bool onMainThread = true;
    UserNotificationCenter::currentNotificationCenter()
        .getNotificationSettingsWithCompletionHandler(
            [&](const UserNotificationSettings& answered) {
              settings = answered;
              onMainThread = dispatch::isMainThread();
            });
    EXPECT_FALSE(settings.has_value());
    env.runUntilIdle();
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(static_cast<int>(settings->authorizationStatus), number);
  }
}

TEST_F(UserNotificationCenterTest, ForegroundNotificationsAskTheDelegateOnTheMainQueue) {
  auto& center = UserNotificationCenter::currentNotificationCenter();
  auto shows = std::make_shared<RecordingDelegate>(Show::Banner | Show::Sound | Show::Badge);
  center.setDelegate(shows);
  Sandbox::presentNotification(remote("Daily bonus"));
  EXPECT_TRUE(shows->presented.empty());
  env.runUntilIdle();
  ASSERT_EQ(shows->presented.size(), 1u);
  EXPECT_TRUE(shows->onMainThread);
  EXPECT_EQ(shows->presented[0].content.title, "Daily bonus");
  EXPECT_EQ(shows->presented[0].content.userInfo["gcm.message_id"], "m-1");

  auto silent = std::make_shared<UserNotificationCenterDelegate>();  // implements nothing
  center.setDelegate(silent);
  Sandbox::presentNotification(remote("Silent"));
  env.runUntilIdle();

  center.setDelegate({});
  Sandbox::presentNotification(remote("Nobody"));
  env.runUntilIdle();

  const auto presentations = Sandbox::presentations();
  ASSERT_EQ(presentations.size(), 3u);
  EXPECT_TRUE(presentations[0].delegateAsked);
  EXPECT_EQ(presentations[0].options, Show::Banner | Show::Sound | Show::Badge);
  EXPECT_TRUE(presentations[1].delegateAsked);
  EXPECT_FALSE(presentations[1].options.has_value());
  EXPECT_FALSE(presentations[2].delegateAsked);
  EXPECT_EQ(presentations[2].notification.content.title, "Nobody");
}

TEST_F(UserNotificationCenterTest, ResponsesReachTheDelegateWithTheirCompletion) {
  auto& center = UserNotificationCenter::currentNotificationCenter();
  auto completes = std::make_shared<RecordingDelegate>(std::nullopt, true);
  auto forgets = std::make_shared<RecordingDelegate>(std::nullopt, false);

  center.setDelegate(completes);
  Sandbox::deliverResponse({remote("Tapped"), UserNotificationResponse::kDefaultActionIdentifier});
  env.runUntilIdle();
  center.setDelegate(forgets);
  Sandbox::deliverResponse(
      {remote("Forgotten"), UserNotificationResponse::kDismissActionIdentifier});
  env.runUntilIdle();

  ASSERT_EQ(completes->responses.size(), 1u);
  EXPECT_TRUE(completes->onMainThread);
  EXPECT_EQ(completes->responses[0].notification.content.userInfo["campaign_id"], 42);
  EXPECT_EQ(completes->responses[0].actionIdentifier,
            "com.apple.UNNotificationDefaultActionIdentifier");
  const auto responses = Sandbox::responses();
  ASSERT_EQ(responses.size(), 2u);
  EXPECT_TRUE(responses[0].delegateAsked && responses[0].completed);
  EXPECT_TRUE(responses[1].delegateAsked);
  EXPECT_FALSE(responses[1].completed);
}

TEST_F(UserNotificationCenterTest, TheDelegateBelongsToTheProcessRun) {
  auto delegate = std::make_shared<RecordingDelegate>(Show::Banner);
  UserNotificationCenter::currentNotificationCenter().setDelegate(delegate);
  env.restart();
  Sandbox::presentNotification(remote("After restart"));
  env.runUntilIdle();
  EXPECT_TRUE(delegate->presented.empty());
  EXPECT_FALSE(Sandbox::presentations().at(0).delegateAsked);
}

TEST(UserNotificationPayloadTest, RemotePayloadsAreReadDefensively) {
  test::TestEnvironment env;
  struct Case {
    const char* name;
    Json payload;
    std::string title;
    std::string body;
    std::optional<int64_t> badge;
    std::optional<std::string> sound;
  };
  const std::vector<Case> cases = {
      {"alert dictionary",
       {{"aps", {{"alert", {{"title", "T"}, {"body", "B"}}}, {"badge", 3}, {"sound", "default"}}}},
       "T",
       "B",
       3,
       "default"},
      {"alert text",
       {{"aps", {{"alert", "Only body"}}}},
       "",
       "Only body",
       std::nullopt,
       std::nullopt},
      {"critical sound",
       {{"aps", {{"sound", {{"name", "bell.caf"}, {"critical", 1}}}}}},
       "",
       "",
       std::nullopt,
       "bell.caf"},
      {"wrong types",
       {{"aps", {{"alert", {{"title", 5}, {"body", nullptr}}}, {"badge", "3"}, {"sound", 1}}}},
       "",
       "",
       std::nullopt,
       std::nullopt},
      {"huge badge",
       {{"aps", {{"badge", std::numeric_limits<uint64_t>::max()}}}},
       "",
       "",
       std::nullopt,
       std::nullopt},
      {"aps not a dictionary",
       {{"aps", "x"}, {"from", "/topics/news"}},
       "",
       "",
       std::nullopt,
       std::nullopt},
      {"not a dictionary", Json::array({1, 2}), "", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto notification = UserNotification::fromRemotePayload("id", c.payload);
    EXPECT_EQ(notification.requestIdentifier, "id");
    EXPECT_EQ(notification.dateMillis, test::TestEnvironment::kStartWallMillis);
    EXPECT_EQ(notification.content.title, c.title);
    EXPECT_EQ(notification.content.body, c.body);
    EXPECT_EQ(notification.content.badge, c.badge);
    EXPECT_EQ(notification.content.sound, c.sound);
    EXPECT_EQ(notification.content.userInfo, c.payload.is_object() ? c.payload : Json::object());
  }
}

}  // namespace
}  // namespace orvane::platform
