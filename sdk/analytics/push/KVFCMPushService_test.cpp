#include "sdk/analytics/push/KVFCMPushService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Bundle.h"
#include "platform/system/RemoteNotifications.h"
#include "platform/system/UserDefaults.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/Window.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "sdk/analytics/push/OVPushEngagementManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "testing/support/ServicesTestSupport.h"
#include "testing/support/UITestSupport.h"

namespace orvane {
namespace {

using platform::UserNotificationCenter;
using platform::vendors::SandboxDelivery;
using platform::vendors::firebase::FirebaseMessagingSandbox;
using platform::vendors::firebase::FirebaseSandbox;
namespace ui = platform::ui;

constexpr const char* kToken = FirebaseMessagingSandbox::kDefaultToken;

class KVFCMPushServiceTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    const auto bundle = env.dataDirectory() / "Game.app";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "GoogleService-Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    platform::Bundle::setMainBundlePath(bundle);
    integrateThinkingData();
    loadConfig(test::taDocument());
    OVThinkingManager::sharedManager().thinkingConfig();
    ASSERT_TRUE(OVThinkingManager::sharedManager().isThinkingSDKStarted());
  }

  static KVFCMPushService& service() { return KVFCMPushService::sharedInstance(); }

  // Properties of every ThinkingData event of that name.
  static std::vector<Json> tracked(std::string_view name) {
    std::vector<Json> found;
    for (const auto& arguments : thinkingArguments("track")) {
      if (arguments["eventName"] == name) found.push_back(arguments["properties"]);
    }
    return found;
  }

  static bool holds(const Json& properties, const Json& expected) {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      if (!properties.contains(it.key()) || properties[it.key()] != it.value()) return false;
    }
    return true;
  }

  KVFCMPushResult initialize(KVFCMPushConfig config = KVFCMPushConfig::defaultConfig()) {
    std::optional<KVFCMPushResult> result;
    service().initializeFirebaseMessagingWithConfig(config,
                                                    [&](const KVFCMPushResult& r) { result = r; });
    env.runUntilIdle();
    EXPECT_TRUE(result);
    return result.value_or(KVFCMPushResult{});
  }

  static Json fcmPayload(Json extra = Json::object()) {
    Json payload{{"aps", {{"alert", {{"title", "Gift"}, {"body", "Come back"}}}}},
                 {"gcm.message_id", "m-1"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) payload[it.key()] = it.value();
    return payload;
  }
};

TEST_F(KVFCMPushServiceTest, TwoInitialisationsShareOneConfigurationAndResult) {
  FirebaseMessagingSandbox::setTokenDelivery(SandboxDelivery::after(std::chrono::seconds(2)));
  std::vector<KVFCMPushResult> results;
  service().initializeFirebaseMessagingWithCompletion(
      [&](const KVFCMPushResult& r) { results.push_back(r); });
  service().initializeFirebaseMessagingWithTargetViewController(
      "RewardViewController", [&](const KVFCMPushResult& r) { results.push_back(r); });
  env.runUntilIdle();
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(service().isFCMInitialized());
  env.advance(std::chrono::seconds(2));
  ASSERT_EQ(results.size(), 2u);
  for (const auto& result : results) {
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.fcmToken, kToken);
  }
  EXPECT_EQ(FirebaseSandbox::recorder().count("configure"), 1u);
  EXPECT_EQ(FirebaseMessagingSandbox::recorder().count("tokenWithCompletion"), 1u);
  EXPECT_TRUE(service().isFCMInitialized());
  EXPECT_EQ(service().getCurrentFCMToken(), kToken);
  EXPECT_TRUE(logged("FCM正在初始化，本次请求将复用进行中的初始化结果"));
  EXPECT_FALSE(logged(kToken)) << "the token appears only as its fingerprint";

  auto inits = tracked("SDK_push_init");
  ASSERT_EQ(inits.size(), 2u);
  EXPECT_TRUE(holds(inits[1], {{"w_push_platform", "fcm"},
                               {"w_show_in_foreground", true},
                               {"w_auto_handle_tap", true},
                               {"w_target_class", "RewardViewController"}}));

  // Once initialised, a later call answers the cached token.
  auto again = initialize();
  EXPECT_TRUE(again.success);
  EXPECT_EQ(again.fcmToken, kToken);
  EXPECT_TRUE(logged("FCM已经初始化，更新配置后返回缓存结果"));
}

