/*
 * Checks the binding modules from the script's side: a script engine starts with them registered,
 * evaluates short scripts, and the values, log lines and exceptions that come out are compared.
 * The bridge tests put handlers into the shared ClassRegistry and call them through
 * jsb.reflection.callStaticMethod. Most of them go through attempt(), which turns a thrown
 * exception into a value, so that a refusal can be compared like a result.
 */
#include "platform/engine/Bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ReflectionBridge.h"
#include "platform/engine/ScriptEngine.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::engine {
namespace {

// Each test has a script engine of its own instead of ScriptEngine::getInstance(). Of what the
// exception callback is given, only the message is kept, in errors.
class BindingsTest : public orvane::test::OrvaneTest {
 protected:
  void SetUp() override {
    EngineSandbox::setEchoesLog(false);
    engine.setExceptionCallback([this](const std::string&, const std::string& message,
                                       const std::string&) { errors.push_back(message); });
  }

  void start() {
    // The modules must be added before start(), which is what calls them with the global object.
    engine.addRegisterCallback(&jsb_register_global_variables);
    engine.addRegisterCallback(&register_javascript_objc_bridge);
    ASSERT_TRUE(engine.start());
    // Drops the records of the engine's start and of its modules, so a test begins with an empty
    // call list.
    EngineSandbox::clearCalls();
  }

  // What a script call gives: its value, or the message of what it threw.
  Json attempt(const std::string& code) {
    // try is a statement and has no value, so a function called on the spot carries the result
    // out. The code must be an expression: "1 + 1" gives 2, and a call that throws an Error with
    // the message "x" gives "threw x". As the script catches the exception itself, it does not
    // reach the exception callback.
    return engine
        .evaluate("(function () { try { return " + code +
                  "; } catch (e) { return 'threw ' + e.message; } })()")
        .value;
  }

  ScriptEngine engine;
  std::vector<std::string> errors;
};

TEST_F(BindingsTest, EveryModuleTellsItsName) {
  using Module = bool (*)(ScriptObject&);
  // The order counts: the names are expected in the order in which the modules are added.
  const std::vector<std::pair<Module, std::string>> modules = {
      {&JSB_register_opengl, "JSB_register_opengl"},
      {&register_all_engine, "register_all_engine"},
      {&register_all_cocos2dx_manual, "register_all_cocos2dx_manual"},
      {&register_platform_bindings, "register_platform_bindings"},
      {&register_all_network, "register_all_network"},
      {&register_all_cocos2dx_network_manual, "register_all_cocos2dx_network_manual"},
      {&register_all_xmlhttprequest, "register_all_xmlhttprequest"},
      {&register_all_extension, "register_all_extension"},
      {&register_all_gfx, "register_all_gfx"},
      {&jsb_register_gfx_manual, "jsb_register_gfx_manual"},
      {&register_all_renderer, "register_all_renderer"},
      {&jsb_register_renderer_manual, "jsb_register_renderer_manual"},
      {&register_all_audioengine, "register_all_audioengine"},
      {&register_all_websocket, "register_all_websocket"},
      {&register_all_socketio, "register_all_socketio"},
      {&register_all_cocos2dx_editor_support, "register_all_cocos2dx_editor_support"},
      {&register_all_cocos2dx_spine, "register_all_cocos2dx_spine"},
      {&register_all_spine_manual, "register_all_spine_manual"},
      {&register_all_cocos2dx_particle, "register_all_cocos2dx_particle"},
      {&jsb_register_global_variables, "jsb_register_global_variables"},
      {&register_javascript_objc_bridge, "register_javascript_objc_bridge"},
  };
  std::vector<std::string> expected;
  for (const auto& [module, name] : modules) {
    engine.addRegisterCallback(module);
    expected.push_back(name);
  }
  EngineSandbox::clearCalls();
  ASSERT_TRUE(engine.start());
  // The engine records its own start before it calls the modules, so this name goes in front.
  expected.insert(expected.begin(), "ScriptEngine::start");
  EXPECT_EQ(EngineSandbox::calls(), expected);
}

TEST_F(BindingsTest, TheGlobalsAreThere) {
  start();
  // typeof answers "undefined" for a name that does not exist instead of throwing, so a missing
  // setTimeout would show as one wrong word. join() without an argument puts commas between the
  // words.
  EXPECT_EQ(engine
                .evaluate("[typeof jsb, typeof console.log, typeof console.warn,"
                          " typeof console.error, typeof console.info, typeof console.debug,"
                          " typeof setTimeout, typeof setInterval, typeof clearTimeout,"
                          " typeof clearInterval].join()")
                .value,
            Json("object,function,function,function,function,function,function,function,"
                 "function,function"));
}

TEST_F(BindingsTest, ConsoleWritesOneEngineLogLinePerCall) {
  start();
  // The doubled backslash leaves the escape to the script, which makes a line break of it. The
  // text is still one entry in the log list, and console.info() without arguments gives an empty
  // one.
  ASSERT_TRUE(engine
                  .evaluate("console.log('start', 1, true, null, undefined, {a: [1, 'x']});"
                            "console.error('two\\nlines');"
                            "console.info();")
                  .ok);
  EXPECT_EQ(EngineSandbox::logLines(),
            (std::vector<std::string>{"start 1 true null undefined {\"a\":[1,\"x\"]}", "two\nlines",
                                      ""}));
}

TEST_F(BindingsTest, TheBridgeCallsTheScriptClassMethodsWithTheirArguments) {
  std::vector<Json> seen;
  // The keys carry the sign of an Objective-C class method, which the script leaves out: 'echo:'
  // finds "+echo:". Each colon stands for one argument, so 'count:and:' takes two and 'isReady'
  // none.
  ClassRegistry::shared().registerClass(
      "AppController",
      {{"+echo:",
        [&](const std::vector<Json>& args) {
          seen = args;
          return args.at(0);
        }},
       {"+isReady", [](const std::vector<Json>&) { return Json(true); }},
       {"+count:and:",
        [](const std::vector<Json>& a) {
          return Json(a.at(0).get<int64_t>() + a.at(1).get<int64_t>());
        }},
       {"+info", [](const std::vector<Json>&) { return Json::parse(R"({"a":1})"); }},
       {"+nothing", [](const std::vector<Json>&) { return Json(); }}});
  start();
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'echo:', 'hi \"there\"')"),
            Json("hi \"there\""));
  // The quotes inside the text reach the handler unchanged, as one argument.
  EXPECT_EQ(seen, (std::vector<Json>{Json("hi \"there\"")}));
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'isReady')"), Json(true));
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'count:and:', 2, 3)"),
            Json(5));
  // Only strings, numbers and booleans come back.
  EXPECT_EQ(attempt("typeof jsb.reflection.callStaticMethod('AppController', 'info')"),
            Json("undefined"));
  EXPECT_EQ(attempt("typeof jsb.reflection.callStaticMethod('AppController', 'nothing')"),
            Json("undefined"));
  // A refused call writes a log line, so the empty list shows that the object and the null were
  // turned into undefined without a refusal.
  EXPECT_TRUE(EngineSandbox::logLines().empty());
}

