#include "sdk/analytics/push/OVFirebaseClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Bundle.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/vendors/firebase/FirebaseMessagingSandbox.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "sdk/analytics/AnalyticsClasses.h"
#include "sdk/analytics/push/KVFCMPushService.h"
#include "sdk/foundation/byname/KVFCMPushServiceByName.h"
#include "sdk/foundation/byname/OVFirebaseManagerByName.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/support/ServicesTestSupport.h"

namespace orvane {
namespace {

using platform::ClassRegistry;
using platform::vendors::firebase::FirebaseMessagingSandbox;
using platform::vendors::firebase::FirebaseSandbox;
using MessagingResult = OVFirebaseManagerByName::MessagingResult;

const Json kFirebaseMessage = {{"aps", {{"alert", {{"title", "Gift"}, {"body", "Back"}}}}},
                               {"gcm.message_id", "m-1"}};

class OVFirebaseClassesTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    const auto bundle = env.dataDirectory() / "Game.app";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleShortVersionString</key><string>2.0</string></dict></plist>\n";
    std::ofstream(bundle / "GoogleService-Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>";
    platform::Bundle::setMainBundlePath(bundle);
    analytics::registerClasses(ClassRegistry::shared());
  }

  static std::shared_ptr<OVFirebaseManagerByName> firebase() {
    return ClassRegistry::instance<OVFirebaseManagerByName>("OVFirebaseManager");
  }
  static std::shared_ptr<KVFCMPushServiceByName> push() {
    return ClassRegistry::instance<KVFCMPushServiceByName>("KVFCMPushService");
  }

  // Runs a messaging call to its main-queue answer.
  template <class Start>
  std::optional<MessagingResult> answer(Start start) {
    std::optional<MessagingResult> result;
    start([&](const MessagingResult& r) { result = r; });
    env.runUntilIdle();
    return result;
  }
};

using OVFirebaseClassesRegistrationTest = test::ServicesTest;

TEST_F(OVFirebaseClassesRegistrationTest, EverySelectorTheFacadeCallsIsAnswered) {
  auto& registry = ClassRegistry::shared();
  EXPECT_FALSE(ClassRegistry::instance<OVFirebaseManagerByName>("OVFirebaseManager"));
  EXPECT_FALSE(ClassRegistry::instance<KVFCMPushServiceByName>("KVFCMPushService"));
  analytics::registerClasses(registry);

  for (const char* selector : {"+shareFirebaseManager",
                               "-initializeFirebaseIfNeeded",
                               "-reportAppVersionEventsOnLaunch",
                               "-logEvent:parameters:",
                               "-logEvent:parameters:completion:",
                               "-setUserProperty:forName:",
                               "-setUserId:",
                               "-reportConfiguredFirebaseEventForLevelWin:",
                               "-setAPNSToken:",
                               "-handleAPNSRegistrationFailure:",
                               "-handleRemoteNotification:fetchCompletionHandler:",
                               "-isFCMInitialized",
                               "-initializeFirebaseMessagingWithCompletion:",
                               "-initializeFirebaseMessagingWithTargetViewController:completion:",
                               "-getCurrentFCMToken",
                               "-getFCMTokenWithCompletion:",
                               "-requestNotificationPermissionWithCompletion:",
                               "-handleNotificationTap:",
                               "-handleNotificationTap:viewController:",
                               "-isFCMNotification:"}) {
    EXPECT_TRUE(registry.responds("OVFirebaseManager", selector)) << selector;
  }
  for (const char* selector :
       {"+sharedService", "-handleNotificationTap:viewController:", "-isFCMNotification:"}) {
    EXPECT_TRUE(registry.responds("KVFCMPushService", selector)) << selector;
  }
  EXPECT_FALSE(registry.responds("OVFirebaseManager", "-subscribeToTopic:completion:"));
}

TEST_F(OVFirebaseClassesTest, TheManagerByNameReachesFirebaseAnalytics) {
  auto manager = firebase();
  ASSERT_TRUE(manager);
  manager->initializeFirebaseIfNeeded();
  EXPECT_TRUE(FirebaseSandbox::isConfigured());
  manager->reportAppVersionEventsOnLaunch();
  auto versions = FirebaseSandbox::eventsNamed("current_version");
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].parameters["current_version"], "2.0");

  manager->logEvent("level_start", {{"level", 1}});
  bool completed = false;
  std::optional<Error> error;
  manager->logEvent("level_end", {{"level", 1}}, [&](const std::optional<Error>& e) {
    completed = true;
    error = e;
  });
  env.runUntilIdle();
  EXPECT_TRUE(completed);
  EXPECT_FALSE(error);
  EXPECT_EQ(FirebaseSandbox::eventsNamed("level_start").size(), 1u);
  EXPECT_EQ(FirebaseSandbox::eventsNamed("level_end").size(), 1u);
  manager->logEvent("", Json::object(), [&](const std::optional<Error>& e) { error = e; });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, -1) << "an empty name";

  manager->setUserProperty(std::string("gold"), "tier");
  EXPECT_EQ(FirebaseSandbox::userProperty("tier"), "gold");
  manager->setUserId(std::string("player-7"));
  EXPECT_EQ(FirebaseSandbox::userId(), "player-7");

  KVSDKStartupConfigManager::sharedManager();
  env.runUntilIdle();
  platform::UserDefaults::standardUserDefaults().setString("level_win:5",
                                                           "KVSDKConfig_FirebaseEvent");
  manager->reportConfiguredFirebaseEventForLevelWin(4);
  manager->reportConfiguredFirebaseEventForLevelWin(5);
  env.runUntilIdle();
  EXPECT_TRUE(FirebaseSandbox::eventsNamed("level_win_4").empty());
  EXPECT_EQ(FirebaseSandbox::eventsNamed("level_win_5").size(), 1u);
}

