#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/JsonDepth.h"

namespace orvane {

// Class operations over JSON values: conversion between values, JSON text and UTF-8 data,
// validity tests, typed getters that fall back to a default, dotted key paths, a deep merge and
// measures of a tree. Stateless. Errors are logged at ERROR under the ERROR tag and give none.
//
// Only a dictionary or an array is accepted at the top level, for writing and for parsing. A
// discarded Json counts as no object. Writing refuses NaN and infinities; nesting deeper than
// kMaxDepth containers is refused both ways, so that no tree from outside can exhaust the stack.
class KVJSONUtils {
 public:
  static constexpr size_t kMaxDepth = kMaxJsonDepth;

  // Conversion. Data is UTF-8 bytes in a std::string; pretty printing indents by 2 spaces.
  static std::optional<std::string> jsonStringFromObject(
      const Json& object, bool prettyPrint);  // jsonStringFromObject:prettyPrint:
  static std::optional<std::string> jsonStringFromObject(const Json& object);
  static std::optional<std::string> jsonDataFromObject(
      const Json& object, bool prettyPrint);  // jsonDataFromObject:prettyPrint:
  static std::optional<std::string> jsonDataFromObject(const Json& object);
  // None for empty data (silently) or data that does not parse (logged).
  static std::optional<Json> objectFromJSONData(std::string_view data);
  static std::optional<Json> objectFromJSONString(std::string_view text);
  // The platform parser's error for text that is not JSON.
  static Error unreadableJSONError();
  static std::optional<std::string> prettyJSONString(std::string_view text);
  static std::optional<std::string> minifyJSONString(std::string_view text);

  // Validity; nothing is logged.
  static bool isValidJSONString(std::string_view text);
  static bool isValidJSONData(std::string_view data);
  static bool isValidJSONObject(const Json& object);

  // Typed getters: a dictionary that is not an object, a missing key or an unusable value gives
  // the default. Text numbers are read with the POSIX rules whatever the device's locale (an
  // optional sign, digits, an optional fraction and exponent, surrounding white space), since
  // data from servers and files does not depend on the player's language.
  // A string as it is; a number or boolean as its description; null → default; else description.
  static std::optional<std::string> safeStringFromDictionary(
      const Json& dictionary, std::string_view key,
      std::optional<std::string> defaultValue);  // safeStringFromDictionary:forKey:defaultValue:
  static std::optional<std::string> safeStringFromDictionary(
      const Json& dictionary, std::string_view key);  // safeStringFromDictionary:forKey:
  // A number (or boolean) as it is; a string that reads as a number gives that number (an
  // integer when it has no fraction or exponent and fits 64 bits, else a double).
  static std::optional<Json> safeNumberFromDictionary(
      const Json& dictionary, std::string_view key,
      std::optional<Json> defaultValue);  // safeNumberFromDictionary:forKey:defaultValue:
  static std::optional<Json> safeNumberFromDictionary(
      const Json& dictionary, std::string_view key);  // safeNumberFromDictionary:forKey:
  // Fraction dropped; a double beyond the 64-bit range saturates, NaN gives 0.
  static int64_t safeIntegerFromDictionary(
      const Json& dictionary, std::string_view key,
      int64_t defaultValue);  // safeIntegerFromDictionary:forKey:defaultValue:
  static int64_t safeIntegerFromDictionary(const Json& dictionary,
                                           std::string_view key);  // default 0
  static double safeDoubleFromDictionary(
      const Json& dictionary, std::string_view key,
      double defaultValue);  // safeDoubleFromDictionary:forKey:defaultValue:
  static double safeDoubleFromDictionary(const Json& dictionary,
                                         std::string_view key);  // default 0.0
  // A number → non-zero; a string → whether, lower-cased, it is "true", "yes" or "1".
  static bool safeBoolFromDictionary(
      const Json& dictionary, std::string_view key,
      bool defaultValue);  // safeBoolFromDictionary:forKey:defaultValue:
  static bool safeBoolFromDictionary(const Json& dictionary,
                                     std::string_view key);  // default false
  static std::optional<Json> safeArrayFromDictionary(
      const Json& dictionary, std::string_view key,
      std::optional<Json> defaultValue);  // safeArrayFromDictionary:forKey:defaultValue:
  static std::optional<Json> safeArrayFromDictionary(
      const Json& dictionary, std::string_view key);  // safeArrayFromDictionary:forKey:
  static std::optional<Json> safeDictionaryFromDictionary(
      const Json& dictionary, std::string_view key,
      std::optional<Json> defaultValue);  // safeDictionaryFromDictionary:forKey:defaultValue:
  static std::optional<Json> safeDictionaryFromDictionary(
      const Json& dictionary, std::string_view key);  // safeDictionaryFromDictionary:forKey:

  // Strict readers, for members whose kind is fixed: a kind other than the one asked for is none.
  // The member (null when `dictionary` is not a dictionary or has no such key); a member that is a
  // string; a member that is a string or a number, the number as its description.
  static const Json* member(const Json& dictionary, std::string_view key);
  static std::optional<std::string> stringMember(const Json& dictionary, std::string_view key);
  static std::optional<std::string> textMember(const Json& dictionary, std::string_view key);

  // Paths are split at every "." (no escaping). Reading steps into dictionaries by key and into
  // arrays by index (a component that is not a number is index 0); a null or missing step gives
  // none.
  static std::optional<Json> valueAtPath(std::string_view path,
                                         const Json& object);  // valueAtPath:inObject:
  // Writes through dictionaries only, making missing or null levels; none stores null. False
  // when `object` is not a dictionary or a level on the way is another kind of value (levels
  // made before that stay).
  static bool setValue(const std::optional<Json>& value, std::string_view path,
                       Json& object);  // setValue:atPath:inMutableObject:

  // The second wins at every level; dictionaries under one key merge, anything else is replaced.
  // A side that is not a dictionary counts as absent: the other is given as it is.
  static Json mergeDictionary(const Json& first,
                              const Json& second);  // mergeDictionary:withDictionary:

  // 0 for null or no object, 1 for a scalar or an empty container, else 1 + the deepest member.
  static size_t jsonDepth(const Json& object);
  // 0 for null or no object, 1 for a scalar, else 1 + the counts of the members.
  static size_t jsonObjectCount(const Json& object);
  // Every dictionary key in the tree, once each, as an array of strings in first-seen order.
  static Json allKeysInObject(const Json& object);
};

}  // namespace orvane
