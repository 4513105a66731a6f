#include "platform/engine/ScriptEngine.h"

#include <libplatform/libplatform.h>
#include <v8.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "platform/base/JsonDepth.h"
#include "platform/dispatch/QueueAssert.h"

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
    process.platform = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(process.platform.get());
    v8::V8::Initialize();
  });
}

std::string toStdString(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  return *utf8 ? std::string(*utf8, static_cast<size_t>(utf8.length())) : std::string();
}

Json toJson(v8::Isolate* isolate, v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || value->IsUndefined() || value->IsNull()) return Json(nullptr);
  if (value->IsBoolean()) return Json(value->BooleanValue(isolate));
  if (value->IsNumber()) {
    double number = value.As<v8::Number>()->Value();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15) {
      return Json(static_cast<int64_t>(number));
    }
    return Json(number);
  }
  if (value->IsString()) return Json(toStdString(isolate, value));
  if (value->IsFunction() || value->IsSymbol()) return Json(nullptr);
  v8::Local<v8::String> text;
  if (!v8::JSON::Stringify(context, value).ToLocal(&text)) return Json(nullptr);
  // Script can build values deeper than any later walk of them may go.
  Json parsed = parseOutsideJson(toStdString(isolate, text));
  return parsed.is_discarded() ? Json(nullptr) : parsed;
}

v8::Local<v8::Value> toV8(v8::Isolate* isolate, v8::Local<v8::Context> context, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return v8::Null(isolate);
    case Json::value_t::boolean:
      return v8::Boolean::New(isolate, value.get<bool>());
    case Json::value_t::number_integer:
      return v8::Number::New(isolate, static_cast<double>(value.get<int64_t>()));
    case Json::value_t::number_unsigned:
      return v8::Number::New(isolate, static_cast<double>(value.get<uint64_t>()));
    case Json::value_t::number_float:
      return v8::Number::New(isolate, value.get<double>());
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      v8::Local<v8::String> string;
      if (v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                  static_cast<int>(text.size()))
              .ToLocal(&string)) {
        return string;
      }
      return v8::Undefined(isolate);
    }
    default: {
      std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
      v8::Local<v8::String> string;
      v8::Local<v8::Value> parsed;
      if (v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                  static_cast<int>(text.size()))
              .ToLocal(&string) &&
          v8::JSON::Parse(context, string).ToLocal(&parsed)) {
        return parsed;
      }
      return v8::Undefined(isolate);
    }
  }
}

}  // namespace

std::string ScriptException::location() const {
  return fileName + ":" + std::to_string(line) + ":" + std::to_string(column);
}

struct ScriptEngine::Impl {
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
  v8::Isolate* isolate = nullptr;
  v8::Global<v8::Context> context;
  ExceptionCallback exceptionCallback;
  std::vector<std::unique_ptr<NativeFunction>> functions;

  ScriptException describe(v8::TryCatch& tryCatch) {
    ScriptException exception;
    v8::Local<v8::Context> ctx = context.Get(isolate);
    exception.message = toStdString(isolate, tryCatch.Exception());
    v8::Local<v8::Message> message = tryCatch.Message();
    if (!message.IsEmpty()) {
      exception.fileName = toStdString(isolate, message->GetScriptResourceName());
      exception.line = message->GetLineNumber(ctx).FromMaybe(0);
      exception.column = message->GetStartColumn(ctx).FromMaybe(0) + 1;
    }
    v8::Local<v8::Value> stack;
    if (tryCatch.StackTrace(ctx).ToLocal(&stack) && stack->IsString()) {
      exception.stack = toStdString(isolate, stack);
    }
    return exception;
  }

  ScriptResult fail(v8::TryCatch& tryCatch) {
    ScriptResult result;
    result.exception = describe(tryCatch);
    if (exceptionCallback) exceptionCallback(result.exception);
    return result;
  }

  static void callNative(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> ctx = isolate->GetCurrentContext();
    auto* function = static_cast<NativeFunction*>(info.Data().As<v8::External>()->Value());
    std::vector<Json> args;
    args.reserve(static_cast<size_t>(info.Length()));
    for (int i = 0; i < info.Length(); ++i) args.push_back(toJson(isolate, ctx, info[i]));
    Json result;
    try {
      result = (*function)(args);
    } catch (const std::exception& e) {
      v8::Local<v8::String> text;
      if (v8::String::NewFromUtf8(isolate, e.what()).ToLocal(&text)) {
        isolate->ThrowException(v8::Exception::Error(text));
      }
      return;
    }
    info.GetReturnValue().Set(toV8(isolate, ctx, result));
  }
};

