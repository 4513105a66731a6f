#include "platform/engine/ScriptEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/JsonDepth.h"
#include "platform/engine/EngineSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::engine {
namespace {

struct Reported {
  std::string location;
  std::string message;
  std::string stack;
};

class ScriptEngineTest : public orvane::test::OrvaneTest {
 protected:
  void SetUp() override {
    EngineSandbox::setEchoesLog(false);
    engine.setExceptionCallback(
        [this](const std::string& location, const std::string& message, const std::string& stack) {
          reported.push_back({location, message, stack});
        });
    ASSERT_TRUE(engine.start());
  }

  ScriptEngine engine;
  std::vector<Reported> reported;
};

TEST_F(ScriptEngineTest, EvaluatesToPlainValues) {
  EXPECT_EQ(engine.evaluate("6 * 7").value, Json(42));
  EXPECT_EQ(engine.evaluate("'a' + 'b'").value, Json("ab"));
  EXPECT_EQ(engine.evaluate("1 / 4").value, Json(0.25));
  EXPECT_EQ(engine.evaluate("({k: [1, true, null]})").value, Json::parse(R"({"k":[1,true,null]})"));
  EXPECT_TRUE(engine.evaluate("undefined").value.is_null());
}

// What script hands over is walked, copied and written again on the native side: a value nested
// deeper than outside JSON may be arrives as null.
TEST_F(ScriptEngineTest, ValuesNestedPastTheLimitArriveAsNull) {
  const auto nested = [](size_t levels) {
    return "(function () { let v = 1; for (let i = 0; i < " + std::to_string(levels) +
           "; ++i) v = [v]; return v; })()";
  };
  const Json fits = engine.evaluate(nested(kMaxJsonDepth)).value;
  ASSERT_TRUE(fits.is_array());
  EXPECT_FALSE(jsonNestsDeeperThan(fits));
  EXPECT_TRUE(engine.evaluate(nested(kMaxJsonDepth + 1)).value.is_null());
  EXPECT_TRUE(engine.evaluate(nested(5000)).value.is_null());
}

TEST_F(ScriptEngineTest, ReportsUncaughtExceptionWithLocationAndStack) {
  ScriptResult result =
      engine.evaluate("function f() {\n  throw new Error('boom');\n}\nf();", "game.js");
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.threw);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].message, "Error: boom");
  EXPECT_EQ(reported[0].location, "game.js:2:3");
  EXPECT_NE(reported[0].stack.find("at f (game.js:2"), std::string::npos);

  EXPECT_FALSE(engine.evaluate("this is not script", "bad.js").ok);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_NE(reported[1].message.find("SyntaxError"), std::string::npos);
}

TEST_F(ScriptEngineTest, CallsNativeFunctionsWithArgumentsAndResult) {
  std::vector<Json> seen;
  ASSERT_TRUE(engine.registerFunction("nativeAdd", [&](const std::vector<Json>& args) {
    seen = args;
    return Json(args.at(0).get<int64_t>() + args.at(1).get<int64_t>());
  }));
  EXPECT_EQ(engine.evaluate("nativeAdd(2, 3) + 1").value, Json(6));
  EXPECT_EQ(seen, (std::vector<Json>{Json(2), Json(3)}));

  // A failing native call becomes a script exception, not a crash.
  EXPECT_EQ(engine.evaluate("try { nativeAdd(); 'no' } catch (e) { 'caught' }").value,
            Json("caught"));
}

TEST_F(ScriptEngineTest, NativeResultsGiveValuesNothingOrAnError) {
  ASSERT_TRUE(engine.registerFunction("giveNull", [](const std::vector<Json>&) { return Json(); }));
  ASSERT_TRUE(engine.registerFunction(
      "giveNothing", [](const std::vector<Json>&) { return NativeResult::none(); }));
  ASSERT_TRUE(engine.registerFunction(
      "refuse", [](const std::vector<Json>&) { return NativeResult::fail("not today"); }));
  EXPECT_EQ(engine.evaluate("giveNull() === null").value, Json(true));
  EXPECT_EQ(engine.evaluate("giveNothing() === undefined").value, Json(true));
  EXPECT_EQ(engine.evaluate("try { refuse() } catch (e) { e instanceof Error && e.message }").value,
            Json("not today"));
}

