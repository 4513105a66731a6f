/*
 * Converts between JSON text and Json trees, and reads or edits those trees leniently, with no
 * state kept between calls. Text goes through one parsing helper that gives either a container or
 * an error description, so loading can log a failure while the validity tests stay silent. Writing
 * goes through one helper that first walks the tree for values JSON cannot express and then dumps
 * it. The integer and double getters build on the number getter, which turns numeric text into a
 * number before they convert it. The write check and the tree measures keep their own stack of
 * pointers into the caller's tree, while the merge recurses.
 */
#include "sdk/foundation/util/KVJSONUtils.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Description.h"
#include "platform/base/Error.h"
#include "platform/base/JsonDepth.h"
#include "platform/base/JsonMember.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

// The platform's codes for data that does not parse and for a value JSON cannot express.
constexpr char kErrorDomain[] = "NSCocoaErrorDomain";
constexpr int64_t kReadCorruptCode = 3840;
constexpr int64_t kWriteInvalidCode = 3852;

// Builds a full Error just to take its description, so logged text has the same form as the
// platform error with that code.
std::string errorText(int64_t code, std::string message) {
  return Error(kErrorDomain, code, std::move(message)).description();
}

// The parser's message without its "[json.exception…] " prefix and without the text it last
// read, which may hold part of a secret from the data.
std::string parseErrorMessage(const std::string& what) {
  std::string message = what;
  if (message.rfind("[json.exception.", 0) == 0) {
    const size_t end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  constexpr std::string_view kLastRead = "; last read: '";
  // With "; last read: '{a'; expected string literal" the cut runs from the first semicolon
  // through the closing quote, which leaves "; expected string literal".
  const size_t start = message.find(kLastRead);
  if (start != std::string::npos) {
    // Searched from the end, because the quoted input may itself contain this marker; the first
    // match could then leave part of the input in the message.
    const size_t expected = message.rfind("'; expected ");
    if (expected != std::string::npos && expected >= start + kLastRead.size()) {
      message.erase(start, expected + 1 - start);
    } else {
      // Without an "expected" part after the quoted text, the quote is the tail of the message, so
      // everything from the marker on is dropped.
      message.erase(start);
    }
  }
  return message;
}

// The parsed container, or the description of the error.
std::variant<Json, std::string> parseContainer(std::string_view data) {
  // Depth is judged on the raw text, before any tree is built from it. The std::string returned
  // here selects the variant's error alternative by exact match, even though a Json could also be
  // built from a string.
  if (jsonTextNestsDeeperThan(data, KVJSONUtils::kMaxDepth)) {
    return errorText(kReadCorruptCode, "Too many nested arrays or dictionaries.");
  }
  Json value;
  try {
    value = Json::parse(data.begin(), data.end());
  } catch (const std::exception& e) {
    return errorText(kReadCorruptCode, parseErrorMessage(e.what()));
  }
  // A lone scalar such as 5 or "a" parses without an exception, so it has to be turned away
  // separately.
  if (!value.is_object() && !value.is_array()) {
    return errorText(kReadCorruptCode,
                     "JSON text did not start with array or object and option to allow fragments "
                     "not set.");
  }
  return value;
}

// Why JSON cannot express the value, or none when it can.
std::optional<std::string> writeProblem(const Json& object) {
  if (!object.is_object() && !object.is_array()) return "Invalid top-level type in JSON write";
  // The top container is level 1. A container at level kMaxDepth still passes and one at kMaxDepth
  // + 1 is refused; scalars are not held to the limit.
  std::vector<std::pair<const Json*, size_t>> pending{{&object, 1}};
  while (!pending.empty()) {
    // The pair is copied, not referenced, since pop_back and emplace_back would invalidate a
    // reference into the vector.
    const auto [value, level] = pending.back();
    pending.pop_back();
    if (value->is_number_float()) {
      // Has to be caught here: dump would write a NaN or an infinity as null without reporting
      // anything.
      const double number = value->get<double>();
      if (std::isnan(number)) return "Invalid number value (NaN) in JSON write";
      if (std::isinf(number)) return "Invalid number value (infinite) in JSON write";
    } else if (value->is_binary() || value->is_discarded()) {
      return std::string("Invalid type in JSON write (") + value->type_name() + ")";
    } else if (value->is_structured()) {
      if (level > KVJSONUtils::kMaxDepth) return "Too many nested arrays or dictionaries";
      for (const auto& member : *value) pending.emplace_back(&member, level + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::string> writeJSON(const Json& object, bool prettyPrint) {
  // Leaves before the check below, which would otherwise log an invalid top-level type for what
  // counts as no object at all.
  if (object.is_discarded()) return std::nullopt;
  // Must come before dump, which recurses through the tree: the check bounds the nesting dump will
  // meet.
  if (auto problem = writeProblem(object)) {
    KVLogUtils::error(KVLogTagError, "JSON serialization error: %@",
                      errorText(kWriteInvalidCode, std::move(*problem)));
    return std::nullopt;
  }
  try {
    // An indent of -1 gives compact output on one line. The replace handler turns invalid UTF-8
    // into U+FFFD, where the default handler would throw and lose the whole document.
    return object.dump(prettyPrint ? 2 : -1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    KVLogUtils::error(KVLogTagError, "JSON serialization error: %@",
                      errorText(kWriteInvalidCode, e.what()));
    return std::nullopt;
  }
}

// Compared by hand so that the answer does not depend on the locale, and so that bytes above 127,
// which may be negative as char, need no cast as they would for std::isspace.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal number by the POSIX rules: [+-] digits [. digits] [(e|E) [+-] digits], with at least
// one digit before the exponent and white space around. Overflow is refused.
std::optional<Json> parsePosixNumber(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);

  // The whole shape is checked by hand first, because from_chars alone would also take "inf" and
  // "nan" and would stop without an error at trailing text.
  size_t pos = 0;
  // Counts the digits from a position without moving pos; the caller advances by the result.
  const auto digitsFrom = [&text](size_t at) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    return end - at;
  };
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const size_t numberStart = pos;
  const size_t integerDigits = digitsFrom(pos);
  pos += integerDigits;
  size_t fractionDigits = 0;
  bool hasFraction = false;
  if (pos < text.size() && text[pos] == '.') {
    hasFraction = true;
    fractionDigits = digitsFrom(++pos);
    pos += fractionDigits;
  }
  // One side of the point is enough: "5." and ".5" pass, while "." and a lone sign are refused.
  if (integerDigits + fractionDigits == 0) return std::nullopt;
  bool hasExponent = false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    hasExponent = true;
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const size_t exponentDigits = digitsFrom(pos);
    // An exponent mark needs digits, so "1e" and "1e+" are refused rather than read as 1.
    if (exponentDigits == 0) return std::nullopt;
    pos += exponentDigits;
  }
  // Anything left over refuses the text: "12px" is no number here, whereas integerValue would read
  // it as 12.
  if (pos != text.size()) return std::nullopt;

  // from_chars takes a minus sign but no plus sign.
  const char* const first = negative ? text.data() + numberStart - 1 : text.data() + numberStart;
  const char* const last = text.data() + text.size();
  // Whole numbers try int64 first to stay exact. "9223372036854775808" is one too large, so it
  // falls through and comes back as a double.
  if (!hasFraction && !hasExponent) {
    int64_t integer = 0;
    const auto [end, ec] = std::from_chars(first, last, integer);
    if (ec == std::errc() && end == last) return Json(integer);
  }
  double number = 0;
  const auto [end, ec] = std::from_chars(first, last, number);
  // Text such as "1e999" has a valid shape but exceeds a double, so it gives none instead of
  // infinity.
  if (ec != std::errc() || end != last || !std::isfinite(number)) return std::nullopt;
  return Json(number);
}

// Expects a boolean or a number, which is what safeNumberFromDictionary finds or parses.
int64_t toInt64(const Json& number) {
  if (number.is_boolean()) return number.get<bool>() ? 1 : 0;
  // is_number_integer is also true for unsigned values, so those are excluded here and get their
  // range check below.
  if (number.is_number_integer() && !number.is_number_unsigned()) return number.get<int64_t>();
  if (number.is_number_unsigned()) {
    const uint64_t value = number.get<uint64_t>();
    return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(value);
  }
  const double value = number.get<double>();
  // NaN fails both range comparisons below and would reach the cast, whose result is undefined for
  // it.
  if (std::isnan(value)) return 0;
  // 2^63 is the first double above the range; -2^63 is the last one inside it.
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  // The cast drops the fraction toward zero, so 3.9 gives 3 and -3.9 gives -3. It is defined
  // because the checks above keep the value in range.
  return static_cast<int64_t>(value);
}

// Integers beyond 2^53 may be rounded to the nearest double.
double toDouble(const Json& number) {
  if (number.is_boolean()) return number.get<bool>() ? 1.0 : 0.0;
  return number.get<double>();
}

// The components are views into the path, so its characters must outlive them. The result has at
// least one entry: "" gives one empty component and "a..b" gives "a", "" and "b".
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  for (;;) {
    const size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      components.push_back(path.substr(start));
      return components;
    }
    components.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

// A text's integer value as the platform reads it: leading white space, an optional sign, then
// digits up to the first other character; 0 without digits; saturated on overflow.
int64_t integerValue(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // The largest positive value, 2^63 - 1. The loop lets the magnitude reach one more, 2^63,
  // because that is valid after a minus sign.
  constexpr uint64_t kMagnitudeLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    const auto digit = static_cast<uint64_t>(text[pos] - '0');
    // Tests before multiplying, so the product cannot wrap. With magnitude 922337203685477580,
    // digit 8 passes and gives exactly 2^63, while digit 9 lowers the bound to 922337203685477579
    // and counts as overflow.
    if (magnitude > (kMagnitudeLimit + 1 - digit) / 10) {
      overflow = true;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    // A magnitude of 2^63 is answered with the minimum directly, since it does not fit int64_t and
    // could not be negated there.
    if (overflow || magnitude > kMagnitudeLimit) return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(magnitude);
  }
  if (overflow || magnitude > kMagnitudeLimit) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(magnitude);
}

bool isAbsent(const Json& value) { return value.is_null() || value.is_discarded(); }

}  // namespace

std::optional<std::string> KVJSONUtils::jsonStringFromObject(const Json& object, bool prettyPrint) {
  return writeJSON(object, prettyPrint);
}

std::optional<std::string> KVJSONUtils::jsonStringFromObject(const Json& object) {
  return writeJSON(object, false);
}

std::optional<std::string> KVJSONUtils::jsonDataFromObject(const Json& object, bool prettyPrint) {
  return writeJSON(object, prettyPrint);
}

std::optional<std::string> KVJSONUtils::jsonDataFromObject(const Json& object) {
  return writeJSON(object, false);
}

std::optional<Json> KVJSONUtils::objectFromJSONData(std::string_view data) {
  // Empty input is treated as no data rather than as a parse error, so nothing is logged.
  if (data.empty()) return std::nullopt;
  auto parsed = parseContainer(data);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    KVLogUtils::error(KVLogTagError, "JSON deserialization error: %@", *error);
    return std::nullopt;
  }
  return std::move(std::get<Json>(parsed));
}

std::optional<Json> KVJSONUtils::objectFromJSONString(std::string_view text) {
  return objectFromJSONData(text);
}

// Carries the same domain and code as the parse failures logged above, but with a fixed general
// message in place of the parser's details.
Error KVJSONUtils::unreadableJSONError() {
  return Error::withDescription(
      kErrorDomain, kReadCorruptCode,
      "The data couldn’t be read because it isn’t in the correct format.");
}

// A full round trip through parsing and writing, so text with a scalar at the top gives none, and
// a failure is logged by the stage that met it.
std::optional<std::string> KVJSONUtils::prettyJSONString(std::string_view text) {
  const auto object = objectFromJSONString(text);
  if (!object) return std::nullopt;
  return jsonStringFromObject(*object, true);
}

std::optional<std::string> KVJSONUtils::minifyJSONString(std::string_view text) {
  const auto object = objectFromJSONString(text);
  if (!object) return std::nullopt;
  return jsonStringFromObject(*object, false);
}

bool KVJSONUtils::isValidJSONString(std::string_view text) { return isValidJSONData(text); }

bool KVJSONUtils::isValidJSONData(std::string_view data) {
  if (data.empty()) return false;
  // Uses the same parsing as objectFromJSONData but drops the error text, which keeps the test
  // silent.
  return std::holds_alternative<Json>(parseContainer(data));
}

bool KVJSONUtils::isValidJSONObject(const Json& object) {
  // Runs the same check as writing does, so NaN, infinities, binary values and excess nesting make
  // the object invalid here too.
  return !object.is_discarded() && !writeProblem(object);
}

const Json* KVJSONUtils::member(const Json& dictionary, std::string_view key) {
  return jsonMember(dictionary, key);
}

std::optional<std::string> KVJSONUtils::stringMember(const Json& dictionary, std::string_view key) {
  const std::string* text = jsonStringMember(dictionary, key);
  if (!text) return std::nullopt;
  return *text;
}

std::optional<std::string> KVJSONUtils::textMember(const Json& dictionary, std::string_view key) {
  const Json* value = jsonMember(dictionary, key);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  // A boolean is not a number to Json, so it gives none here, whereas safeStringFromDictionary
  // describes it.
  if (value->is_number()) return description(*value);
  return std::nullopt;
}

std::optional<std::string> KVJSONUtils::safeStringFromDictionary(
    const Json& dictionary, std::string_view key, std::optional<std::string> defaultValue) {
  const Json* value = member(dictionary, key);
  // A key that is present with null counts as missing and takes the default.
  if (value == nullptr || isAbsent(*value)) return defaultValue;
  if (value->is_string()) return value->get<std::string>();
  // Arrays and dictionaries also end up here and come back as their description, not as the
  // default.
  return description(*value);
}

std::optional<std::string> KVJSONUtils::safeStringFromDictionary(const Json& dictionary,
                                                                 std::string_view key) {
  return safeStringFromDictionary(dictionary, key, std::nullopt);
}

std::optional<Json> KVJSONUtils::safeNumberFromDictionary(const Json& dictionary,
                                                          std::string_view key,
                                                          std::optional<Json> defaultValue) {
  const Json* value = member(dictionary, key);
  if (value == nullptr) return defaultValue;
  // The stored kind is kept: an integer stays an integer and true stays a boolean. Conversion is
  // left to the integer and double getters.
  if (value->is_number() || value->is_boolean()) return *value;
  if (value->is_string()) {
    // Text that is no number, such as "true" or "", falls through to the default.
    if (auto number = parsePosixNumber(value->get_ref<const std::string&>())) return number;
  }
  return defaultValue;
}

std::optional<Json> KVJSONUtils::safeNumberFromDictionary(const Json& dictionary,
                                                          std::string_view key) {
  return safeNumberFromDictionary(dictionary, key, std::nullopt);
}

int64_t KVJSONUtils::safeIntegerFromDictionary(const Json& dictionary, std::string_view key,
                                               int64_t defaultValue) {
  // Asks without a default, so an empty result means nothing usable was found and the caller's
  // int64_t is returned untouched. The text "3.9" becomes the double 3.9 and then 3.
  const auto number = safeNumberFromDictionary(dictionary, key);
  return number ? toInt64(*number) : defaultValue;
}

int64_t KVJSONUtils::safeIntegerFromDictionary(const Json& dictionary, std::string_view key) {
  return safeIntegerFromDictionary(dictionary, key, 0);
}

double KVJSONUtils::safeDoubleFromDictionary(const Json& dictionary, std::string_view key,
                                             double defaultValue) {
  const auto number = safeNumberFromDictionary(dictionary, key);
  return number ? toDouble(*number) : defaultValue;
}

double KVJSONUtils::safeDoubleFromDictionary(const Json& dictionary, std::string_view key) {
  return safeDoubleFromDictionary(dictionary, key, 0.0);
}

bool KVJSONUtils::safeBoolFromDictionary(const Json& dictionary, std::string_view key,
                                         bool defaultValue) {
  const Json* value = member(dictionary, key);
  if (value == nullptr) return defaultValue;
  if (value->is_boolean()) return value->get<bool>();
  // Compared as a double, so 0.5 is true; converting to an integer first would make it false.
  if (value->is_number()) return toDouble(*value) != 0.0;
  if (value->is_string()) {
    std::string lower = value->get<std::string>();
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // A string always decides the result, and the default is not used for it: "on" and " yes" are
    // false even when the default is true. The text "2" is false although the number 2 is true.
    return lower == "true" || lower == "yes" || lower == "1";
  }
  return defaultValue;
}

bool KVJSONUtils::safeBoolFromDictionary(const Json& dictionary, std::string_view key) {
  return safeBoolFromDictionary(dictionary, key, false);
}

std::optional<Json> KVJSONUtils::safeArrayFromDictionary(const Json& dictionary,
                                                         std::string_view key,
                                                         std::optional<Json> defaultValue) {
  const Json* value = member(dictionary, key);
  // Kinds are not converted: null, or a scalar where an array was expected, takes the default.
  if (value != nullptr && value->is_array()) return *value;
  return defaultValue;
}

std::optional<Json> KVJSONUtils::safeArrayFromDictionary(const Json& dictionary,
                                                         std::string_view key) {
  return safeArrayFromDictionary(dictionary, key, std::nullopt);
}

std::optional<Json> KVJSONUtils::safeDictionaryFromDictionary(const Json& dictionary,
                                                              std::string_view key,
                                                              std::optional<Json> defaultValue) {
  const Json* value = member(dictionary, key);
  if (value != nullptr && value->is_object()) return *value;
  return defaultValue;
}

std::optional<Json> KVJSONUtils::safeDictionaryFromDictionary(const Json& dictionary,
                                                              std::string_view key) {
  return safeDictionaryFromDictionary(dictionary, key, std::nullopt);
}

std::optional<Json> KVJSONUtils::valueAtPath(std::string_view path, const Json& object) {
  // Walks by pointer and copies once at the end, so the subtrees on the way are not duplicated.
  const Json* current = &object;
  // For {"items":[{"id":7}]}, the path "items.0.id" steps into the dictionary, then index 0, then
  // the key, and gives 7. An empty path is one empty component: the key "" in a dictionary, or
  // index 0 in an array.
  for (const std::string_view component : splitPath(path)) {
    if (current->is_object()) {
      current = member(*current, component);
      if (current == nullptr) return std::nullopt;
    } else if (current->is_array()) {
      const int64_t index = integerValue(component);
      // The sign is tested before the cast, which would turn -1 into a huge index. An index
      // saturated by integerValue fails the size test.
      if (index < 0 || static_cast<uint64_t>(index) >= current->size()) return std::nullopt;
      current = &(*current)[static_cast<size_t>(index)];
    } else {
      return std::nullopt;
    }
    // Applies to the last step as well, so a stored null cannot be told apart from a missing key.
    if (isAbsent(*current)) return std::nullopt;
  }
  return *current;
}

bool KVJSONUtils::setValue(const std::optional<Json>& value, std::string_view path, Json& object) {
  // Needed before indexing by key: operator[] would turn a null into a dictionary and throw for
  // other kinds.
  if (!object.is_object()) return false;
  const auto components = splitPath(path);
  Json* current = &object;
  // Stops before the last component, which is the key to write. On an empty dictionary, "a.b.c"
  // creates "a" and "b" here and leaves "c" to the assignment below.
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    // operator[] inserts a null for a missing key, so a missing level and an existing null are
    // both replaced by the next line.
    Json& level = (*current)[std::string(components[i])];
    if (level.is_null()) level = Json::object();
    // Arrays are refused as well, so a path that valueAtPath reads through an index cannot be
    // written here.
    if (!level.is_object()) return false;
    // The pointer stays valid, since later steps insert beneath this level and not beside it.
    current = &level;
  }
  (*current)[std::string(components.back())] = value ? *value : Json(nullptr);
  return true;
}

