/*
 * Runs script on V8 for one engine object. start makes the isolate and context and passes the
 * global object to the register callbacks; evaluate, callFunction and runScript then enter that
 * isolate, and cleanup takes it down. The state sits in Impl, which V8 callbacks find again
 * through the isolate's data slot. Values cross between script and native code as Json. Failures
 * come back in a ScriptResult, and script exceptions also go to the exception callback. Hooks and
 * register callbacks have to be added before the start they are meant for.
 */
#include "platform/engine/ScriptEngine.h"

#include <libplatform/libplatform.h>

#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <utility>

#include "platform/dispatch/QueueAssert.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ScriptEngineImpl.h"

namespace orvane::platform::engine {

namespace {

// V8 can be initialised only once in a process and never again after disposal, so its platform
// lives for the whole process.
struct V8Process {
  std::once_flag once;
  std::unique_ptr<v8::Platform> platform;
};

V8Process& v8Process() {
  static V8Process* process = new V8Process();  // never destroyed: V8 outlives every engine
  return *process;
}

void initializeV8Once() {
  auto& process = v8Process();
  std::call_once(process.once, [&process] {
    // V8 wants its platform set before Initialize and alive for as long as it runs; V8Process owns
    // it because V8 keeps only the raw pointer.
    process.platform = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(process.platform.get());
    v8::V8::Initialize();
  });
}

// Hooks may add hooks: run a copy, since the list may grow under the loop.
void runHooks(const std::vector<ScriptEngine::Hook>& hooks) {
  const auto copy = hooks;  // NOLINT(performance-unnecessary-copy-initialization)
  for (const auto& hook : copy) {
    if (hook) hook();
  }
}

// The isolate's data slot that points back at its engine.
constexpr uint32_t kEngineSlot = 0;

// Unlike Impl::fail, this does not set `threw` and does not call the exception callback, because
// no script ran. jsb_run_script uses that difference to decide what to log.
ScriptResult notRunning() {
  ScriptResult result;
  result.exception.message = "script engine not started";
  return result;
}

}  // namespace

std::string ScriptException::location() const {
  // Gives, for example, "main.js:12:5".
  return fileName + ":" + std::to_string(line) + ":" + std::to_string(column);
}

NativeResult NativeResult::none() {
  NativeResult result;
  result.undefined = true;
  return result;
}

NativeResult NativeResult::fail(std::string message) {
  NativeResult result;
  result.error = std::move(message);
  return result;
}

ScriptEngine::Impl& implOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Relies on start having stored the Impl in the slot, which it does before it makes the context,
  // and so before any script can call back.
  return *static_cast<ScriptEngine::Impl*>(info.GetIsolate()->GetData(kEngineSlot));
}

// --- Impl ---

ScriptException ScriptEngine::Impl::describe(v8::TryCatch& tryCatch) {
  ScriptException exception;
  v8::Local<v8::Context> ctx = context.Get(isolate);
  exception.message = detail::toStdString(isolate, tryCatch.Exception());
  v8::Local<v8::Message> message = tryCatch.Message();
  if (!message.IsEmpty()) {
    exception.fileName = detail::toStdString(isolate, message->GetScriptResourceName());
    exception.line = message->GetLineNumber(ctx).FromMaybe(0);
    // V8 counts lines from 1 but columns from 0, so a start column of 4 is reported as 5.
    exception.column = message->GetStartColumn(ctx).FromMaybe(0) + 1;
  }
  v8::Local<v8::Value> stack;
  // Script can throw any value, not just an Error. After `throw 5` there is no stack string, and
  // the field stays empty.
  if (tryCatch.StackTrace(ctx).ToLocal(&stack) && stack->IsString()) {
    exception.stack = detail::toStdString(isolate, stack);
  }
  return exception;
}

void ScriptEngine::Impl::report(const ScriptException& exception) {
  if (exceptionCallback) {
    exceptionCallback(exception.location(), exception.message, exception.stack);
  }
}

// The common end of each caught script exception: it is described, reported to the callback once
// and returned. It must run while tryCatch still holds the exception.
ScriptResult ScriptEngine::Impl::fail(v8::TryCatch& tryCatch) {
  ScriptResult result;
  result.threw = true;
  result.exception = describe(tryCatch);
  report(result.exception);
  return result;
}