TEST_F(ScriptEngineTest, CallsGlobalFunctionsWithTextAsItIs) {
  ASSERT_TRUE(
      engine.evaluate("var got = []; function take(s) { got.push(s); return s.length; }").ok);
  const std::string megabytes(3 * 1024 * 1024, 'x');
  const std::vector<std::string> texts = {
      "say \"hi\"",
      "it's",
      "back\\slash",
      "line\nbreak\r\n",
      std::string("a\0b", 3),
      "sep\u2028ara\u2029tor",
      "</script>\"); evil();//",
      megabytes,
  };
  for (const auto& text : texts) {
    ScriptResult result = engine.callFunction("take", {Json(text)});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(engine.evaluate("got[got.length - 1]").value, Json(text));
  }
  EXPECT_TRUE(reported.empty());
  // "a\0b" has three characters.
  EXPECT_EQ(engine.evaluate("got[4].length").value, Json(3));
}

TEST_F(ScriptEngineTest, InvalidUtf8ArrivesAsReplacementCharacters) {
  ASSERT_TRUE(engine.evaluate("var got; function take(s) { got = s; }").ok);
  ASSERT_TRUE(engine.callFunction("take", {Json(std::string("ok\xff\xfe!"))}).ok);
  EXPECT_EQ(engine.evaluate("got").value, Json("ok\uFFFD\uFFFD!"));
}

TEST_F(ScriptEngineTest, AMissingFunctionIsAnUncaughtTypeError) {
  ASSERT_TRUE(engine.evaluate("var notAFunction = 3;").ok);
  EXPECT_FALSE(engine.callFunction("nowhere", {Json("x")}).ok);
  EXPECT_FALSE(engine.callFunction("notAFunction", {}).ok);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].message, "TypeError: nowhere is not a function");
  EXPECT_EQ(reported[1].message, "TypeError: notAFunction is not a function");
}

TEST_F(ScriptEngineTest, AThrowingFunctionReachesTheCallback) {
  ASSERT_TRUE(engine.evaluate("function bad() { throw new RangeError('nope'); }", "g.js").ok);
  EXPECT_FALSE(engine.callFunction("bad", {}).ok);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].message, "RangeError: nope");
  EXPECT_EQ(reported[0].location, "g.js:1:18");  // where the throw statement starts
}

TEST_F(ScriptEngineTest, RunsScriptFilesDirectlyOrThroughTheFileDelegate) {
  auto path = env.dataDirectory() / "main.js";
  { std::ofstream(path) << "var answer = [1, 2, 3].map(x => x * 2);\nanswer.join(',');\n"; }
  EXPECT_EQ(engine.runScript(path.string()).value, Json("2,4,6"));
  EXPECT_FALSE(engine.runScript((env.dataDirectory() / "none.js").string()).ok);

  std::vector<std::string> asked;
  engine.setFileOperationDelegate({[&](const std::string& p) -> std::optional<std::string> {
                                     asked.push_back(p);
                                     if (p == "game.js")
                                       return std::string("throw new Error('from game')");
                                     return std::nullopt;
                                   },
                                   [](const std::string& p) { return "/bundle/" + p; }});
  ScriptResult result = engine.runScript("game.js");
  EXPECT_TRUE(result.threw);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].location, "/bundle/game.js:1:1");
  result = engine.runScript("missing.js");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.threw);
  EXPECT_EQ(asked, (std::vector<std::string>{"game.js", "missing.js"}));
}