TEST_F(BindingsTest, TheBridgeRefusesEverythingElseWithAScriptExceptionAndALogLine) {
  // "-instanceEcho:" is there to be missed: the bridge looks for "+instanceEcho:", and an instance
  // method does not match it.
  ClassRegistry::shared().registerClass(
      "AppController",
      {{"+echo:", [](const std::vector<Json>& args) { return args.at(0); }},
       {"-instanceEcho:", [](const std::vector<Json>& args) { return args.at(0); }},
       {"+fails", [](const std::vector<Json>&) -> Json { throw std::runtime_error("broken"); }}});
  // This method would work under AppController; the class name alone makes the bridge refuse it.
  ClassRegistry::shared().registerClass(
      "OtherClass", {{"+echo:", [](const std::vector<Json>& args) { return args.at(0); }}});
  start();
  struct Case {
    std::string call;
    std::string message;
  };
  // Each call is the argument list as the script writes it. A selector left out is shown as (null)
  // and the number 42 as its text. 'echo:' has one colon, so no argument and two arguments are
  // both refused, with the number given in the message. When a handler throws, the script learns
  // only that the method failed; the text "broken" is not passed on.
  const std::vector<Case> cases = {
      {"'OtherClass', 'echo:', 1", "no script method +[OtherClass echo:]"},
      {"'AppController', 'missing:', 1", "no script method +[AppController missing:]"},
      {"'AppController', 'instanceEcho:', 1", "no script method +[AppController instanceEcho:]"},
      {"'AppController'", "no script method +[AppController (null)]"},
      {"42, 'echo:', 1", "no script method +[42 echo:]"},
      {"'AppController', 'echo:'", "+[AppController echo:] takes 1 arguments, not 0"},
      {"'AppController', 'echo:', 1, 2", "+[AppController echo:] takes 1 arguments, not 2"},
      {"'AppController', 'fails'", "+[AppController fails] failed"},
  };
  std::vector<std::string> expectedLines;
  for (const auto& c : cases) {
    // The same text is expected twice, in the exception and in the log.
    const std::string message = "jsb.reflection.callStaticMethod: " + c.message;
    EXPECT_EQ(attempt("jsb.reflection.callStaticMethod(" + c.call + ")"), Json("threw " + message))
        << c.call;
    expectedLines.push_back(message);
  }
  // One line per refusal, in the order of the calls. Compared here, before the uncaught call below
  // makes a further refusal.
  EXPECT_EQ(EngineSandbox::logLines(), expectedLines);
  // Uncaught, the refusal reaches the exception callback.
  EXPECT_FALSE(engine.evaluate("jsb.reflection.callStaticMethod('OtherClass', 'echo:', 1)").ok);
  // A single entry: the refusals above were caught by the script in attempt(). "Error: " is what
  // JavaScript puts in front when it turns an Error into text.
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Error: jsb.reflection.callStaticMethod: no script method "
                                      "+[OtherClass echo:]"}));
}