TEST_F(KVFCMPushServiceTest, TokenErrorsFailEveryWaiterAndMissingConfigFails) {
  FirebaseMessagingSandbox::setTokenError(Error::withDescription("com.google.fcm", 7, "no net"));
  std::vector<KVFCMPushResult> results;
  for (int i = 0; i < 2; ++i) {
    service().initializeFirebaseMessagingWithCompletion(
        [&](const KVFCMPushResult& r) { results.push_back(r); });
  }
  env.runUntilIdle();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].success);
  EXPECT_EQ(results[0].errorMessage, "no net");
  EXPECT_FALSE(service().isFCMInitialized());
  EXPECT_TRUE(logged("FCM初始化失败: no net"));

  std::optional<KVFCMPushResult> missing;
  service().initializeFirebaseMessagingWithConfig(std::nullopt,
                                                  [&](const KVFCMPushResult& r) { missing = r; });
  env.runUntilIdle();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->errorMessage, "FCM配置不能为空");

  std::optional<KVFCMPushResult> token;
  service().getFCMTokenWithCompletion([&](const KVFCMPushResult& r) { token = r; });
  env.runUntilIdle();
  ASSERT_TRUE(token);
  EXPECT_EQ(token->errorMessage, "FCM未初始化");
}

TEST_F(KVFCMPushServiceTest, TokenFetchAndRefresh) {
  initialize();
  FirebaseMessagingSandbox::setToken(std::string("second-token-abcdefghijklmnop"));
  std::optional<KVFCMPushResult> fetched;
  service().getFCMTokenWithCompletion([&](const KVFCMPushResult& r) { fetched = r; });
  env.runUntilIdle();
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->fcmToken, "second-token-abcdefghijklmnop");
  EXPECT_EQ(service().getCurrentFCMToken(), "second-token-abcdefghijklmnop");

  std::vector<std::optional<std::string>> refreshed;
  service().setTokenRefreshCallback(
      [&](const std::optional<std::string>& token) { refreshed.push_back(token); });
  const std::string newToken = "refreshed-token-0123456789";
  FirebaseMessagingSandbox::fireTokenRefresh(newToken);
  env.runUntilIdle();
  ASSERT_EQ(refreshed.size(), 1u);
  EXPECT_EQ(refreshed[0], newToken);
  EXPECT_EQ(service().getCurrentFCMToken(), newToken);
  auto events = tracked("SDK_push_token_refresh");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(holds(
      events[0],
      {{"w_push_platform", "fcm"}, {"w_token_length", 26}, {"w_token_prefix", "refreshed-"}}));
  EXPECT_FALSE(logged(newToken));
  EXPECT_TRUE(logged("设置令牌刷新回调: 已设置"));
}

TEST_F(KVFCMPushServiceTest, PermissionAnswersAreReportedEverywhere) {
  using Answer = UserNotificationCenter::Sandbox::Answer;
  struct Case {
    Answer answer;
    bool granted;
    const char* firebaseEvent;
  };
  for (const auto& c : {Case{Answer::Allow, true, "push_permission_granted"},
                        Case{Answer::DontAllow, false, "push_permission_denied"}}) {
    UserNotificationCenter::Sandbox::reset();
    FirebaseSandbox::reset();
    UserNotificationCenter::Sandbox::setAnswer(c.answer);
    std::optional<bool> answered;
    service().requestNotificationPermissionWithCompletion(
        [&](bool granted, const std::optional<Error>&) { answered = granted; });
    env.runUntilIdle();
    ASSERT_EQ(answered, c.granted);
    EXPECT_EQ(platform::RemoteNotifications::Sandbox::registrationCount() > 0, true);
    EXPECT_EQ(FirebaseSandbox::eventsNamed(c.firebaseEvent).size(), 1u);
    EXPECT_EQ(FirebaseSandbox::userProperty("notification_opt_in"), c.granted ? "true" : "false");
    auto events = tracked("SDK_push_permission");
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(
        holds(events.back(), {{"w_push_platform", "fcm"}, {"w_permission_granted", c.granted}}));
  }
  EXPECT_TRUE(logged("📊 推送权限埋点: platform=fcm, granted=0, error=无错误"));

  UserNotificationCenter::Sandbox::setAuthorizationStatus(
      platform::UserNotificationAuthorizationStatus::Provisional);
  std::optional<bool> checked;
  service().checkNotificationPermissionWithCompletion([&](bool granted) { checked = granted; });
  env.runUntilIdle();
  EXPECT_EQ(checked, true);
  EXPECT_EQ(FirebaseSandbox::userProperty("notification_opt_in"), "true");
  EXPECT_TRUE(logged("当前通知权限状态: 3"));
}

