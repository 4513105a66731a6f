#include "platform/vendors/sandbox/CallRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors {
namespace {

class CallRecorderTest : public test::OrvaneTest {};

TEST_F(CallRecorderTest, KeepsCallsInOrderAndFiltersByName) {
  CallRecorder recorder;
  recorder.record("track", {{"eventName", "a"}});
  recorder.record("login", {{"accountId", "u1"}});
  recorder.record("track", {{"eventName", "b"}});
  recorder.record("logout", Json("not a dictionary"));

  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"track", "login", "track", "logout"}));
  auto tracks = recorder.callsNamed("track");
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].arguments, Json({{"eventName", "a"}}));
  EXPECT_EQ(recorder.count("track"), 2u);
  EXPECT_EQ(recorder.count("missing"), 0u);
  EXPECT_EQ(recorder.last("track")->arguments, Json({{"eventName", "b"}}));
  EXPECT_FALSE(recorder.last("missing").has_value());
  // Arguments are always a dictionary.
  EXPECT_EQ(recorder.last("logout")->arguments, Json::object());

  recorder.clear();
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(CallRecorderTest, TakesCallsFromManyThreads) {
  CallRecorder recorder;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&recorder, t] {
      for (int i = 0; i < 250; ++i) recorder.record("call", {{"thread", t}, {"i", i}});
    });
  }
  for (int i = 0; i < 100; ++i) (void)recorder.count("call");
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(recorder.count("call"), 1000u);
}

}  // namespace
}  // namespace orvane::platform::vendors
