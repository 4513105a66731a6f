#include "sdk/analytics/push/OVFirebaseManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/system/Bundle.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::vendors::firebase::FirebaseSandbox;

std::string infoPlist(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>com.orvane.test</string>"
         "<key>CFBundleShortVersionString</key><string>" +
         version + "</string></dict></plist>\n";
}

class OVFirebaseManagerTest : public test::OrvaneTest {
 protected:
  // A main bundle with the app version and, when asked, the Firebase service file.
  void makeBundle(const std::string& version, bool withServiceFile) {
    const auto bundle = env.dataDirectory() / ("Game-" + version + ".app");
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "Info.plist") << infoPlist(version);
    if (withServiceFile) {
      std::ofstream(bundle / "GoogleService-Info.plist")
          << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PROJECT_ID</key>"
             "<string>orvane-test</string></dict></plist>";
    }
    platform::Bundle::setMainBundlePath(bundle);
  }

  void configureEvents(const std::string& value) {
    KVSDKStartupConfigManager::sharedManager();
    env.runUntilIdle();
    platform::UserDefaults::standardUserDefaults().setString(value, "KVSDKConfig_FirebaseEvent");
  }

  std::vector<std::string> eventNames() {
    env.runUntilIdle();
    std::vector<std::string> names;
    for (const auto& event : FirebaseSandbox::events()) names.push_back(event.name);
    return names;
  }

  bool logged(std::string_view fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  OVFirebaseManager& manager() { return OVFirebaseManager::shareFirebaseManager(); }
};

TEST_F(OVFirebaseManagerTest, ConfiguredEventsFireOnlyForConfiguredValues) {
  makeBundle("1.0", true);
  manager().initializeFirebaseIfNeeded();
  configureEvents(" level_win:1&5 ; purchase:gem_100&com.x.pack-1;level_win:9");
  manager().reportConfiguredFirebaseEventForLevelWin(5);
  manager().reportConfiguredFirebaseEventForLevelWin(2);
  manager().reportConfiguredFirebaseEventForLevelWin(9);
  manager().reportConfiguredFirebaseEventForLevelWin(0);
  manager().reportConfiguredFirebaseEventForPurchaseProductId(" gem_100 ");
  manager().reportConfiguredFirebaseEventForPurchaseProductId("com.x.pack-1");
  manager().reportConfiguredFirebaseEventForPurchaseProductId("gem_200");
  manager().reportConfiguredFirebaseEventForPurchaseProductId("  ");
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"level_win_5", "level_win_9",
                                                    "purchase_gem_100", "purchase_com_x_pack_1"}));
  EXPECT_TRUE(logged("Firebase买量事件命中并上报(level_win)：event=level_win_5"));
  EXPECT_TRUE(logged("Firebase买量事件未命中(level_win)：level=2, configured=[\"1\",\"5\",\"9\"]"));
  EXPECT_TRUE(logged("Firebase买量事件上报跳过(level_win)：level非法=0"));
  EXPECT_TRUE(logged("Firebase买量事件上报跳过(purchase)：productId为空"));
  EXPECT_TRUE(logged("Firebase买量事件未命中(purchase)：productId=gem_200"));
}

TEST_F(OVFirebaseManagerTest, ParserSkipsMalformedFragments) {
  const auto config = OVParseFirebaseEventConfig(":5;level_win:;level_win: &3;purchase: & ;;");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0].first, "level_win");
  EXPECT_EQ(config[0].second, std::vector<std::string>{"3"});
  EXPECT_TRUE(logged("Firebase买量事件配置片段格式非法，已忽略：:5"));
  EXPECT_TRUE(logged("Firebase买量事件配置片段格式非法，已忽略：level_win:"));
  EXPECT_TRUE(OVParseFirebaseEventConfig("   ").empty());
  EXPECT_TRUE(logged("Firebase买量事件配置解析跳过：配置为空"));
  EXPECT_TRUE(OVParseFirebaseEventConfig(std::nullopt).empty());
  EXPECT_TRUE(logged("Firebase买量事件配置解析跳过：配置不是字符串"));
}

TEST_F(OVFirebaseManagerTest, SanitiserKeepsSafeCharactersPrefixesAndCuts) {
  const std::string longName(45, 'a');
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"9lives", "ov_9lives"},
      {"purchase_com.x.pack-1", "purchase_com_x_pack_1"},
      {"  level win  ", "level_win"},
      {"_x", "ov__x"},
      {longName, std::string(40, 'a')},
      {"9" + longName, "ov_9" + std::string(36, 'a')},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(OVSanitizeFirebaseEventName(input), expected) << input;
  }
  EXPECT_TRUE(logged("Firebase事件名长度超过40，已截断：before=" + longName));
  EXPECT_TRUE(logged("Firebase事件名规范化失败：原始值为空"));
}

