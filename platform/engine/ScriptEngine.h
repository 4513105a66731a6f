#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"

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
  // Whether the script threw: the exception callback heard of it. A script that could not be
  // read or a stopped engine fails without throwing.
  bool threw = false;
  ScriptException exception;
};

// What a native function gives the script: a value (null unless set), nothing (undefined), or a
// script exception of class Error with the message.
struct NativeResult {
  NativeResult(Json result = Json(nullptr)) : value(std::move(result)) {}  // NOLINT: implicit
  static NativeResult none();
  static NativeResult fail(std::string message);

  Json value;
  bool undefined = false;
  std::optional<std::string> error;
};

class ScriptEngine;

// A script object handed to the engine's register callbacks (the global object first). Valid
// while the engine that made it runs; after its cleanup every operation does nothing and fails.
class ScriptObject {
 public:
  using NativeFunction = std::function<NativeResult(const std::vector<Json>& args)>;
  struct Handle;

  ScriptObject(ScriptEngine& engine, std::shared_ptr<Handle> handle);

  ScriptEngine& engine() const { return *engine_; }
  // Sets the member `name` to a function that calls `function` with the script's arguments as
  // values.
  bool defineFunction(const std::string& name, NativeFunction function);
  bool defineProperty(const std::string& name, const Json& value);
  // The member object `name`, made (a plain object) when it is missing or not an object.
  std::optional<ScriptObject> getOrCreateObject(const std::string& name);

  const std::shared_ptr<Handle>& handle() const { return handle_; }

 private:
  ScriptEngine* engine_;
  std::shared_ptr<Handle> handle_;
};

// The script engine on V8 (se::ScriptEngine). V8 itself is initialised once per process; the
// engine owns one isolate and one context while it runs, both belonging to the main thread:
// every operation asserts that it runs there (ORVANE_ASSERT_MAIN_THREAD).
//
// start() runs the before-init hooks, makes the isolate and the context, calls the register
// callbacks in the order added with the global object, then the after-init hooks. cleanup() runs
// the before-cleanup hooks while the engine still runs, disposes the isolate, runs the
// after-cleanup hooks, and forgets every hook and register callback, so that the next start is
// set up afresh (the application's start hook adds them again). The exception callback stays.
//
// The application's engine is getInstance(); tests may make engines of their own.
class ScriptEngine : public SharedInstance<ScriptEngine> {
 public:
  using NativeFunction = ScriptObject::NativeFunction;
  // Location ("file:line:column"), message and stack of an uncaught exception.
  using ExceptionCallback = std::function<void(
      const std::string& location, const std::string& message, const std::string& stack)>;
  using Hook = std::function<void()>;
  using RegisterCallback = std::function<bool(ScriptObject& global)>;

  // How scripts are read (the engine's file access): a script path to its text, and a script path
  // to the name scripts are reported under. Without a delegate a script path is read as it is.
  struct FileOperationDelegate {
    std::function<std::optional<std::string>(const std::string& path)> getStringFromFile;
    std::function<std::string(const std::string& path)> getFullPath;
  };

  // A V8 handle scope on the engine's isolate, for code outside the engine that holds one open
  // around its calls (the application's start hook). Does nothing while the engine does not run.
  class HandleScope {
   public:
    HandleScope();
    ~HandleScope();
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;

   private:
    void* isolate_ = nullptr;
    alignas(std::max_align_t) unsigned char scope_[64];
  };

  static ScriptEngine& getInstance() { return ref(); }

  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Called for every uncaught exception: of evaluate(), runScript(), callFunction(), a timer or a
  // native call made by the script.
  void setExceptionCallback(ExceptionCallback callback);

  void addBeforeInitHook(Hook hook);
  void addAfterInitHook(Hook hook);
  void addBeforeCleanupHook(Hook hook);
  void addAfterCleanupHook(Hook hook);
  void addRegisterCallback(RegisterCallback callback);

  // True when the engine runs afterwards and every register callback answered true (one that
  // answers false is logged; the others are still called).
  bool start();
  // Nothing when the engine does not run.
  void cleanup();
  bool isValid() const;

  // A full collection (on memory pressure and before cleanup).
  void garbageCollect();

  // A global function `name` that calls `function`. Must be called while the engine runs.
  bool registerFunction(const std::string& name, NativeFunction function);

  ScriptResult evaluate(std::string_view code, std::string_view fileName = "(eval)");
  // Calls the global function `name` with the values as arguments. Strings reach the script as
  // they are (invalid UTF-8 as U+FFFD); nothing is evaluated. A missing function is an uncaught
  // TypeError.
  ScriptResult callFunction(const std::string& name, const std::vector<Json>& args);

  void setFileOperationDelegate(FileOperationDelegate delegate);
  bool hasFileOperationDelegate() const;
  // Reads the script through the file delegate and runs it.
  ScriptResult runScript(const std::string& path);

  // The script's timers (setTimeout, setInterval) that are due by the clock's monotonic time, in
  // order of due time; timers added while they run wait for the next call. The frame loop calls
  // it.
  void runDueTimers();
  size_t pendingTimerCount() const;

  // The engine's own state, for its bindings (defined with the V8 sources).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void dispose();

  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::platform::engine