// The engine starts once, and the registry changes under it: a second registration replaces the
// method, clear() takes it away and a third brings it back. A bridge that kept a handler from an
// earlier call would go on answering "first".
TEST_F(BindingsTest, TheBridgeSeesEveryChangeOfTheRegistry) {
  auto& registry = ClassRegistry::shared();
  registry.registerClass("AppController",
                         {{"+name", [](const std::vector<Json>&) { return Json("first"); }}});
  start();
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'name')"), Json("first"));
  registry.registerClass("AppController",
                         {{"+name", [](const std::vector<Json>&) { return Json("second"); }}});
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'name')"), Json("second"));
  registry.clear();
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'name')"),
            Json("threw jsb.reflection.callStaticMethod: no script method +[AppController name]"));
  // A name that is no string, and one that is the class's name built at run time.
  registry.registerClass("AppController",
                         {{"+name", [](const std::vector<Json>&) { return Json("third"); }}});
  // join('') of the one-element array gives 'AppController', so the class is found by its text and
  // not by being a particular literal.
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod(['App' + 'Controller'].join(''), 'name')"),
            Json("third"));
  // An object given as the class name appears in the message as its JSON text, {}.
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod({}, 'name')"),
            Json("threw jsb.reflection.callStaticMethod: no script method +[{} name]"));
}

TEST_F(BindingsTest, NestedBridgeCallsKeepTheirArgumentsApart) {
  // The handler goes into the registry, so it captures a copy of this pointer and no reference to
  // a local variable.
  ScriptEngine* running = &engine;
  ClassRegistry::shared().registerClass(
      "AppController",
      {{"+outer:and:",
        [running](const std::vector<Json>& args) {
          // The inner call runs while this one still holds its arguments.
          auto inner =
              running->evaluate("jsb.reflection.callStaticMethod('AppController', 'inner:', 'in')");
          // Both arguments are read after the inner call has returned. If the two calls shared
          // their storage, 'in' could stand here in place of 'a'; the expected text is "a+b/<in>",
          // the angle brackets coming from the inner handler.
          return Json(args.at(0).get<std::string>() + "+" + args.at(1).get<std::string>() + "/" +
                      (inner.ok ? inner.value.get<std::string>() : "failed"));
        }},
       {"+inner:", [](const std::vector<Json>& args) {
          return Json("<" + args.at(0).get<std::string>() + ">");
        }}});
  start();
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'outer:and:', 'a', 'b')"),
            Json("a+b/<in>"));
  // Texts of every kind come through whole, in both directions.
  ClassRegistry::shared().registerClass(
      "AppController", {{"+echo:", [](const std::vector<Json>& args) { return args.at(0); }}});
  for (const std::string text : {"", "plain ascii", "é and ü", "中文", "emoji 😀", "a\nb\u0000c"}) {
    EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'echo:', '" + text + "')"),
              engine.evaluate("'" + text + "'").value)
        << text;
  }
}

// The bridge itself is registered and only the class is not. An unknown class gets the same
// message as an unknown method of a known one.
TEST_F(BindingsTest, WithNothingRegisteredEveryBridgeCallRaises) {
  start();
  EXPECT_EQ(attempt("jsb.reflection.callStaticMethod('AppController', 'getUserData')"),
            Json("threw jsb.reflection.callStaticMethod: no script method "
                 "+[AppController getUserData]"));
}

}  // namespace
}  // namespace orvane::platform::engine
