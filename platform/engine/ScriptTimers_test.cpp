#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/Bindings.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ScriptEngine.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::engine {
namespace {

using namespace std::chrono_literals;

// The script's timers on an engine of the test's own, run by hand as the frame loop would.
class ScriptTimersTest : public orvane::test::OrvaneTest {
 protected:
  void SetUp() override {
    EngineSandbox::setEchoesLog(false);
    engine.setExceptionCallback([this](const std::string&, const std::string& message,
                                       const std::string&) { errors.push_back(message); });
    engine.addRegisterCallback(&jsb_register_global_variables);
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(engine.evaluate("var fired = []; function mark(s) { fired.push(s); }").ok);
  }

  Json fired() { return engine.evaluate("fired").value; }

  // Moves time on and runs the timers, as one frame at that time does.
  void frameAfter(std::chrono::milliseconds by) {
    env.advance(by);
    engine.runDueTimers();
  }

  ScriptEngine engine;
  std::vector<std::string> errors;
};

TEST_F(ScriptTimersTest, TimeoutsRunOnceWhenDueInOrderOfDueTime) {
  ASSERT_TRUE(engine
                  .evaluate("setTimeout(mark, 50, 'b'); setTimeout(mark, 20, 'a');"
                            "setTimeout(function () { mark('c'); }, 50);")
                  .ok);
  engine.runDueTimers();
  EXPECT_EQ(fired(), Json::array());
  frameAfter(19ms);
  EXPECT_EQ(fired(), Json::array());
  frameAfter(1ms);
  EXPECT_EQ(fired(), Json::parse(R"(["a"])"));
  frameAfter(100ms);
  EXPECT_EQ(fired(), Json::parse(R"(["a","b","c"])"));
  frameAfter(100ms);
  EXPECT_EQ(fired(), Json::parse(R"(["a","b","c"])"));
  EXPECT_EQ(engine.pendingTimerCount(), 0u);
}

TEST_F(ScriptTimersTest, IntervalsKeepTheirPhaseAndMergeMissedTicks) {
  ASSERT_TRUE(engine.evaluate("var n = 0; var id = setInterval(function () { n++; }, 100);").ok);
  frameAfter(100ms);
  frameAfter(100ms);
  EXPECT_EQ(engine.evaluate("n").value, Json(2));
  frameAfter(350ms);  // three ticks missed: they merge into one
  EXPECT_EQ(engine.evaluate("n").value, Json(3));
  frameAfter(50ms);  // the phase holds: due at 600 ms
  EXPECT_EQ(engine.evaluate("n").value, Json(4));
  ASSERT_TRUE(engine.evaluate("clearInterval(id)").ok);
  frameAfter(1000ms);
  EXPECT_EQ(engine.evaluate("n").value, Json(4));
}

TEST_F(ScriptTimersTest, ClearedTimeoutsNeverRunEvenWhenClearedByAnEarlierCallback) {
  ASSERT_TRUE(engine
                  .evaluate("var later = setTimeout(mark, 10, 'later');"
                            "setTimeout(function () { clearTimeout(later); mark('first'); }, 5);"
                            "clearTimeout(setTimeout(mark, 1, 'never'));"
                            "clearTimeout('not an id'); clearTimeout();")
                  .ok);
  frameAfter(20ms);
  EXPECT_EQ(fired(), Json::parse(R"(["first"])"));
}

TEST_F(ScriptTimersTest, ATimerAddedByACallbackWaitsForTheNextFrame) {
  ASSERT_TRUE(engine
                  .evaluate("function again() { mark('x'); setTimeout(again, 0); }"
                            "setTimeout(again, 0);")
                  .ok);
  engine.runDueTimers();
  EXPECT_EQ(fired(), Json::parse(R"(["x"])"));
  engine.runDueTimers();
  EXPECT_EQ(fired(), Json::parse(R"(["x","x"])"));
}

TEST_F(ScriptTimersTest, DelaysOutsideTheRangeCountAsZero) {
  ASSERT_TRUE(engine
                  .evaluate("setTimeout(mark, -5, 'negative'); setTimeout(mark, NaN, 'nan');"
                            "setTimeout(mark, 'soon', 'text'); setTimeout(mark);")
                  .ok);
  engine.runDueTimers();
  EXPECT_EQ(fired(), Json::parse(R"(["negative","nan","text",null])"));
}

TEST_F(ScriptTimersTest, ACallbackThatThrowsReachesTheExceptionCallbackAndOthersStillRun) {
  ASSERT_TRUE(engine
                  .evaluate("setTimeout(function () { throw new Error('tick'); }, 1);"
                            "setTimeout(mark, 1, 'after');")
                  .ok);
  frameAfter(1ms);
  EXPECT_EQ(errors, (std::vector<std::string>{"Error: tick"}));
  EXPECT_EQ(fired(), Json::parse(R"(["after"])"));
}

TEST_F(ScriptTimersTest, OnlyFunctionsAreAccepted) {
  EXPECT_EQ(engine.evaluate("try { setTimeout('mark(1)', 0); } catch (e) { e.message }").value,
            Json("setTimeout: the callback is not a function"));
  EXPECT_EQ(engine.evaluate("try { setInterval(); } catch (e) { e instanceof TypeError }").value,
            Json(true));
  EXPECT_EQ(engine.pendingTimerCount(), 0u);
}

TEST_F(ScriptTimersTest, CleanupDropsTheTimers) {
  ASSERT_TRUE(engine.evaluate("setTimeout(mark, 1, 'gone'); setInterval(mark, 1, 'gone');").ok);
  EXPECT_EQ(engine.pendingTimerCount(), 2u);
  engine.cleanup();
  EXPECT_EQ(engine.pendingTimerCount(), 0u);
  frameAfter(10ms);  // nothing to run, nothing breaks
}

}  // namespace
}  // namespace orvane::platform::engine