Json KVJSONUtils::mergeDictionary(const Json& first, const Json& second) {
  if (!first.is_object()) return second;
  if (!second.is_object()) return first;
  // Works on a copy, so neither argument changes.
  Json merged = first;
  for (const auto& [key, value] : second.items()) {
    const auto it = merged.find(key);
    // Merging {"a":{"x":1,"y":2}} with {"a":{"y":3}} recurses on "a" and gives
    // {"a":{"x":1,"y":3}}. Arrays are replaced whole, and a null in the second overwrites the
    // first's value.
    if (it != merged.end() && it->is_object() && value.is_object()) {
      *it = mergeDictionary(*it, value);
    } else {
      merged[key] = value;
    }
  }
  return merged;
}

size_t KVJSONUtils::jsonDepth(const Json& object) {
  // Walked with a stack of its own: a tree built in code may be deeper than the call stack.
  size_t deepest = 0;
  std::vector<std::pair<const Json*, size_t>> pending{{&object, 1}};
  while (!pending.empty()) {
    const auto [value, level] = pending.back();
    pending.pop_back();
    // Nulls add no level: [null] has depth 1, like [], while [1] has depth 2.
    if (isAbsent(*value)) continue;
    if (level > deepest) deepest = level;
    if (value->is_structured()) {
      for (const auto& element : *value) pending.emplace_back(&element, level + 1);
    }
  }
  return deepest;
}