ScriptEngine::ScriptEngine() : impl_(std::make_unique<Impl>()) {}

ScriptEngine::~ScriptEngine() { stop(); }

bool ScriptEngine::start() {
  ORVANE_ASSERT_MAIN_THREAD();
  if (impl_->isolate) return true;
  initializeV8Once();
  impl_->allocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = impl_->allocator.get();
  impl_->isolate = v8::Isolate::New(params);
  if (!impl_->isolate) return false;
  v8::Isolate::Scope isolateScope(impl_->isolate);
  v8::HandleScope handleScope(impl_->isolate);
  v8::Local<v8::Context> context = v8::Context::New(impl_->isolate);
  impl_->context.Reset(impl_->isolate, context);
  return true;
}

bool ScriptEngine::isStarted() const { return impl_->isolate != nullptr; }

void ScriptEngine::stop() {
  if (!impl_->isolate) return;
  impl_->context.Reset();
  impl_->isolate->Dispose();
  impl_->isolate = nullptr;
  impl_->functions.clear();
}

void ScriptEngine::setExceptionCallback(ExceptionCallback callback) {
  impl_->exceptionCallback = std::move(callback);
}

bool ScriptEngine::registerFunction(const std::string& name, NativeFunction function) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!impl_->isolate) return false;
  v8::Isolate* isolate = impl_->isolate;
  v8::Isolate::Scope isolateScope(isolate);
  v8::HandleScope handleScope(isolate);
  v8::Local<v8::Context> context = impl_->context.Get(isolate);
  v8::Context::Scope contextScope(context);

  impl_->functions.push_back(std::make_unique<NativeFunction>(std::move(function)));
  v8::Local<v8::External> data = v8::External::New(isolate, impl_->functions.back().get());
  v8::Local<v8::Function> fn;
  v8::Local<v8::String> key;
  if (!v8::Function::New(context, &Impl::callNative, data).ToLocal(&fn) ||
      !v8::String::NewFromUtf8(isolate, name.c_str()).ToLocal(&key)) {
    return false;
  }
  return context->Global()->Set(context, key, fn).FromMaybe(false);
}

ScriptResult ScriptEngine::evaluate(std::string_view code, std::string_view fileName) {
  ORVANE_ASSERT_MAIN_THREAD();
  ScriptResult result;
  if (!impl_->isolate) {
    result.exception.message = "script engine not started";
    return result;
  }
  v8::Isolate* isolate = impl_->isolate;
  v8::Isolate::Scope isolateScope(isolate);
  v8::HandleScope handleScope(isolate);
  v8::Local<v8::Context> context = impl_->context.Get(isolate);
  v8::Context::Scope contextScope(context);
  v8::TryCatch tryCatch(isolate);

  v8::Local<v8::String> source;
  v8::Local<v8::String> name;
  if (!v8::String::NewFromUtf8(isolate, code.data(), v8::NewStringType::kNormal,
                               static_cast<int>(code.size()))
           .ToLocal(&source) ||
      !v8::String::NewFromUtf8(isolate, fileName.data(), v8::NewStringType::kNormal,
                               static_cast<int>(fileName.size()))
           .ToLocal(&name)) {
    result.exception.message = "script text too long";
    return result;
  }
  v8::ScriptOrigin origin(isolate, name);
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context, source, &origin).ToLocal(&script)) return impl_->fail(tryCatch);
  v8::Local<v8::Value> value;
  if (!script->Run(context).ToLocal(&value)) return impl_->fail(tryCatch);
  result.ok = true;
  result.value = toJson(isolate, context, value);
  return result;
}

ScriptResult ScriptEngine::runScript(const std::string& path) {
  ORVANE_ASSERT_MAIN_THREAD();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ScriptResult result;
    result.exception.message = "cannot read script " + path;
    result.exception.fileName = path;
    return result;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return evaluate(buffer.str(), path);
}

}  // namespace orvane::platform::engine
