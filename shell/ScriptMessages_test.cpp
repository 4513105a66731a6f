/*
 * Posts messages to a running script engine whose script records what it receives, then compares
 * the record with what was posted. Nothing arrives until the main queue runs, so the tests post
 * first, call env.runUntilIdle() and only then read the record. The final test needs no engine and
 * checks the log form of payloads directly.
 */
#include "shell/ScriptMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/ScriptEngine.h"
#include "testing/support/ShellTestSupport.h"

namespace orvane::shell {
namespace {

using Channel = ScriptMessages::Channel;

class ScriptMessagesTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto& engine = platform::engine::ScriptEngine::getInstance();
    // Script exceptions are collected in `errors`, so a test can show that one was raised or that
    // none was.
    engine.setExceptionCallback([this](const std::string&, const std::string& message,
                                       const std::string&) { errors.push_back(message); });
    ASSERT_TRUE(engine.start());
    // The recording script defines the receiving functions, so it is evaluated after the engine
    // starts and before a test posts.
    ASSERT_TRUE(engine.evaluate(test::kRecordingMainScript).ok);
  }

  std::vector<std::string> errors;
};

TEST_F(ScriptMessagesTest, MessagesArriveOnALaterTurnInPostingOrderOnTheirChannels) {
  ScriptMessages::post(Channel::Message, "playAds");
  ScriptMessages::post(Channel::User, "0");
  ScriptMessages::post(Channel::Message, "playAdsEnd");
  // Still empty, because post() queues the call even when it is made on the main thread.
  EXPECT_EQ(received(), Json::array());
  env.runUntilIdle();
  EXPECT_EQ(received(), Json::parse(R"([["iOSSendMsg","playAds"],["iOSSendUserMsg","0"],
                                         ["iOSSendMsg","playAdsEnd"]])"));
}

TEST_F(ScriptMessagesTest, PayloadsReachTheScriptUnchanged) {
  // The length 10 is given with the NUL text because a plain C string would end at the NUL: 3
  // letters, the NUL and 6 letters. The two throw texts would run as code if payloads were pasted
  // into a script.
  const std::vector<std::string> payloads = {
      "say \"hi\"",
      "it's 'quoted'",
      "back\\slash \\\" \\'",
      "line\nbreak\r\ntab\t",
      std::string("nul\0inside", 10),
      "\u2028line separators\u2029",
      "\"); throw new Error('injected'); (\"",
      "'); throw new Error('injected'); ('",
      std::string(2 * 1024 * 1024, 'm') + "-end",  // far over the old 102,399-byte cut
  };
  for (const auto& payload : payloads) {
    ScriptMessages::post(Channel::Message, payload);
    ScriptMessages::post(Channel::User, payload);
  }
  env.runUntilIdle();
  const Json all = received();
  ASSERT_EQ(all.size(), 2 * payloads.size());
  // Each payload went to both channels in turn, so payload i sits at 2i and 2i + 1; the ninth, i =
  // 8, is at 16 and 17.
  for (size_t i = 0; i < payloads.size(); ++i) {
    EXPECT_EQ(all[2 * i], Json::array({"iOSSendMsg", payloads[i]})) << i;
    EXPECT_EQ(all[2 * i + 1], Json::array({"iOSSendUserMsg", payloads[i]})) << i;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptMessagesTest, InvalidUtf8ArrivesAsReplacementCharacters) {
  // \xc3 needs a continuation byte, but "(" follows, so it alone is replaced and "(" survives.
  // \xff is never valid in UTF-8.
  ScriptMessages::post(Channel::Message, "a\xc3(b\xff");
  env.runUntilIdle();
  EXPECT_EQ(messages(), (std::vector<std::string>{"a\uFFFD(b\uFFFD"}));
}

TEST_F(ScriptMessagesTest, MessagesPostedFromOtherThreadsArriveInPostingOrder) {
  std::thread worker([] {
    for (int i = 0; i < 200; ++i) ScriptMessages::post(Channel::Message, std::to_string(i));
  });
  // Joined before the queue runs, so all 200 messages are waiting, and a single posting thread
  // gives them one definite order.
  worker.join();
  env.runUntilIdle();
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(messages(), expected);
}

TEST_F(ScriptMessagesTest, AMissingFunctionGoesToTheExceptionCallback) {
  // Removes only the User function, so the Message posted afterwards shows that a failed call does
  // not hold up the next.
  ASSERT_TRUE(
      platform::engine::ScriptEngine::getInstance().evaluate("iOSSendUserMsg = undefined").ok);
  ScriptMessages::post(Channel::User, "{\"cmd\":\"x\"}");
  ScriptMessages::post(Channel::Message, "still delivered");
  env.runUntilIdle();
  EXPECT_EQ(errors, (std::vector<std::string>{"TypeError: iOSSendUserMsg is not a function"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"still delivered"}));
}

TEST_F(ScriptMessagesTest, AStoppedScriptEngineDropsTheMessageWithALogLine) {
  platform::engine::ScriptEngine::getInstance().cleanup();
  ScriptMessages::post(Channel::Message, "iOSBuySendMsg-gem.pack-1000001");
  env.runUntilIdle();
  // The log line ends at the first "-" of the payload, which leaves out the product and the
  // number.
  EXPECT_TRUE(env.log().contains("script engine not running; iOSSendMsg(iOSBuySendMsg) dropped"));
  EXPECT_TRUE(errors.empty());
}

TEST(ScriptMessagesLoggable, ShowsOnlyTheKindOutsideADebugEnvironment) {
  struct Case {
    std::string payload;
    std::string shown;
  };
  // The JSON text has neither "-" nor "|", so all 25 characters are its kind, and its braces and
  // quotes make it show as a length.
  const std::vector<Case> cases = {
      {"playAds", "playAds"},
      {"iOSBuySendMsg-gem.pack-1000001", "iOSBuySendMsg"},
      {"iOSBuySendMsg-0", "iOSBuySendMsg"},
      {"onLogin|1|login_success", "onLogin"},
      {"onDataTransfer|old-device|new-device", "onDataTransfer"},
      {"gaiIOSProductList-", "gaiIOSProductList"},
      {"0", "0"},
      {"", ""},
      {"{\"cmd\":\"save\",\"data\":\"x\"}", "(25 bytes)"},
      {"saved game text", "(15 bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptMessages::loggable(c.payload, false), c.shown) << c.payload;
    EXPECT_EQ(ScriptMessages::loggable(c.payload, true), c.payload) << c.payload;
  }
}

}  // namespace
}  // namespace orvane::shell