ScriptObject ScriptEngine::Impl::wrap(v8::Local<v8::Object> object) {
  auto handle = std::make_shared<ScriptObject::Handle>();
  handle->object.Reset(isolate, object);
  // The engine keeps a weak reference only, so it does not prolong the object's life. It needs one
  // because dispose has to reset the handles still held elsewhere before the isolate goes.
  handles.push_back(handle);
  return ScriptObject(*owner, handle);
}

bool ScriptEngine::Impl::defineRawFunction(v8::Local<v8::Context> ctx, v8::Local<v8::Object> object,
                                           const std::string& name, v8::FunctionCallback callback,
                                           v8::Local<v8::Value> data) {
  v8::Local<v8::Function> function;
  v8::Local<v8::String> key;
  if (!v8::Function::New(ctx, callback, data).ToLocal(&function) ||
      !detail::newString(isolate, name).ToLocal(&key)) {
    return false;
  }
  // Gives the function a name that stack traces can show.
  function->SetName(key);
  return object->Set(ctx, key, function).FromMaybe(false);
}

bool ScriptEngine::Impl::defineNative(v8::Local<v8::Object> object, const std::string& name,
                                      NativeFunction function) {
  // V8 receives only the raw address of the function, so the engine must own it. Each one has its
  // own allocation, which stays put while the list grows, and it is kept until dispose even if
  // script overwrites the member, since script may still hold the old function.
  functions.push_back(std::make_unique<NativeFunction>(std::move(function)));
  v8::Local<v8::External> data = v8::External::New(isolate, functions.back().get());
  return defineRawFunction(context.Get(isolate), object, name, &Impl::callNative, data);
}

void ScriptEngine::Impl::callNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> ctx = isolate->GetCurrentContext();
  auto* function = static_cast<NativeFunction*>(info.Data().As<v8::External>()->Value());
  std::vector<Json> args;
  args.reserve(static_cast<size_t>(info.Length()));
  for (int i = 0; i < info.Length(); ++i) args.push_back(detail::toJson(isolate, ctx, info[i]));
  NativeResult result;
  // As in callFromScript, a std::exception is stopped here so that it does not unwind through V8;
  // script sees it as an Error with the same message.
  try {
    result = (*function)(args);
  } catch (const std::exception& e) {
    result = NativeResult::fail(e.what());
  }
  detail::deliver(info, result);
}

void detail::deliver(const v8::FunctionCallbackInfo<v8::Value>& info, const NativeResult& result) {
  v8::Isolate* isolate = info.GetIsolate();
  // The order decides which field counts: an error comes before `undefined`, and `undefined`
  // before the value. NativeResult::fail("no") raises Error("no") in script, while none() sets no
  // return value, which script sees as undefined.
  if (result.error) {
    v8::Local<v8::String> text;
    if (detail::newString(isolate, *result.error).ToLocal(&text)) {
      // This only marks the exception as pending. Script sees it once the native function has
      // returned, so no return value is set after it.
      isolate->ThrowException(v8::Exception::Error(text));
    }
    return;
  }
  if (result.undefined) return;
  if (result.value.is_string()) {
    // The common answer, which needs no context.
    v8::Local<v8::String> text;
    if (detail::newString(isolate, result.value.get_ref<const std::string&>()).ToLocal(&text)) {
      info.GetReturnValue().Set(text);
    }
    return;
  }
  info.GetReturnValue().Set(detail::toV8(isolate, isolate->GetCurrentContext(), result.value));
}

// --- ScriptObject ---

ScriptObject::ScriptObject(ScriptEngine& engine, std::shared_ptr<Handle> handle)
    : engine_(&engine), handle_(std::move(handle)) {}

// The object refers to its engine by a plain pointer, so the engine has to outlive it.
bool ScriptObject::defineFunction(const std::string& name, NativeFunction function) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto& impl = engine_->impl();
  // Both checks are needed. After cleanup there is no isolate; after a new start there is one
  // again, but objects from the earlier run still have the handles that dispose emptied.
  if (!impl.isolate || handle_->object.IsEmpty()) return false;
  ScriptEngine::Impl::Entered entered(impl);
  return impl.defineNative(handle_->object.Get(impl.isolate), name, std::move(function));
}

