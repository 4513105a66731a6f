#pragma once

// The engine's V8 side, shared by the engine's own sources (the script engine, its timers and the
// bindings); nothing outside platform/engine includes it.

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/dispatch/Queue.h"
#include "platform/engine/ReflectionBridge.h"
#include "platform/engine/ScriptEngine.h"

namespace orvane::platform::engine {

struct ScriptObject::Handle {
  v8::Global<v8::Object> object;
};

namespace detail {

std::string toStdString(v8::Isolate* isolate, v8::Local<v8::Value> value);
Json toJson(v8::Isolate* isolate, v8::Local<v8::Context> context, v8::Local<v8::Value> value);
v8::Local<v8::Value> toV8(v8::Isolate* isolate, v8::Local<v8::Context> context, const Json& value);
// A V8 string of the UTF-8 text (invalid sequences become U+FFFD); empty when too long.
v8::MaybeLocal<v8::String> newString(v8::Isolate* isolate, std::string_view text);
// Hands a native function's result to the calling script: its value, nothing, or the exception.
void deliver(const v8::FunctionCallbackInfo<v8::Value>& info, const NativeResult& result);

}  // namespace detail

// One setTimeout or setInterval of the script.
struct ScriptTimer {
  v8::Global<v8::Function> function;
  std::vector<v8::Global<v8::Value>> arguments;
  dispatch::Duration due{};
  dispatch::Duration interval{};
  bool repeats = false;
};

struct ScriptEngine::Impl {
  ScriptEngine* owner = nullptr;
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
  v8::Isolate* isolate = nullptr;
  v8::Global<v8::Context> context;
  ExceptionCallback exceptionCallback;

  std::vector<Hook> beforeInit;
  std::vector<Hook> afterInit;
  std::vector<Hook> beforeCleanup;
  std::vector<Hook> afterCleanup;
  std::vector<RegisterCallback> registerCallbacks;

  // Owned for the isolate's life: the script's functions point at them.
  std::vector<std::unique_ptr<NativeFunction>> functions;
  // Handed out to register callbacks; emptied before the isolate goes.
  std::vector<std::weak_ptr<ScriptObject::Handle>> handles;

  // Script calls under way on this engine; cleanup waits until none is.
  int running = 0;
  struct Running {
    explicit Running(Impl& impl) : impl(impl) { ++impl.running; }
    ~Running() { --impl.running; }
    Impl& impl;
  };

  // Inside the isolate, a handle scope and the context, for one call of the engine.
  struct Entered {
    explicit Entered(Impl& impl)
        : running(impl),
          isolateScope(impl.isolate),
          handleScope(impl.isolate),
          context(impl.context.Get(impl.isolate)),
          contextScope(context) {}
    Running running;
    v8::Isolate::Scope isolateScope;
    v8::HandleScope handleScope;
    v8::Local<v8::Context> context;
    v8::Context::Scope contextScope;
  };

  // The script class's entries the bridge has called, and the class's name as a script string
  // (compared without reading it out on every call).
  ReflectionBridge::Entries bridgeEntries;
  v8::Global<v8::String> bridgeClassName;

  FileOperationDelegate files;
  std::map<uint64_t, ScriptTimer> timers;
  uint64_t lastTimerId = 0;

  // An uncaught exception: described and handed to the exception callback.
  ScriptException describe(v8::TryCatch& tryCatch);
  ScriptResult fail(v8::TryCatch& tryCatch);
  void report(const ScriptException& exception);

  ScriptObject wrap(v8::Local<v8::Object> object);
  // A script function calling `callback` with `data`, set as the member `name` of `object`.
  bool defineRawFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                         const std::string& name, v8::FunctionCallback callback,
                         v8::Local<v8::Value> data);
  bool defineNative(v8::Local<v8::Object> object, const std::string& name, NativeFunction function);

  // setTimeout / setInterval: the timer's id.
  uint64_t addTimer(v8::Local<v8::Function> function,
                    const std::vector<v8::Local<v8::Value>>& arguments, double delayMillis,
                    bool repeats);
  void removeTimer(uint64_t id) { timers.erase(id); }

  static void callNative(const v8::FunctionCallbackInfo<v8::Value>& info);
};

// The engine whose isolate runs the calling script function.
ScriptEngine::Impl& implOf(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace orvane::platform::engine