TEST_F(OVFirebaseClassesTest, TheManagerByNameReachesMessaging) {
  auto manager = firebase();
  ASSERT_TRUE(manager);
  manager->initializeFirebaseIfNeeded();

  auto early = answer([&](auto done) { manager->getFCMTokenWithCompletion(done); });
  ASSERT_TRUE(early);
  EXPECT_FALSE(early->success);
  EXPECT_EQ(early->errorCode, KVFCMPushService::kErrorNotInitialized);
  EXPECT_EQ(early->errorMessage, "FCM未初始化");

  EXPECT_FALSE(manager->isFCMInitialized());
  auto started =
      answer([&](auto done) { manager->initializeFirebaseMessagingWithCompletion(done); });
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->success);
  EXPECT_EQ(started->fcmToken, FirebaseMessagingSandbox::kDefaultToken);
  EXPECT_TRUE(manager->isFCMInitialized());
  EXPECT_EQ(manager->getCurrentFCMToken(), FirebaseMessagingSandbox::kDefaultToken);
  auto targeted = answer([&](auto done) {
    manager->initializeFirebaseMessagingWithTargetViewController("RewardViewController", done);
  });
  ASSERT_TRUE(targeted);
  EXPECT_TRUE(targeted->success);
  FirebaseMessagingSandbox::setToken(std::string("second-token-abcdefghijklmnop"));
  auto fetched = answer([&](auto done) { manager->getFCMTokenWithCompletion(done); });
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->fcmToken, "second-token-abcdefghijklmnop");

  manager->setAPNSToken(std::string("apns-device-token"));
  EXPECT_EQ(FirebaseMessagingSandbox::APNSToken(), "apns-device-token");
  manager->handleAPNSRegistrationFailure(Error::withDescription("NSCocoaErrorDomain", 3010, "sim"));
  EXPECT_TRUE(logged("APNs注册失败: sim"));

  std::optional<platform::BackgroundFetchResult> fetch;
  manager->handleRemoteNotification(kFirebaseMessage,
                                    [&](platform::BackgroundFetchResult r) { fetch = r; });
  EXPECT_EQ(fetch, platform::BackgroundFetchResult::NewData);

  std::optional<bool> granted;
  manager->requestNotificationPermissionWithCompletion(
      [&](bool g, const std::optional<Error>&) { granted = g; });
  env.runUntilIdle();
  EXPECT_EQ(granted, true);

  EXPECT_TRUE(manager->isFCMNotification(kFirebaseMessage));
  EXPECT_FALSE(manager->isFCMNotification({{"aps", {{"alert", "plain"}}}}));
  manager->handleNotificationTap(kFirebaseMessage);
  manager->handleNotificationTap(kFirebaseMessage,
                                 std::make_shared<platform::ui::ViewController>());
  env.runUntilIdle();
  EXPECT_EQ(FirebaseSandbox::eventsNamed("push_click").size(), 2u);
}

TEST_F(OVFirebaseClassesTest, ThePushServiceByNameIsTheSharedService) {
  auto service = push();
  ASSERT_TRUE(service);
  EXPECT_EQ(service.get(),
            static_cast<KVFCMPushServiceByName*>(&KVFCMPushService::sharedService()));
  EXPECT_TRUE(service->isFCMNotification(kFirebaseMessage));
  EXPECT_FALSE(service->isFCMNotification({{"from", "1234567"}}));

  service->handleNotificationTap(kFirebaseMessage, nullptr);
  service->handleNotificationTap({{"aps", {{"alert", "plain"}}}}, nullptr);
  env.runUntilIdle();
  EXPECT_EQ(FirebaseSandbox::eventsNamed("push_click").size(), 1u);
  EXPECT_TRUE(logged("忽略非FCM通知点击"));
}

}  // namespace
}  // namespace orvane