size_t KVJSONUtils::jsonObjectCount(const Json& object) {
  // Containers count as well as their members, and nulls do not: {"a":[1,null]} gives 3, for the
  // dictionary, the array and the 1.
  size_t count = 0;
  std::vector<const Json*> pending{&object};
  while (!pending.empty()) {
    const Json* value = pending.back();
    pending.pop_back();
    if (isAbsent(*value)) continue;
    ++count;
    if (value->is_structured()) {
      for (const auto& element : *value) pending.push_back(&element);
    }
  }
  return count;
}

Json KVJSONUtils::allKeysInObject(const Json& object) {
  // Made an array from the start, so a tree without keys, or a scalar, gives [] and not null.
  Json keys = Json::array();
  std::unordered_set<std::string> seen;
  std::vector<const Json*> pending{&object};
  while (!pending.empty()) {
    const Json* value = pending.back();
    pending.pop_back();
    if (!value->is_structured()) continue;
    if (value->is_object()) {
      for (auto it = value->begin(); it != value->end(); ++it) {
        // insert reports whether the key is new, so the set removes duplicates while the array
        // keeps the order. A dictionary lists all its own keys before its members are entered:
        // {"a":{"b":1},"c":{"a":2}} gives ["a","c","b"].
        if (seen.insert(it.key()).second) keys.push_back(it.key());
      }
    }
    // Reversed onto the stack, so members are visited in their order.
    for (auto it = value->rbegin(); it != value->rend(); ++it) pending.push_back(&*it);
  }
  return keys;
}

}  // namespace orvane