TEST_F(ScriptEngineTest, StartRunsHooksAndCallbacksInOrderAndCleanupForgetsThem) {
  ScriptEngine other;
  std::vector<std::string> order;
  other.addBeforeInitHook(
      [&] { order.push_back("before init " + std::to_string(other.isValid())); });
  other.addAfterInitHook([&] { order.push_back("after init " + std::to_string(other.isValid())); });
  for (int i = 1; i <= 3; ++i) {
    other.addRegisterCallback([&order, i](ScriptObject& global) {
      order.push_back("callback " + std::to_string(i));
      return global.defineProperty("n" + std::to_string(i), Json(i));
    });
  }
  other.addBeforeCleanupHook(
      [&] { order.push_back("before cleanup " + std::to_string(other.isValid())); });
  other.addAfterCleanupHook(
      [&] { order.push_back("after cleanup " + std::to_string(other.isValid())); });
  other.addAfterCleanupHook([&] { order.push_back("after cleanup 2"); });

  ASSERT_TRUE(other.start());
  EXPECT_EQ(other.evaluate("n1 + n2 + n3").value, Json(6));
  other.cleanup();
  EXPECT_FALSE(other.isValid());
  EXPECT_EQ(order, (std::vector<std::string>{"before init 0", "callback 1", "callback 2",
                                             "callback 3", "after init 1", "before cleanup 1",
                                             "after cleanup 0", "after cleanup 2"}));

  // A new start is set up afresh: the old hooks and callbacks are gone.
  order.clear();
  ASSERT_TRUE(other.start());
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(other.evaluate("typeof n1 === 'number'").value.get<bool>());
  other.cleanup();
  other.cleanup();  // nothing more
  EXPECT_TRUE(order.empty());
}

TEST_F(ScriptEngineTest, AFailingRegisterCallbackFailsTheStartButNotTheOthers) {
  ScriptEngine other;
  std::vector<int> called;
  other.addRegisterCallback([&](ScriptObject&) {
    called.push_back(1);
    return false;
  });
  other.addRegisterCallback([&](ScriptObject&) {
    called.push_back(2);
    return true;
  });
  EXPECT_FALSE(other.start());
  EXPECT_TRUE(other.isValid());
  EXPECT_EQ(called, (std::vector<int>{1, 2}));
  EXPECT_EQ(EngineSandbox::logLines(),
            (std::vector<std::string>{"ScriptEngine: register callback 1 failed"}));
}

TEST_F(ScriptEngineTest, ObjectsMadeForRegistrationNestAndKeepTheirMembers) {
  ScriptEngine other;
  other.addRegisterCallback([](ScriptObject& global) {
    auto outer = global.getOrCreateObject("outer");
    auto inner = outer->getOrCreateObject("inner");
    auto again = global.getOrCreateObject("outer");  // the same object, not a new one
    return inner->defineFunction("twice", [](const std::vector<Json>& a) {
      return Json(a.at(0).get<int64_t>() * 2);
    }) && again->defineProperty("name", Json("kept"));
  });
  ASSERT_TRUE(other.start());
  EXPECT_EQ(other.evaluate("outer.inner.twice(21) + outer.name").value, Json("42kept"));
}

TEST_F(ScriptEngineTest, GarbageCollectionIsRecordedAndTheHandleScopeIsHarmless) {
  EngineSandbox::clearCalls();
  engine.garbageCollect();
  {
    ScriptEngine::HandleScope scope;  // the shared engine does not run: nothing to open
    ScriptEngine::getInstance().start();
    ScriptEngine::HandleScope open;
    EXPECT_EQ(ScriptEngine::getInstance().evaluate("1 + 1").value, Json(2));
  }
  EXPECT_EQ(EngineSandbox::calls(),
            (std::vector<std::string>{"ScriptEngine::garbageCollect", "ScriptEngine::start"}));
}

TEST_F(ScriptEngineTest, AStoppedEngineFailsWithoutThrowing) {
  ScriptEngine stopped;
  for (const ScriptResult& result :
       {stopped.evaluate("1"), stopped.callFunction("f", {}), stopped.runScript("x.js")}) {
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.threw);
  }
  EXPECT_FALSE(stopped.registerFunction("f", [](const std::vector<Json>&) { return Json(); }));
  EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace orvane::platform::engine
