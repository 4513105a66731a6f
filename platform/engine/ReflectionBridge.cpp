#include "platform/engine/ReflectionBridge.h"

#include <algorithm>
#include <exception>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Description.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/engine/Bindings.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineSandbox.h"
#include "platform/engine/ScriptEngineImpl.h"

namespace orvane::platform::engine {

namespace {

std::string text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : description(value);
}

NativeResult refuse(const std::string& message) {
  log("%s", message);
  return NativeResult::fail(message);
}

std::string methodName(const std::string& className, const std::string& selector) {
  return format("+[%s %s]", className, selector);
}

NativeResult noScriptMethod(const std::string& className, const std::string& selector) {
  return refuse(format("jsb.reflection.callStaticMethod: no script method %@",
                       methodName(className, selector)));
}

// A string argument as it is; anything else (a missing one included) by its description.
std::string nameArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool& named) {
  if (index >= info.Length()) {
    named = false;
    return "(null)";
  }
  v8::Local<v8::Value> value = info[index];
  if (value->IsString()) return detail::toStdString(info.GetIsolate(), value);
  named = false;
  return text(detail::toJson(info.GetIsolate(), info.GetIsolate()->GetCurrentContext(), value));
}

void callFromScript(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  NativeResult result;
  try {
    bool named = true;
    const std::string className = nameArgument(info, 0, named);
    const std::string selector = nameArgument(info, 1, named);
    std::vector<Json> arguments;
    if (info.Length() > 2) {
      arguments.reserve(static_cast<size_t>(info.Length() - 2));
      for (int i = 2; i < info.Length(); ++i) {
        arguments.push_back(detail::toJson(isolate, context, info[i]));
      }
    }
    result = ReflectionBridge::callStaticMethod(className, selector, named, arguments);
  } catch (const std::exception& e) {
    result = NativeResult::fail(e.what());
  }
  detail::deliver(info, result);
}

}  // namespace

NativeResult ReflectionBridge::callStaticMethod(const std::vector<Json>& args) {
  const bool named = args.size() >= 2 && args[0].is_string() && args[1].is_string();
  const std::string className = args.empty() ? "(null)" : text(args[0]);
  const std::string selector = args.size() < 2 ? "(null)" : text(args[1]);
  const std::vector<Json> arguments(args.begin() + std::min<ptrdiff_t>(2, args.size()), args.end());
  return callStaticMethod(className, selector, named, arguments);
}

NativeResult ReflectionBridge::callStaticMethod(const std::string& className,
                                                const std::string& selector, bool named,
                                                const std::vector<Json>& arguments) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!named || className != kScriptClassName) return noScriptMethod(className, selector);
  const std::string key = "+" + selector;
  auto& registry = ClassRegistry::shared();
  const auto expected = static_cast<size_t>(std::count(selector.begin(), selector.end(), ':'));
  if (arguments.size() != expected) {
    if (!registry.responds(className, key)) return noScriptMethod(className, selector);
    return refuse(format("jsb.reflection.callStaticMethod: %@ takes %lu arguments, not %lu",
                         methodName(className, selector), static_cast<unsigned long>(expected),
                         static_cast<unsigned long>(arguments.size())));
  }
  std::optional<Json> result = registry.call(className, key, arguments);
  if (!result) {
    // Told apart only on this path, so that a call that works asks the registry once.
    if (!registry.responds(className, key)) return noScriptMethod(className, selector);
    return refuse(
        format("jsb.reflection.callStaticMethod: %@ failed", methodName(className, selector)));
  }
  if (result->is_string() || result->is_number() || result->is_boolean()) {
    return std::move(*result);
  }
  return NativeResult::none();
}

bool register_javascript_objc_bridge(ScriptObject& global) {
  EngineSandbox::record("register_javascript_objc_bridge");
  auto jsb = global.getOrCreateObject("jsb");
  if (!jsb) return false;
  auto reflection = jsb->getOrCreateObject("reflection");
  if (!reflection) return false;
  auto& impl = reflection->engine().impl();
  if (!impl.isolate) return false;
  ScriptEngine::Impl::Entered entered(impl);
  return impl.defineRawFunction(entered.context, reflection->handle()->object.Get(impl.isolate),
                                "callStaticMethod", &callFromScript, v8::Local<v8::Value>());
}

}  // namespace orvane::platform::engine
