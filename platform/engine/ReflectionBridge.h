#pragma once

#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/engine/ScriptEngine.h"

namespace orvane::platform::engine {

// The script's way to native code: jsb.reflection.callStaticMethod(className, selector, ...args)
// calls the class method "+<selector>" of a class registered in ClassRegistry, on the main thread
// and at once, and hands a string, number or boolean result back (anything else is undefined).
//
// Only the application's script class (kScriptClassName) is open to script, and only its dynamic
// entries: the methods it registered for script. Any other class, a selector it did not
// register, a count of arguments other than the selector's colons, or a method that fails raises
// a script exception naming class and selector, and writes the same text to the engine's log.
//
// The script function reads its arguments straight from V8 (no copies on the way): a script call
// is on the game's hot path.
class ReflectionBridge {
 public:
  static constexpr const char* kScriptClassName = "AppController";

  // The call itself, as the script function makes it: class name, selector, then the arguments.
  static NativeResult callStaticMethod(const std::vector<Json>& args);
  // The same once the class name and the selector are read (`named`: both were strings).
  static NativeResult callStaticMethod(const std::string& className, const std::string& selector,
                                       bool named, const std::vector<Json>& arguments);
};

}  // namespace orvane::platform::engine
