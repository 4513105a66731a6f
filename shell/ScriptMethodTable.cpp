/*
 * Wraps each script method in a registry entry that checks the arguments, runs the body and then
 * checks the result. fits() is the one rule for both checks, and failures leave as exceptions
 * whose text is built from kindOf() for what came and scriptTypeName() for what was wanted. Bodies
 * can therefore read their arguments without testing types again.
 */
#include "shell/ScriptMethodTable.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/base/format.h"

namespace orvane::shell {

namespace {

// Names the kind, not the range: for an Int32 argument, 2147483648 gives "argument 1 is an
// integer, not a signed 32-bit integer".
const char* kindOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a value of no kind";
  }
}

bool fits(ScriptType type, const Json& value) {
  switch (type) {
    case ScriptType::Text:
      return value.is_string() || value.is_null();
    case ScriptType::Int32:
    case ScriptType::Int64: {
      // True for signed and unsigned storage but not for floating point, so a number stored as 3.0
      // is refused although its value is whole.
      if (!value.is_number_integer()) return false;
      // Unsigned values are compared as unsigned first, since one above the int64_t maximum would
      // turn negative when read as int64_t. 2147483648 passes as Int64 and fails as Int32.
      if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <=
                   static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) &&
               (type == ScriptType::Int64 ||
                value.get<uint64_t>() <=
                    static_cast<uint64_t>(std::numeric_limits<int32_t>::max()));
      }
      if (type == ScriptType::Int64) return true;
      const int64_t number = value.get<int64_t>();
      return number >= std::numeric_limits<int32_t>::min() &&
             number <= std::numeric_limits<int32_t>::max();
    }
    case ScriptType::Boolean:
      return value.is_boolean();
    case ScriptType::Value:
      // Binary and discarded values are states of the JSON library rather than JSON data, so even
      // Value refuses them.
      return !value.is_discarded() && !value.is_binary();
    // No value fits None, so a method that declares an argument of this type fails each call that
    // has the right count.
    case ScriptType::None:
      return false;
  }
  return false;
}

// What the script receives: the result when it has the declared type; null (undefined to the
// script) for a method without a result or a result that is none.
Json checkedResult(const ScriptMethod& method, Json result) {
  // Null passes for every declared type, so an Int32 or Boolean method can give no result without
  // an error.
  if (method.result == ScriptType::None || result.is_null()) return Json(nullptr);
  if (method.result != ScriptType::Value && !fits(method.result, result)) {
    throw std::logic_error(
        format("the result is %s, not %s", kindOf(result), scriptTypeName(method.result)));
  }
  return result;
}

}  // namespace

const char* scriptTypeName(ScriptType type) {
  switch (type) {
    case ScriptType::None:
      return "nothing";
    case ScriptType::Text:
      return "text or null";
    case ScriptType::Int32:
      return "a signed 32-bit integer";
    case ScriptType::Int64:
      return "a signed integer";
    case ScriptType::Boolean:
      return "a boolean";
    case ScriptType::Value:
      return "a value";
  }
  return "nothing";
}

// The index is not checked here. It must lie within the method's declared arguments, whose count
// was verified before the body ran.
std::optional<std::string> ScriptArguments::text(size_t index) const {
  const Json& value = values_[index];
  if (!value.is_string()) return std::nullopt;
  return value.get_ref<const std::string&>();
}

std::string ScriptArguments::textOrEmpty(size_t index) const {
  const Json& value = values_[index];
  return value.is_string() ? value.get_ref<const std::string&>() : std::string();
}

std::optional<std::string> scriptArgumentProblem(const ScriptMethod& method,
                                                 const std::vector<Json>& values) {
  // The count must match exactly, so an absent Text has to be passed as null. The loop below
  // relies on this when it indexes both lists with i.
  if (values.size() != method.arguments.size()) {
    return format("takes %lu arguments, not %lu",
                  static_cast<unsigned long>(method.arguments.size()),
                  static_cast<unsigned long>(values.size()));
  }
  for (size_t i = 0; i < values.size(); ++i) {
    if (!fits(method.arguments[i], values[i])) {
      // Arguments are numbered from 1 in the message, so index 0 reads as "argument 1".
      return format("argument %lu is %s, not %s", static_cast<unsigned long>(i + 1),
                    kindOf(values[i]), scriptTypeName(method.arguments[i]));
    }
  }
  return std::nullopt;
}

void registerScriptMethods(platform::ClassRegistry& registry, const std::string& className,
                           const std::vector<ScriptMethod>& methods) {
  platform::ClassRegistry::Entries entries;
  for (const ScriptMethod& method : methods) {
    // Shared, so that the registry's copy of the entry at each call stays cheap.
    auto shared = std::make_shared<const ScriptMethod>(method);
    // Entries are keyed by selector, so a selector listed twice keeps the later method.
    entries["+" + method.selector] = [shared](const std::vector<Json>& values) -> Json {
      if (auto problem = scriptArgumentProblem(*shared, values)) {
        throw std::invalid_argument(*problem);
      }
      // ScriptArguments only refers to `values`, so a body must copy whatever it needs after it
      // returns.
      return checkedResult(*shared, shared->call(ScriptArguments(values)));
    };
  }
  registry.registerClass(className, entries);
}

}  // namespace orvane::shell
