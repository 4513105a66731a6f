// The demo game of examples/bundle, run in the test's process: what its scripts print of the
// launch and of each message the native side sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/EngineSandbox.h"
#include "shell/AppController.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

using namespace std::chrono_literals;
using platform::engine::EngineSandbox;

// Copies the example bundle over the fixture's bundle folder and launches from there, so each test
// body begins with the game already started. The copy has to come before launch(), which would
// otherwise run without the demo's scripts.
class DemoBundleTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::filesystem::copy(ORVANE_EXAMPLE_BUNDLE, bundle,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    launch();
  }

  // The game's lines that start with `prefix`, without it.
  static std::vector<std::string> linesAfter(const std::string& prefix) {
    std::vector<std::string> rest;
    // The log is read from its beginning on each call, so results accumulate over a test and are
    // not just what is new since the last call.
    for (const auto& line : EngineSandbox::logLines()) {
      if (line.rfind(prefix, 0) == 0) rest.push_back(line.substr(prefix.size()));
    }
    return rest;
  }
};

TEST_F(DemoBundleTest, TheGameSaysItStartedAndItsTimersRun) {
  EXPECT_EQ(linesAfter("[game] "), (std::vector<std::string>{"main.js started"}));
  // Stops short of the one-second timer; the 200 ms further down bring the total to 1100 ms.
  env.advance(900ms);
  EXPECT_EQ(linesAfter("[game] "), (std::vector<std::string>{"main.js started"}));
  // The first frame at or after one second runs the timer.
  env.advance(200ms);
  EXPECT_EQ(linesAfter("[game] "),
            (std::vector<std::string>{"main.js started", "running for 1 s"}));
}

TEST_F(DemoBundleTest, EachMessageIsOneLineWithItsChannelAndThePayloadAsJson) {
  controller()->didShowRewardedVideoForScene(nullptr, "SCENE", "ad1");
  AppController::sendUserMsg("0");
  env.runUntilIdle();
  EXPECT_EQ(linesAfter("[game] iOSSendMsg "), (std::vector<std::string>{"\"playAds\""}));
  EXPECT_EQ(linesAfter("[game] iOSSendUserMsg "), (std::vector<std::string>{"\"0\""}));

  // Texts that are hard to carry into a script: quotes and a backslash, line breaks, a zero byte,
  // the U+2028 and U+2029 separators, and more than a megabyte. The explicit length of 10 keeps
  // the bytes after the zero, where a plain literal would end at "nul".
  const std::vector<std::string> payloads = {
      "say \"hi\" it's \\ here",
      "line\nbreak\r\n",
      std::string("nul\0inside", 10),
      "\u2028separators\u2029",
      std::string(1024 * 1024, 'm') + "-end",
  };
  for (const auto& payload : payloads) {
    AppController::senDcosJsString2(payload);
    AppController::sendUserMsg(payload);
  }
  env.runUntilIdle();
  for (const char* channel : {"iOSSendMsg", "iOSSendUserMsg"}) {
    const auto lines = linesAfter("[game] " + std::string(channel) + " ");
    // The extra line is the one each channel already received before the loop, which is also why
    // payload i is found at index i + 1.
    ASSERT_EQ(lines.size(), payloads.size() + 1) << channel;
    for (size_t i = 0; i < payloads.size(); ++i) {
      const std::string& line = lines[i + 1];
      EXPECT_EQ(line.find('\n'), std::string::npos) << channel << " " << i;
      // Parsing the line back must give the very same string, so a lost or doubled escape shows up
      // here.
      EXPECT_EQ(Json::parse(line), Json(payloads[i])) << channel << " " << i;
    }
  }
  // Index 2 is the second payload: index 0 holds "playAds" and index 1 the quoted text.
  EXPECT_EQ(linesAfter("[game] iOSSendMsg ")[2], R"("line\nbreak\r\n")");
  EXPECT_EQ(linesAfter("[game] iOSSendMsg ")[3], R"("nul\u0000inside")");
}

}  // namespace
}  // namespace orvane::shell
