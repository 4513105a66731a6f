#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"

namespace orvane::shell {

// The kinds of value a script method takes and gives. Text is a string, or none when the script
// passes null or undefined; Int32 and Int64 are integral numbers in their range; Boolean is true
// or false; Value is any value the script can pass (null included). As a result, None gives the
// script undefined, and a Text or Value result that is none does too.
enum class ScriptType { None, Text, Int32, Int64, Boolean, Value };

const char* scriptTypeName(ScriptType type);

// The arguments of one call, already checked against the method's declared types.
class ScriptArguments {
 public:
  explicit ScriptArguments(const std::vector<Json>& values) : values_(values) {}

  // A Text argument: none for null (textOrEmpty: the empty text).
  std::optional<std::string> text(size_t index) const;
  std::string textOrEmpty(size_t index) const;
  int64_t integer(size_t index) const { return values_[index].get<int64_t>(); }
  bool boolean(size_t index) const { return values_[index].get<bool>(); }
  const Json& value(size_t index) const { return values_[index]; }

 private:
  const std::vector<Json>& values_;
};

// One class method the script may call: its selector (colons included), the types of its
// arguments in order, the type of its result and its body.
struct ScriptMethod {
  std::string selector;
  std::vector<ScriptType> arguments;
  ScriptType result = ScriptType::None;
  std::function<Json(const ScriptArguments&)> call;
};

// Why `values` do not fit the method's arguments, or none when they do.
std::optional<std::string> scriptArgumentProblem(const ScriptMethod& method,
                                                 const std::vector<Json>& values);

// Registers each method as the class method "+<selector>" of `className`. Each entry checks its
// arguments before the body runs and its result after: a mismatch fails the call (the registry
// logs why, the script bridge raises a script exception).
void registerScriptMethods(platform::ClassRegistry& registry, const std::string& className,
                           const std::vector<ScriptMethod>& methods);

}  // namespace orvane::shell
