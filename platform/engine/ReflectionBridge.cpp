/*
 * Carries a call from script to a registered native method and its answer back. callFromScript
 * reads the V8 values into names and Json arguments, callStaticMethod checks them and invokes the
 * method, and detail::deliver turns the NativeResult into a return value or a script exception.
 * The looked-up entries and the argument lists live in the engine's Impl::bridgeEntries, which
 * nested calls share. Script can reach none of this until register_javascript_objc_bridge has run
 * on the started engine.
 */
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
  // The message contains names that script supplied, so it goes through "%s"; a percent sign in a
  // selector is then not read as a format.
  log("%s", message);
  return NativeResult::fail(message);
}

std::string methodName(const std::string& className, const std::string& selector) {
  // For "AppController" and "open:" this gives "+[AppController open:]".
  return format("+[%s %s]", className, selector);
}

NativeResult noScriptMethod(const std::string& className, const std::string& selector) {
  return refuse(format("jsb.reflection.callStaticMethod: no script method %@",
                       methodName(className, selector)));
}

// The script class's entry for the selector (no method when there is none): from what this
// engine has kept while the registry has not changed, else from the registry (and then kept, or
// in `looked` when there is nowhere to keep it).
const ReflectionBridge::Entry& entryFor(const std::string& selector,
                                        ReflectionBridge::Entries* entries,
                                        ReflectionBridge::Entry& looked) {
  auto& registry = ClassRegistry::shared();
  if (!entries) {
    // The registry's key for a class method starts with "+", so the selector "open:" is looked up
    // as "+open:". The returned reference points at the caller's `looked` here, which therefore
    // has to live as long as the entry is used.
    looked.key = "+" + selector;
    looked.method = registry.method(ReflectionBridge::kScriptClassName, looked.key);
    return looked;
  }
  const uint64_t generation = registry.generation();
  // One change of generation drops the whole table, so a method that was replaced or removed is
  // looked up afresh. `valid` covers the first use, when the initial generation 0 could happen to
  // equal the registry's.
  if (!entries->valid || entries->generation != generation) {
    entries->bySelector.clear();
    entries->generation = generation;
    entries->valid = true;
  }
  if (auto kept = entries->bySelector.find(selector); kept != entries->bySelector.end()) {
    return kept->second;
  }
  looked.key = "+" + selector;
  looked.method = registry.method(ReflectionBridge::kScriptClassName, looked.key);
  if (!looked.method) return looked;  // only what exists is kept: the table stays bounded
  return entries->bySelector.emplace(selector, looked).first->second;
}

// A string argument as it is; anything else (a missing one included) by its description.
std::string nameArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index, bool& named) {
  // `named` is only ever lowered here, so one flag can cover both names. A call with the class
  // name alone gets "(null)" as its selector and is refused as "+[AppController (null)]".
  if (index >= info.Length()) {
    named = false;
    return "(null)";
  }
  v8::Local<v8::Value> value = info[index];
  if (value->IsString()) return detail::toStdString(info.GetIsolate(), value);
  named = false;
  return text(detail::toJson(info.GetIsolate(), info.GetIsolate()->GetCurrentContext(), value));
}

// The argument list of one script call, from the engine's lists; emptied and handed back after.
class ArgumentList {
 public:
  explicit ArgumentList(ReflectionBridge::Entries& entries) : entries_(entries) {
    // depth is the number of lists in use, and so the index of the next one. An outer call takes
    // list 0 and a call nested in it takes list 1, which is added the first time that depth is
    // reached.
    if (entries_.argumentLists.size() <= entries_.depth) entries_.argumentLists.emplace_back();
    values_ = &entries_.argumentLists[entries_.depth++];
  }
  ~ArgumentList() {
    // Clearing destroys the values but keeps the vector's capacity for the next call at this
    // depth. As a destructor it also runs when the method throws, which keeps depth balanced.
    values_->clear();
    --entries_.depth;
  }
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  std::vector<Json>& values() { return *values_; }

