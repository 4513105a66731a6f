#include "platform/engine/ScriptEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/JsonDepth.h"

namespace orvane::platform::engine {
namespace {

class ScriptEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine.start()); }
  ScriptEngine engine;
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
  std::vector<ScriptException> reported;
  engine.setExceptionCallback([&](const ScriptException& e) { reported.push_back(e); });
  ScriptResult result =
      engine.evaluate("function f() {\n  throw new Error('boom');\n}\nf();", "game.js");
  EXPECT_FALSE(result.ok);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].message, "Error: boom");
  EXPECT_EQ(reported[0].location(), "game.js:2:3");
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

TEST_F(ScriptEngineTest, RunsScriptFiles) {
  auto path = std::filesystem::temp_directory_path() / "orvane_engine_test_main.js";
  { std::ofstream(path) << "var answer = [1, 2, 3].map(x => x * 2);\nanswer.join(',');\n"; }
  EXPECT_EQ(engine.runScript(path.string()).value, Json("2,4,6"));
  std::filesystem::remove(path);
  EXPECT_FALSE(engine.runScript(path.string()).ok);
}

}  // namespace
}  // namespace orvane::platform::engine