bool ScriptObject::defineProperty(const std::string& name, const Json& value) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto& impl = engine_->impl();
  if (!impl.isolate || handle_->object.IsEmpty()) return false;
  ScriptEngine::Impl::Entered entered(impl);
  v8::Local<v8::Context> ctx = entered.context;
  v8::Local<v8::String> key;
  if (!detail::newString(impl.isolate, name).ToLocal(&key)) return false;
  return handle_->object.Get(impl.isolate)
      ->Set(ctx, key, detail::toV8(impl.isolate, ctx, value))
      .FromMaybe(false);
}

std::optional<ScriptObject> ScriptObject::getOrCreateObject(const std::string& name) {
  ORVANE_ASSERT_MAIN_THREAD();
  auto& impl = engine_->impl();
  if (!impl.isolate || handle_->object.IsEmpty()) return std::nullopt;
  v8::Isolate* isolate = impl.isolate;
  ScriptEngine::Impl::Entered entered(impl);
  v8::Local<v8::Context> ctx = entered.context;
  v8::TryCatch tryCatch(isolate);
  v8::Local<v8::Object> self = handle_->object.Get(isolate);
  v8::Local<v8::String> key;
  v8::Local<v8::Value> member;
  // Reading a member can run a getter written in script. If it throws, tryCatch holds the
  // exception and the caller just gets nullopt.
  if (!detail::newString(isolate, name).ToLocal(&key) || !self->Get(ctx, key).ToLocal(&member)) {
    return std::nullopt;
  }
  // Only a real object is reused, with whatever it holds. A member that is absent, a plain value
  // or a function is replaced: with jsb set to 5, asking for "jsb" overwrites the 5 with a new
  // empty object.
  if (!member->IsObject() || member->IsFunction()) {
    member = v8::Object::New(isolate);
    if (!self->Set(ctx, key, member).FromMaybe(false)) return std::nullopt;
  }
  return impl.wrap(member.As<v8::Object>());
}

// --- HandleScope ---

ScriptEngine::HandleScope::HandleScope() {
  static_assert(sizeof(v8::HandleScope) <= sizeof(scope_), "room for a V8 handle scope");
  auto engine = ScriptEngine::existing();
  // With no running engine the scope stays empty: isolate_ is not set, and the destructor then has
  // nothing to undo.
  if (!engine || !engine->isValid()) return;
  v8::Isolate* isolate = engine->impl().isolate;
  // A handle scope belongs to an isolate that has been entered, so Enter comes first. The
  // destructor goes in reverse: it ends the handle scope and then exits the isolate.
  isolate->Enter();
  ::new (static_cast<void*>(scope_)) v8::HandleScope(isolate);
  isolate_ = isolate;
}

ScriptEngine::HandleScope::~HandleScope() {
  if (!isolate_) return;
  std::launder(reinterpret_cast<v8::HandleScope*>(scope_))->~HandleScope();
  static_cast<v8::Isolate*>(isolate_)->Exit();
}

// --- ScriptEngine ---

ScriptEngine::ScriptEngine() : impl_(std::make_unique<Impl>()) { impl_->owner = this; }

// Calls dispose, not cleanup: an engine that is simply destroyed releases its V8 state without
// running the cleanup hooks or recording a call.
ScriptEngine::~ScriptEngine() { dispose(); }

void ScriptEngine::setExceptionCallback(ExceptionCallback callback) {
  impl_->exceptionCallback = std::move(callback);
}

// Hooks and register callbacks serve one run only. cleanup empties the lists, so they have to be
// added again before the next start.
void ScriptEngine::addBeforeInitHook(Hook hook) { impl_->beforeInit.push_back(std::move(hook)); }
void ScriptEngine::addAfterInitHook(Hook hook) { impl_->afterInit.push_back(std::move(hook)); }
void ScriptEngine::addBeforeCleanupHook(Hook hook) {
  impl_->beforeCleanup.push_back(std::move(hook));
}
void ScriptEngine::addAfterCleanupHook(Hook hook) {
  impl_->afterCleanup.push_back(std::move(hook));
}
// A callback added while the engine is running is not called: start has already gone through the
// list, and cleanup drops it.
void ScriptEngine::addRegisterCallback(RegisterCallback callback) {
  impl_->registerCallbacks.push_back(std::move(callback));
}