 private:
  ReflectionBridge::Entries& entries_;
  std::vector<Json>* values_;
};

void callFromScript(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  ScriptEngine::Impl& impl = implOf(info);
  ReflectionBridge::Entries& entries = impl.bridgeEntries;
  NativeResult result;
  // A C++ exception must not unwind through V8's frames, so it is turned into a failed result here
  // and raised in script by deliver.
  try {
    bool named = true;
    // The expected class name is compared inside V8 with the string stored at registration, which
    // spares copying it out on each call. Any other value, or an empty bridgeClassName, takes the
    // slower way through nameArgument.
    const bool scriptClass =
        info.Length() > 0 && info[0]->IsString() && !impl.bridgeClassName.IsEmpty() &&
        info[0].As<v8::String>()->StringEquals(impl.bridgeClassName.Get(isolate));
    const std::string className = scriptClass ? std::string(ReflectionBridge::kScriptClassName)
                                              : nameArgument(info, 0, named);
    const std::string selector = nameArgument(info, 1, named);
    ArgumentList arguments(entries);
    for (int i = 2; i < info.Length(); ++i) {
      v8::Local<v8::Value> value = info[i];
      arguments.values().push_back(
          value->IsString() ? Json(detail::toStdString(isolate, value))
                            : detail::toJson(isolate, isolate->GetCurrentContext(), value));
    }
    result = ReflectionBridge::callStaticMethod(className, selector, named, arguments.values(),
                                                &entries);
  } catch (const std::exception& e) {
    result = NativeResult::fail(e.what());
  }
  detail::deliver(info, result);
}

}  // namespace

NativeResult ReflectionBridge::callStaticMethod(const std::string& className,
                                                const std::string& selector, bool named,
                                                const std::vector<Json>& arguments,
                                                Entries* entries) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!named || className != kScriptClassName) return noScriptMethod(className, selector);
  Entry looked;
  const Entry& entry = entryFor(selector, entries, looked);
  if (!entry.method) return noScriptMethod(className, selector);
  // Each colon in the selector stands for one argument: "setScore:forLevel:" expects 2 and
  // "refresh" expects 0.
  const auto expected = static_cast<size_t>(std::count(selector.begin(), selector.end(), ':'));
  if (arguments.size() != expected) {
    return refuse(format("jsb.reflection.callStaticMethod: %@ takes %lu arguments, not %lu",
                         methodName(className, selector), static_cast<unsigned long>(expected),
                         static_cast<unsigned long>(arguments.size())));
  }
  std::optional<Json> result =
      ClassRegistry::invoke(*entry.method, className, entry.key, arguments);
  // An empty optional means that the method failed. A JSON null is a successful result and, like
  // an array or object, passes on to become undefined below.
  if (!result) {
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
  // Objects already present are reused, so this works both before and after
  // jsb_register_global_variables has put its own jsb in place.
  auto jsb = global.getOrCreateObject("jsb");
  if (!jsb) return false;
  auto reflection = jsb->getOrCreateObject("reflection");
  if (!reflection) return false;
  auto& impl = reflection->engine().impl();
  if (!impl.isolate) return false;
  ScriptEngine::Impl::Entered entered(impl);
  v8::Local<v8::String> className;
  if (v8::String::NewFromUtf8(impl.isolate, ReflectionBridge::kScriptClassName,
                              v8::NewStringType::kInternalized)
          .ToLocal(&className)) {
    // If the string could not be made, bridgeClassName keeps its former state and the registration
    // goes on; callFromScript can still read the name through nameArgument.
    impl.bridgeClassName.Reset(impl.isolate, className);
  }
  return impl.defineRawFunction(entered.context, reflection->handle()->object.Get(impl.isolate),
                                "callStaticMethod", &callFromScript, v8::Local<v8::Value>());
}

}  // namespace orvane::platform::engine
