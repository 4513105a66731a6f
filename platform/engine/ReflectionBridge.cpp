#include "platform/engine/ReflectionBridge.h"

#include <algorithm>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Description.h"
#include "platform/base/format.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/engine/Bindings.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineSandbox.h"

namespace orvane::platform::engine {

namespace {

std::string text(const std::vector<Json>& args, size_t index) {
  if (index >= args.size()) return "(null)";
  return args[index].is_string() ? args[index].get<std::string>() : description(args[index]);
}

NativeResult refuse(const std::string& message) {
  log("%s", message);
  return NativeResult::fail(message);
}

}  // namespace

NativeResult ReflectionBridge::callStaticMethod(const std::vector<Json>& args) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string className = text(args, 0);
  const std::string selector = text(args, 1);
  const std::string method = format("+[%s %s]", className, selector);
  const bool named = args.size() >= 2 && args[0].is_string() && args[1].is_string();
  const std::string key = "+" + selector;
  auto& registry = ClassRegistry::shared();
  if (!named || className != kScriptClassName || !registry.responds(className, key)) {
    return refuse(format("jsb.reflection.callStaticMethod: no script method %@", method));
  }
  const std::vector<Json> arguments(args.begin() + 2, args.end());
  const auto expected = static_cast<size_t>(std::count(selector.begin(), selector.end(), ':'));
  if (arguments.size() != expected) {
    return refuse(format("jsb.reflection.callStaticMethod: %@ takes %lu arguments, not %lu", method,
                         static_cast<unsigned long>(expected),
                         static_cast<unsigned long>(arguments.size())));
  }
  std::optional<Json> result = registry.call(className, key, arguments);
  if (!result) {
    return refuse(format("jsb.reflection.callStaticMethod: %@ failed", method));
  }
  if (result->is_string() || result->is_number() || result->is_boolean()) return *result;
  return NativeResult::none();
}

bool register_javascript_objc_bridge(ScriptObject& global) {
  EngineSandbox::record("register_javascript_objc_bridge");
  auto jsb = global.getOrCreateObject("jsb");
  if (!jsb) return false;
  auto reflection = jsb->getOrCreateObject("reflection");
  if (!reflection) return false;
  return reflection->defineFunction("callStaticMethod", &ReflectionBridge::callStaticMethod);
}

}  // namespace orvane::platform::engine
