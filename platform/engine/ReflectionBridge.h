#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/ClassRegistry.h"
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
// A script call is on the game's hot path: the script function reads its arguments straight from
// V8, and each engine keeps the entries it has called until the registry changes.
class ReflectionBridge {
 public:
  static constexpr const char* kScriptClassName = "AppController";

  struct Entry {
    std::shared_ptr<const ClassRegistry::Method> method;
    std::string key;  // "+<selector>"
  };
  // What an engine keeps for its script calls: the entries of the script class it has called, by
  // selector, for the registry's generation they were looked up in; and one argument list per
  // depth of nested calls (a method may run script that calls again), reused call after call.
  struct Entries {
    uint64_t generation = 0;
    bool valid = false;
    std::unordered_map<std::string, Entry> bySelector;
    std::deque<std::vector<Json>> argumentLists;  // a deque: a new depth moves no older list
    size_t depth = 0;
  };

  // The call once the script's values are read: class name, selector (`named`: both were
  // strings) and the arguments; `entries` (may be null) keeps what was looked up.
  static NativeResult callStaticMethod(const std::string& className, const std::string& selector,
                                       bool named, const std::vector<Json>& arguments,
                                       Entries* entries = nullptr);
};

}  // namespace orvane::platform::engine