TEST_F(KVFCMPushServiceTest, RecognisesFirebaseMessages) {
  const std::pair<Json, bool> cases[] = {
      {{{"gcm.message_id", "1"}}, true},
      {{{"google.c.a.e", "1"}}, true},
      {{{"google.c.a.c_id", 5}}, true},
      {{{"google.c.a.c_l", "l"}}, true},
      {{{"google.c.a.ts", 1}}, true},
      {{{"from", "/topics/news"}}, true},
      {{{"from", "1234567"}}, false},
      {{{"from", 5}}, false},
      {{{"fcm_notification", true}}, true},
      {{{"from_fcm", true}}, true},
      {{{"from_fcm", 1}}, false},
      {{{"fcm_notification", false}}, false},
      {{{"aps", {{"alert", "hi"}}}}, false},
      {Json::array({"gcm.message_id"}), false},
      {Json("gcm.message_id"), false},
  };
  for (const auto& [payload, expected] : cases) {
    EXPECT_EQ(service().isFCMNotification(payload), expected) << payload.dump();
  }
}

TEST_F(KVFCMPushServiceTest, RemoteAndForegroundMessagesAreTrackedAndShownAsConfigured) {
  std::vector<Json> received;
  std::vector<Json> customData;
  auto config = KVFCMPushConfig::defaultConfig();
  config.customDataHandler = [&](const Json& data) { customData.push_back(data); };
  initialize(config);
  service().setNotificationReceivedCallback([&](const Json& info) { received.push_back(info); });
  env.runUntilIdle();

  std::optional<KVBackgroundFetchResult> fetch;
  service().handleRemoteNotification(fcmPayload({{"campaign_id", 42}, {"reward", "gems"}}),
                                     [&](KVBackgroundFetchResult r) { fetch = r; });
  EXPECT_EQ(fetch, KVBackgroundFetchResult::NewData);
  EXPECT_EQ(received.size(), 1u);
  ASSERT_EQ(customData.size(), 1u);
  EXPECT_EQ(customData[0]["reward"], "gems");
  auto receivedEvents = tracked("SDK_push_received");
  ASSERT_EQ(receivedEvents.size(), 1u);
  EXPECT_TRUE(holds(receivedEvents[0], {{"w_push_source", "remote"},
                                        {"w_push_title", "Gift"},
                                        {"w_push_body", "Come back"},
                                        {"w_has_custom_data", 1}}));
  auto firebase = FirebaseSandbox::eventsNamed("push_received");
  ASSERT_EQ(firebase.size(), 1u);
  EXPECT_TRUE(holds(firebase[0].parameters,
                    {{"push_platform", "fcm"}, {"push_source", "remote"}, {"campaign_id", "42"}}));

  service().handleRemoteNotification({{"aps", {{"alert", "plain"}}}},
                                     [&](KVBackgroundFetchResult r) { fetch = r; });
  EXPECT_EQ(fetch, KVBackgroundFetchResult::NoData);

  // Foreground: shown with banner, sound and badge, or tracked but not shown when switched off.
  namespace Option = platform::UserNotificationPresentationOption;
  const auto shown = Option::Banner | Option::Sound | Option::Badge;
  UserNotificationCenter::Sandbox::presentNotification(
      platform::UserNotification::fromRemotePayload("n1", fcmPayload()));
  env.runUntilIdle();
  config.showNotificationInForeground = false;
  initialize(config);
  UserNotificationCenter::Sandbox::presentNotification(
      platform::UserNotification::fromRemotePayload("n2", fcmPayload()));
  UserNotificationCenter::Sandbox::presentNotification(
      platform::UserNotification::fromRemotePayload("n3", {{"aps", {{"alert", "plain"}}}}));
  env.runUntilIdle();
  auto presentations = UserNotificationCenter::Sandbox::presentations();
  ASSERT_EQ(presentations.size(), 3u);
  EXPECT_EQ(presentations[0].options, shown);
  EXPECT_EQ(presentations[1].options, Option::None);
  EXPECT_EQ(presentations[2].options, shown);
  auto shows = tracked("SDK_push_show");
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_TRUE(holds(shows[0], {{"w_push_source", "foreground"}, {"w_will_show", true}}));
  EXPECT_TRUE(holds(shows[1], {{"w_will_show", false}}));
  EXPECT_EQ(FirebaseSandbox::eventsNamed("push_show").size(), 2u);
}

