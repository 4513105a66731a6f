#include "shell/BundleSandboxes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/Application.h"
#include "platform/system/AudioSession.h"
#include "platform/system/Device.h"
#include "platform/system/RemoteNotifications.h"
#include "testing/TestEnvironment.h"
#include "testing/support/DeepJson.h"

namespace orvane::shell {
namespace {

class BundleSandboxesTest : public orvane::test::OrvaneTest {};

TEST_F(BundleSandboxesTest, SetsTheStandInsItNames) {
  const auto problems = applySandboxes(Json::parse(R"({
      "device": {"profile": "pad", "systemVersion": "16.4"},
      "application": {"opensURLs": false},
      "remoteNotifications": {"deviceToken": "demo-token", "delayMs": 250,
                              "failure": {"domain": "NSCocoaErrorDomain", "code": 3010}},
      "audioSession": {"categoryError": {"domain": "NSOSStatusErrorDomain", "code": 1,
                                         "message": "busy"}}})"));
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(platform::Device::Sandbox::profile().userInterfaceIdiom,
            platform::UserInterfaceIdiom::Pad);
  EXPECT_EQ(platform::Device::Sandbox::profile().systemVersion, "16.4");

  // Starts as true so that the false expected below can only come from the callback; if it never
  // ran, the test would fail.
  bool opened = true;
  platform::Application::sharedApplication().openURL(
      *platform::URL::withString("https://x.invalid"), Json::object(),
      [&](bool success) { opened = success; });
  env.runUntilIdle();
  EXPECT_FALSE(opened);

  // The categoryError from the JSON has to come back out of setCategory, so the optional must hold
  // a value.
  EXPECT_TRUE(platform::AudioSession::sharedInstance()
                  .setCategory(platform::AudioSession::kCategoryAmbient,
                               platform::AudioSession::kModeDefault, 1)
                  .has_value());
}

TEST_F(BundleSandboxesTest, WrongMembersAreProblemsAndTheRestStillApplies) {
  // Six members give eight problems, because the three wrong settings inside remoteNotifications
  // are each reported. The key audioSession2 shows that names are matched whole and not by their
  // beginning.
  const auto problems = applySandboxes(Json::parse(R"({
      "device": "phone",
      "application": {"opensURLs": "no"},
      "remoteNotifications": {"deviceToken": 7, "failure": {"code": "x"}, "delayMs": -1},
      "audioSession": [],
      "max": {"loadError": 204},
      "audioSession2": {}})"));
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "device is not an object", "application.opensURLs is not a boolean",
                "remoteNotifications.deviceToken is not a string",
                "remoteNotifications.failure is not an error record",
                std::string("remoteNotifications.delayMs is not a number of milliseconds") +
                    " up to an hour",
                "audioSession is not an object", "max has no stand-in in this build",
                "audioSession2 has no stand-in in this build"}));
  EXPECT_EQ(applySandboxes(Json::array()),
            (std::vector<std::string>{"sandbox.json is not a JSON object"}));
}

TEST_F(BundleSandboxesTest, TheBundleFileIsOptional) {
  const auto bundle = env.dataDirectory() / "Game.app";
  std::filesystem::create_directories(bundle);
  EXPECT_TRUE(applyBundleSandboxes(bundle).empty());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // reader opens it. Opening the file again further down replaces the earlier text.
  std::ofstream(bundle / "sandbox.json") << "{not json";
  const auto problems = applyBundleSandboxes(bundle);
  ASSERT_EQ(problems.size(), 1u);
  // Only the fixed beginning is compared, since the rest is the parser's message.
  EXPECT_EQ(problems[0].rfind("sandbox.json is not JSON: ", 0), 0u);
  // 512 levels are read; one more is refused before it is parsed.
  std::ofstream(bundle / "sandbox.json") << "{\"device\": " << test::deepArrayText(511) << "}";
  // The enclosing object adds one level to the 511 arrays, which makes exactly 512. The text
  // passes the depth check and is parsed, and is then turned down only because device is an array.
  EXPECT_EQ(applyBundleSandboxes(bundle), (std::vector<std::string>{"device is not an object"}));
  std::ofstream(bundle / "sandbox.json") << "{\"device\": " << test::deepArrayText(512) << "}";
  EXPECT_EQ(applyBundleSandboxes(bundle),
            (std::vector<std::string>{"sandbox.json nests more than 512 levels deep"}));
  std::ofstream(bundle / "sandbox.json") << R"({"device": {"profile": "shortPhone"}})";
  EXPECT_TRUE(applyBundleSandboxes(bundle).empty());
  EXPECT_EQ(platform::Device::Sandbox::profile().screenWidth, 320);
}

}  // namespace
}  // namespace orvane::shell