bool ScriptEngine::start() {
  ORVANE_ASSERT_MAIN_THREAD();
  // Starting a running engine changes nothing and runs no hooks; it reports success even if a
  // register callback failed the first time.
  if (impl_->isolate) return true;
  EngineSandbox::record("ScriptEngine::start");
  runHooks(impl_->beforeInit);

  initializeV8Once();
  // The isolate uses this allocator for its whole life, so Impl owns it and dispose leaves it
  // alone. It is replaced only here, when no isolate exists.
  impl_->allocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = impl_->allocator.get();
  impl_->isolate = v8::Isolate::New(params);
  if (!impl_->isolate) {
    log("ScriptEngine: the isolate could not be made");
    return false;
  }
  v8::Isolate* isolate = impl_->isolate;
  isolate->SetData(kEngineSlot, impl_.get());

  bool ok = true;
  {
    // These scopes end with the block, before the afterInit hooks run; a hook that calls into the
    // engine enters the isolate by itself.
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope handleScope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    impl_->context.Reset(isolate, context);
    v8::Context::Scope contextScope(context);
    ScriptObject global = impl_->wrap(context->Global());
    // A copy, because a callback may add another one; that one does not run in this start. A
    // failing callback does not stop those after it: the engine stays up and start returns false.
    const auto callbacks = impl_->registerCallbacks;
    for (size_t i = 0; i < callbacks.size(); ++i) {
      if (callbacks[i] && !callbacks[i](global)) {
        log("ScriptEngine: register callback %lu failed", static_cast<unsigned long>(i + 1));
        ok = false;
      }
    }
  }
  runHooks(impl_->afterInit);
  return ok;
}

void ScriptEngine::cleanup() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!impl_->isolate) return;
  if (impl_->running > 0) {
    // The isolate cannot go while script runs on it.
    log("ScriptEngine: cleanup refused while script runs");
    return;
  }
  EngineSandbox::record("ScriptEngine::cleanup");
  // These hooks still have a live isolate and may run script; those after dispose find the engine
  // stopped.
  runHooks(impl_->beforeCleanup);
  dispose();
  runHooks(impl_->afterCleanup);
  // The lists are cleared only after the last hooks have run. The exception callback and the file
  // delegate are kept and apply to the next start too.
  impl_->beforeInit.clear();
  impl_->afterInit.clear();
  impl_->beforeCleanup.clear();
  impl_->afterCleanup.clear();
  impl_->registerCallbacks.clear();
}

void ScriptEngine::dispose() {
  if (!impl_->isolate) return;
  // The order matters. Whatever holds a V8 handle (the timers, the wrapped objects, the bridge's
  // class name and the context) is released while the isolate still exists. The native functions
  // go last, because functions inside the isolate hold their raw addresses until it is disposed
  // of.
  impl_->timers.clear();
  for (auto& weak : impl_->handles) {
    if (auto handle = weak.lock()) handle->object.Reset();
  }
  impl_->handles.clear();
  impl_->bridgeClassName.Reset();
  impl_->bridgeEntries = {};
  impl_->context.Reset();
  impl_->isolate->Dispose();
  impl_->isolate = nullptr;
  impl_->functions.clear();
}

bool ScriptEngine::isValid() const { return impl_->isolate != nullptr; }

void ScriptEngine::garbageCollect() {
  ORVANE_ASSERT_MAIN_THREAD();
  // The call is recorded even when no engine is running; only the collection itself needs the
  // isolate.
  EngineSandbox::record("ScriptEngine::garbageCollect");
  if (!impl_->isolate) return;
  v8::Isolate::Scope isolateScope(impl_->isolate);
  impl_->isolate->LowMemoryNotification();
}

bool ScriptEngine::registerFunction(const std::string& name, NativeFunction function) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!impl_->isolate) return false;
  Impl::Entered entered(*impl_);
  return impl_->defineNative(entered.context->Global(), name, std::move(function));
}