TEST_F(KVFCMPushServiceTest, TapsAreTrackedAndRecorded) {
  initialize();
  platform::UserNotificationResponse response;
  response.notification = platform::UserNotification::fromRemotePayload("n1", fcmPayload());
  UserNotificationCenter::Sandbox::deliverResponse(response);
  env.runUntilIdle();
  auto responses = UserNotificationCenter::Sandbox::responses();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_TRUE(responses[0].completed);
  auto clicks = tracked("SDK_push_click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(holds(clicks[0], {{"w_push_source", "tap"}, {"w_auto_handle", true}}));
  auto firebase = FirebaseSandbox::eventsNamed("push_click");
  ASSERT_EQ(firebase.size(), 1u);
  EXPECT_TRUE(
      holds(firebase[0].parameters, {{"days_since_last_open", -1}, {"engagement_level", "dead"}}));
  EXPECT_EQ(FirebaseSandbox::userProperty("push_engagement_level"), "high");

  service().handleNotificationTap({{"aps", {{"alert", "plain"}}}});
  EXPECT_EQ(tracked("SDK_push_click").size(), 1u);
  EXPECT_TRUE(logged("忽略非FCM通知点击"));
}

TEST_F(KVFCMPushServiceTest, TapNavigationPushesOrPresents) {
  ui::ViewControllerClass::registerClass(platform::ClassRegistry::shared(), "RewardViewController",
                                         [] { return ui::test::named("RewardViewController"); });
  initialize(KVFCMPushConfig::configWithTargetViewControllerClass("RewardViewController"));

  // A navigation controller as the window's root: the target is pushed, animated.
  auto navigation = ui::NavigationController::withRootViewController(ui::test::named("Home"));
  auto window = std::make_shared<ui::Window>();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  service().handleNotificationTap(fcmPayload());
  env.runUntilIdle();
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(logged("导航到目标页面: RewardViewController"));
  EXPECT_EQ(FirebaseSandbox::eventsNamed("push_deep_link_arrive").size(), 1u);
  EXPECT_GT(platform::UserDefaults::suite(OVPushEngagementManager::kSuiteName)
                .doubleForKey(OVPushEngagementManager::kLastDeepLinkKey),
            0);

  // A plain presenter: presented modally.
  auto plain = ui::test::named("Plain");
  auto other = std::make_shared<ui::Window>();
  other->setRootViewController(plain);
  other->makeKeyAndVisible();
  service().handleNotificationTap(fcmPayload(), plain);
  env.advance(std::chrono::seconds(1));
  ASSERT_TRUE(plain->presentedViewController());
  EXPECT_EQ(plain->presentedViewController()->className(), "RewardViewController");
  EXPECT_TRUE(logged("在指定视图控制器上导航到目标页面: RewardViewController"));
}

TEST_F(KVFCMPushServiceTest, TopicsNeedInitialisation) {
  std::optional<Error> early;
  bool answered = false;
  service().subscribeToTopic("news", [&](const std::optional<Error>& e) {
    answered = true;
    early = e;
  });
  env.runUntilIdle();
  ASSERT_TRUE(answered);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->domain, "KVFCMPushService");
  EXPECT_EQ(early->localizedDescription(), "FCM未初始化");

  initialize();
  std::vector<std::optional<Error>> answers;
  auto record = [&](const std::optional<Error>& e) { answers.push_back(e); };
  service().subscribeToTopic("news", record);
  service().subscribeToTopic("sale", record);
  env.runUntilIdle();
  EXPECT_EQ(FirebaseMessagingSandbox::subscribedTopics(),
            (std::vector<std::string>{"news", "sale"}));
  service().unsubscribeFromTopic("news", record);
  service().subscribeToTopic("bad topic!", record);
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_FALSE(answers[2]);
  EXPECT_TRUE(answers[3]);
  EXPECT_EQ(FirebaseMessagingSandbox::subscribedTopics(), std::vector<std::string>{"sale"});
  EXPECT_TRUE(logged("订阅主题成功: news"));
  EXPECT_TRUE(logged("取消订阅主题成功: news"));
  EXPECT_TRUE(logged("订阅主题失败: "));
}

}  // namespace
}  // namespace orvane
