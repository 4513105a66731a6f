#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::platform::engine {

// An uncaught script exception, as the engine reports it.
struct ScriptException {
  std::string message;
  std::string fileName;
  int line = 0;
  int column = 0;
  std::string stack;

  // "file:line:column".
  std::string location() const;
};

// The result of evaluating a script: ok with the completion value, or failed with the exception.
struct ScriptResult {
  bool ok = false;
  Json value;
  ScriptException exception;
};

// The script engine on V8. V8 itself is initialised once per process; each engine owns one
// isolate and one context, both belonging to the main thread: start(), registerFunction(),
// evaluate() and runScript() assert that they run there (ORVANE_ASSERT_MAIN_THREAD).
class ScriptEngine {
 public:
  using NativeFunction = std::function<Json(const std::vector<Json>& args)>;
  using ExceptionCallback = std::function<void(const ScriptException&)>;

  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  bool start();
  bool isStarted() const;
  void stop();

  // Called for every uncaught exception of evaluate() and runScript().
  void setExceptionCallback(ExceptionCallback callback);

  // Installs a global function `name` that calls `function` with the script's arguments as
  // values; its result is handed back to the script. Must be called after start().
  bool registerFunction(const std::string& name, NativeFunction function);

  ScriptResult evaluate(std::string_view code, std::string_view fileName = "(eval)");
  ScriptResult runScript(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::platform::engine