ScriptResult ScriptEngine::evaluate(std::string_view code, std::string_view fileName) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!impl_->isolate) return notRunning();
  v8::Isolate* isolate = impl_->isolate;
  Impl::Entered entered(*impl_);
  v8::Local<v8::Context> context = entered.context;
  v8::TryCatch tryCatch(isolate);

  v8::Local<v8::String> source;
  v8::Local<v8::String> name;
  // No script has run yet, so this failure does not set `threw` and does not reach the exception
  // callback.
  if (!detail::newString(isolate, code).ToLocal(&source) ||
      !detail::newString(isolate, fileName).ToLocal(&name)) {
    ScriptResult result;
    result.exception.message = "script text too long";
    return result;
  }
  v8::ScriptOrigin origin(isolate, name);
  v8::Local<v8::Script> script;
  // A syntax error is an exception like any other: it takes the same way through fail as one
  // thrown while running, with its file, line and column.
  if (!v8::Script::Compile(context, source, &origin).ToLocal(&script)) return impl_->fail(tryCatch);
  v8::Local<v8::Value> value;
  if (!script->Run(context).ToLocal(&value)) return impl_->fail(tryCatch);
  ScriptResult result;
  result.ok = true;
  // The value is that of the last statement: evaluating "1 + 2" gives 3.
  result.value = detail::toJson(isolate, context, value);
  return result;
}

ScriptResult ScriptEngine::callFunction(const std::string& name, const std::vector<Json>& args) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!impl_->isolate) return notRunning();
  v8::Isolate* isolate = impl_->isolate;
  Impl::Entered entered(*impl_);
  v8::Local<v8::Context> context = entered.context;
  v8::TryCatch tryCatch(isolate);
  tryCatch.SetVerbose(false);

  v8::Local<v8::String> key;
  v8::Local<v8::Value> member;
  // The name is looked up as a property of the global object. A top-level function or var is found
  // there, but a top-level let or const is not, as these do not become properties.
  if (!detail::newString(isolate, name).ToLocal(&key) ||
      !context->Global()->Get(context, key).ToLocal(&member)) {
    return impl_->fail(tryCatch);
  }
  // The TypeError is thrown on purpose and caught by the tryCatch above, so that a wrong name is
  // reported in the same way as a script exception. With no function tick in script, the message
  // ends in "tick is not a function".
  if (!member->IsFunction()) {
    v8::Local<v8::String> text;
    if (detail::newString(isolate, name + " is not a function").ToLocal(&text)) {
      isolate->ThrowException(v8::Exception::TypeError(text));
    }
    return impl_->fail(tryCatch);
  }
  std::vector<v8::Local<v8::Value>> argv;
  argv.reserve(args.size());
  for (const auto& arg : args) argv.push_back(detail::toV8(isolate, context, arg));
  v8::Local<v8::Value> value;
  if (!member.As<v8::Function>()
           ->Call(context, context->Global(), static_cast<int>(argv.size()), argv.data())
           .ToLocal(&value)) {
    return impl_->fail(tryCatch);
  }
  ScriptResult result;
  result.ok = true;
  result.value = detail::toJson(isolate, context, value);
  return result;
}

void ScriptEngine::setFileOperationDelegate(FileOperationDelegate delegate) {
  impl_->files = std::move(delegate);
}

bool ScriptEngine::hasFileOperationDelegate() const {
  // Only the reader counts; runScript manages without getFullPath and then names the script by its
  // path.
  return static_cast<bool>(impl_->files.getStringFromFile);
}

ScriptResult ScriptEngine::runScript(const std::string& path) {
  ORVANE_ASSERT_MAIN_THREAD();
  std::optional<std::string> text;
  std::string name = path;
  // When a reader is set, its answer is final: if it gives nothing, the path is not tried as a
  // plain file.
  if (impl_->files.getStringFromFile) {
    text = impl_->files.getStringFromFile(path);
    if (impl_->files.getFullPath) name = impl_->files.getFullPath(path);
  } else if (std::ifstream in(path, std::ios::binary); in) {
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
  }
  // An empty file is not an unreadable one: text then holds "" and is evaluated as an empty
  // script.
  if (!text) {
    ScriptResult result;
    result.exception.message = "cannot read script " + path;
    result.exception.fileName = path;
    return result;
  }
  return evaluate(*text, name);
}

}  // namespace orvane::platform::engine