TEST_F(OVFirebaseManagerTest, WithoutTheServiceFileNothingReachesFirebase) {
  makeBundle("1.0", false);
  manager().initializeFirebaseIfNeeded();
  EXPECT_TRUE(logged("GoogleService-Info.plist not found, Firebase will not be initialized"));
  std::optional<Error> error;
  manager().logEvent("level_start", {{"level", 1}},
                     [&](const std::optional<Error>& e) { error = e; });
  ASSERT_TRUE(error) << "a failure is answered at once";
  EXPECT_EQ(error->domain, "OVFirebaseManager");
  EXPECT_EQ(error->code, -2);
  EXPECT_EQ(error->localizedDescription(), "Firebase not initialized");
  manager().reportAppVersionEventsOnLaunch();
  manager().setUserProperty(std::string("v"), "p");
  EXPECT_TRUE(eventNames().empty());
  EXPECT_FALSE(FirebaseSandbox::userProperty("p"));
}

TEST_F(OVFirebaseManagerTest, EmptyNamesAreRefusedAndGoodEventsComeBackOnTheMainQueue) {
  makeBundle("1.0", true);
  manager().initializeFirebaseIfNeeded();
  EXPECT_TRUE(FirebaseSandbox::isConfigured());
  std::optional<Error> error;
  manager().logEvent("", Json::object(), [&](const std::optional<Error>& e) { error = e; });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, -1);
  EXPECT_EQ(error->localizedDescription(), "Event name is empty");
  manager().setUserProperty(std::string("v"), "");
  EXPECT_TRUE(logged("Firebase Analytics setUserProperty failed: name is empty"));

  bool called = false;
  std::optional<Error> answered;
  manager().logEvent("level_start", {{"level", 1}}, [&](const std::optional<Error>& e) {
    called = true;
    answered = e;
  });
  EXPECT_FALSE(called) << "success is posted to the main queue";
  env.runUntilIdle();
  EXPECT_TRUE(called);
  EXPECT_FALSE(answered);
  auto events = FirebaseSandbox::eventsNamed("level_start");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].parameters, (Json{{"level", 1}}));
  manager().setUserProperty(std::string("gold"), "tier");
  EXPECT_EQ(FirebaseSandbox::userProperty("tier"), "gold");
  manager().initializeFirebaseIfNeeded();
  EXPECT_TRUE(logged("Firebase already initialized"));
}

TEST_F(OVFirebaseManagerTest, VersionEventsOnFirstLaunchAndAfterAnUpgrade) {
  makeBundle("1.0", true);
  manager().reportAppVersionEventsOnLaunch();
  auto current = FirebaseSandbox::eventsNamed("current_version");
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[0].parameters["current_version"], "1.0");
  EXPECT_EQ(current[0].parameters["report_time"], test::TestEnvironment::kStartWallMillis);
  EXPECT_TRUE(current[0].parameters["device_id"].is_string());
  EXPECT_EQ(current[0].parameters["uid"], "");
  EXPECT_TRUE(FirebaseSandbox::eventsNamed("app_upgrade").empty());

  // Same version again: no upgrade.
  env.restart();
  FirebaseSandbox::reset();
  makeBundle("1.0", true);
  OVFirebaseManager::shareFirebaseManager().reportAppVersionEventsOnLaunch();
  EXPECT_EQ(FirebaseSandbox::eventsNamed("current_version").size(), 1u);
  EXPECT_TRUE(FirebaseSandbox::eventsNamed("app_upgrade").empty());

  env.restart(std::chrono::hours(1));
  FirebaseSandbox::reset();
  makeBundle("1.1", true);
  OVFirebaseManager::shareFirebaseManager().reportAppVersionEventsOnLaunch();
  auto upgrade = FirebaseSandbox::eventsNamed("app_upgrade");
  ASSERT_EQ(upgrade.size(), 1u);
  EXPECT_EQ(upgrade[0].parameters["from_version"], "1.0");
  EXPECT_EQ(upgrade[0].parameters["to_version"], "1.1");
  EXPECT_EQ(upgrade[0].parameters["upgrade_time"],
            test::TestEnvironment::kStartWallMillis + 3600 * 1000);
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(
                OVFirebaseManager::kLastReportedVersionKey),
            "1.1");
}

}  // namespace
}  // namespace orvane
