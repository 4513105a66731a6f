#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/Bundle.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"
#include "platform/vendors/firebase/FirebaseApp.h"
#include "platform/vendors/firebase/FirebaseSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::firebase {
namespace {

namespace fs = std::filesystem;

const char* kServicePlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>GOOGLE_APP_ID</key><string>1:123:ios:abc</string>
  <key>PROJECT_ID</key><string>orvane-demo</string>
</dict>
</plist>
)";

class FirebaseTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    FirebaseSandbox::reset();
    bundle_ = env.dataDirectory() / "Game.app";
    fs::create_directories(bundle_);
    Bundle::setMainBundlePath(bundle_);
  }
  void TearDown() override { FirebaseSandbox::reset(); }

  void writeServiceFile(const std::string& contents = kServicePlist) {
    std::ofstream(bundle_ / "GoogleService-Info.plist") << contents;
  }

  fs::path bundle_;
};

TEST_F(FirebaseTest, ConfigureWithoutTheServiceFileLeavesNoApp) {
  EXPECT_EQ(FirebaseApp::defaultApp(), nullptr);
  FirebaseApp::configure();
  EXPECT_EQ(FirebaseApp::defaultApp(), nullptr);
  EXPECT_FALSE(FirebaseSandbox::isConfigured());
  EXPECT_TRUE(env.log().contains("GoogleService-Info.plist is missing from the main bundle"));
  EXPECT_EQ(FirebaseSandbox::recorder().count("configure"), 1u);
}

TEST_F(FirebaseTest, ConfigureWithTheServiceFileMakesTheDefaultAppOnce) {
  writeServiceFile();
  FirebaseApp::configure();
  auto app = FirebaseApp::defaultApp();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->options()["PROJECT_ID"], "orvane-demo");
  EXPECT_FALSE(env.log().contains("Firebase:"));

  FirebaseApp::configure();
  EXPECT_EQ(FirebaseApp::defaultApp(), app);
  EXPECT_TRUE(env.log().contains("the default app is already configured"));

  // The app belongs to the process run.
  env.restart();
  EXPECT_EQ(FirebaseApp::defaultApp(), nullptr);
}

TEST_F(FirebaseTest, AServiceFileThatIsNotAPropertyListStillConfigures) {
  writeServiceFile("not a plist");
  FirebaseApp::configure();
  auto app = FirebaseApp::defaultApp();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->options(), Json::object());
}

TEST_F(FirebaseTest, AnalyticsKeepsEventsAndTheLastValueOfEachProperty) {
  FirebaseAnalytics::logEventWithName("current_version", {{"current_version", "1.2"}});
  FirebaseAnalytics::logEventWithName("level_win_5");
  FirebaseAnalytics::logEventWithName("", {{"x", 1}});
  FirebaseAnalytics::logEventWithName("odd", Json("not a dictionary"));
  FirebaseAnalytics::setUserPropertyString("1-3", "login_days_bucket");
  FirebaseAnalytics::setUserPropertyString("4-7", "login_days_bucket");
  FirebaseAnalytics::setUserPropertyString("true", "notification_opt_in");
  FirebaseAnalytics::setUserPropertyString(std::nullopt, "notification_opt_in");
  FirebaseAnalytics::setUserID("u1");

  const auto events = FirebaseSandbox::events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].parameters, Json({{"current_version", "1.2"}}));
  EXPECT_EQ(events[1].name, "level_win_5");
  EXPECT_EQ(events[2].parameters, Json::object());
  EXPECT_EQ(FirebaseSandbox::userProperty("login_days_bucket"), "4-7");
  EXPECT_FALSE(FirebaseSandbox::userProperty("notification_opt_in").has_value());
  EXPECT_EQ(FirebaseSandbox::userProperties(), Json({{"login_days_bucket", "4-7"}}));
  EXPECT_EQ(FirebaseSandbox::userId(), "u1");

  const auto& recorder = FirebaseSandbox::recorder();
  EXPECT_EQ(recorder.count("logEventWithName"), 4u);
  EXPECT_EQ(recorder.callsNamed("setUserPropertyString")[3].arguments,
            Json({{"value", nullptr}, {"name", "notification_opt_in"}}));
  EXPECT_EQ(recorder.last("setUserID")->arguments, Json({{"userId", "u1"}}));

  // What reached the service outlives a restart.
  env.restart();
  EXPECT_EQ(FirebaseSandbox::userProperty("login_days_bucket"), "4-7");
  FirebaseAnalytics::setUserID(std::nullopt);
  EXPECT_FALSE(FirebaseSandbox::userId().has_value());
}

}  // namespace
}  // namespace orvane::platform::vendors::firebase
