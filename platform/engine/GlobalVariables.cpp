// The script's globals: jsb, console and the timers (jsb_register_global_variables).
#include <string>
#include <vector>

#include "platform/engine/Bindings.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/FrameScheduler.h"
#include "platform/engine/ScriptEngineImpl.h"

namespace orvane::platform::engine {

namespace {

// The one scheduler slot for script timers. Since schedule replaces what a key holds, registering
// the globals again after an engine restart leaves a single timer callback per frame, not two.
constexpr const char* kTimersKey = "jsb.timers";

// A value as console shows it: strings as they are, objects as JSON, the rest as String() does.
std::string consoleText(v8::Isolate* isolate, v8::Local<v8::Context> context,
                        v8::Local<v8::Value> value) {
  if (value->IsObject() && !value->IsFunction()) {
    // An object that refers to itself makes Stringify throw. This TryCatch swallows the exception
    // and the code falls through to ToString, so such an object normally prints as "[object
    // Object]" instead of raising an error in the script that logs it.
    v8::TryCatch tryCatch(isolate);
    v8::Local<v8::String> json;
    if (v8::JSON::Stringify(context, value).ToLocal(&json)) {
      return detail::toStdString(isolate, json);
    }
  }
  // ToString can throw as well, for a symbol or for a toString written in script; the value then
  // prints as an empty string.
  v8::TryCatch tryCatch(isolate);
  v8::Local<v8::String> text;
  if (value->ToString(context).ToLocal(&text)) return detail::toStdString(isolate, text);
  return "";
}

// Joins the arguments with single spaces into one line: console.log("a", 1, {b: 2}) logs a 1
// {"b":2}. The five console functions share this callback, so the line does not show which of them
// was called.
void consoleLog(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::string line;
  for (int i = 0; i < info.Length(); ++i) {
    if (i > 0) line += ' ';
    line += consoleText(isolate, context, info[i]);
  }
  logLine(line);
}

void throwTypeError(v8::Isolate* isolate, const std::string& message) {
  v8::Local<v8::String> text;
  if (detail::newString(isolate, message).ToLocal(&text)) {
    isolate->ThrowException(v8::Exception::TypeError(text));
  }
}

// Serves both setTimeout and setInterval. setTimeout(f, 50, 1, 2) passes on the delay 50 and the
// extra arguments 1 and 2; without a second argument the delay is 0. The id goes back as a script
// number, for clearTimerCall to take.
void addTimer(const v8::FunctionCallbackInfo<v8::Value>& info, bool repeats) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    // A string to evaluate later is not accepted: timers run functions only.
    throwTypeError(isolate, std::string(repeats ? "setInterval" : "setTimeout") +
                                ": the callback is not a function");
    return;
  }
  double delay = 0;
  if (info.Length() >= 2) {
    delay = info[1]->NumberValue(isolate->GetCurrentContext()).FromMaybe(0);
  }
  std::vector<v8::Local<v8::Value>> arguments;
  for (int i = 2; i < info.Length(); ++i) arguments.push_back(info[i]);
  const uint64_t id =
      implOf(info).addTimer(info[0].As<v8::Function>(), std::move(arguments), delay, repeats);
  info.GetReturnValue().Set(v8::Number::New(isolate, static_cast<double>(id)));
}

void setTimeoutCall(const v8::FunctionCallbackInfo<v8::Value>& info) { addTimer(info, false); }
void setIntervalCall(const v8::FunctionCallbackInfo<v8::Value>& info) { addTimer(info, true); }

void clearTimerCall(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1 || !info[0]->IsNumber()) return;
  const double id = info[0].As<v8::Number>()->Value();
  // The range is checked before the cast because converting a negative, NaN or oversized double to
  // uint64_t is undefined. 9.0e15 lies just under 2^53 (about 9.007e15), up to which a double
  // holds each whole number exactly. NaN fails both comparisons and clears nothing.
  if (id >= 1 && id <= 9.0e15) implOf(info).removeTimer(static_cast<uint64_t>(id));
}

}  // namespace

bool jsb_register_global_variables(ScriptObject& global) {
  EngineSandbox::record("jsb_register_global_variables");
  ScriptEngine& engine = global.engine();
  auto& impl = engine.impl();
  if (!impl.isolate) return false;
  if (!global.getOrCreateObject("jsb")) return false;
  auto console = global.getOrCreateObject("console");
  if (!console) return false;

  v8::Isolate* isolate = impl.isolate;
  ScriptEngine::Impl::Entered entered(impl);
  v8::Local<v8::Context> context = entered.context;
  v8::Local<v8::Object> consoleObject = console->handle()->object.Get(isolate);
  v8::Local<v8::Object> globalObject = global.handle()->object.Get(isolate);
  v8::Local<v8::Value> none;
  bool ok = true;
  for (const char* name : {"log", "info", "warn", "error", "debug"}) {
    // The call stands to the left of && so that the remaining names are still defined after one
    // has failed; ok only gathers the outcome.
    ok = impl.defineRawFunction(context, consoleObject, name, &consoleLog, none) && ok;
  }
  ok = impl.defineRawFunction(context, globalObject, "setTimeout", &setTimeoutCall, none) && ok;
  ok = impl.defineRawFunction(context, globalObject, "setInterval", &setIntervalCall, none) && ok;
  ok = impl.defineRawFunction(context, globalObject, "clearTimeout", &clearTimerCall, none) && ok;
  ok = impl.defineRawFunction(context, globalObject, "clearInterval", &clearTimerCall, none) && ok;

  // The application's engine has its timers run by the frame loop; an engine of a test's own is
  // run by the test.
  if (ScriptEngine::existing().get() == &engine) {
    FrameScheduler::getInstance().schedule(kTimersKey, [](double) {
      // The engine is looked up on each frame instead of being captured, because the scheduler's
      // entry can outlive it. When the lookup gives none, the frame runs no timers.
      if (auto shared = ScriptEngine::sharedUnlessTearingDown()) shared->runDueTimers();
    });
  }
  return ok;
}

}  // namespace orvane::platform::engine
