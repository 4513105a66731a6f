#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::strategy_parsing {

// The member readers the strategy records (the ad form and the game form) share. Every one reads
// outside data: a dictionary that is not an object reads as empty. Logs name the form by its
// prefix.
inline constexpr std::string_view kAdStrategyLog = "[AdStrategy]";
inline constexpr std::string_view kGameStrategyLog = "[GameStrategy]";

// The member, or null when missing or `dictionary` is not an object.
const Json* member(const Json& dictionary, std::string_view key);

// The member as received, whatever its kind (a present null included); none when missing.
std::optional<Json> receivedMember(const Json& dictionary, std::string_view key);

// The integer value of a text or number member; 0 when missing or of another kind. A member of
// another kind is logged as "<prefix> <key>类型异常: <value>" when `logMismatch` is set.
int64_t integerMember(const Json& dictionary, std::string_view key, bool logMismatch,
                      std::string_view logPrefix = kAdStrategyLog);

// A text member as it is, one of another kind as its text; "" when missing or null.
std::string messageMember(const Json& dictionary, std::string_view key);

// A number member as it is (a boolean counts as a number), a text member as its integer value;
// none for anything else.
std::optional<Json> numberMember(const Json& dictionary, std::string_view key);

// A number as it is, a text by the string-to-boolean rule; none for anything else.
std::optional<Json> booleanNumberMember(const Json& dictionary, std::string_view key);

// A value that must be a count: a number as it is, a text as its integer value, anything else 0.
Json countValue(const Json& value);

// Every member of `dictionary` not named in `named`, under its own key and in order, as
// received except those named in `counts`, which go through countValue; none when there is no
// such member.
std::optional<Json> otherMembers(const Json& dictionary,
                                 std::initializer_list<std::string_view> named,
                                 std::initializer_list<std::string_view> counts);

// A conditions record (the ad form's "ad_cond", the game form's "conditions") from its object:
// "cur_level" and "level_interval" through numberMember, "ad_mob_first" through
// booleanNumberMember, every other member in additionalConditions (see otherMembers).
template <class Conditions>
Conditions conditionsFromObject(const Json& dictionary,
                                std::initializer_list<std::string_view> counts) {
  Conditions conditions;
  conditions.cur_level = numberMember(dictionary, "cur_level");
  conditions.level_interval = numberMember(dictionary, "level_interval");
  conditions.ad_mob_first = booleanNumberMember(dictionary, "ad_mob_first");
  conditions.additionalConditions =
      otherMembers(dictionary, {"cur_level", "level_interval", "ad_mob_first"}, counts);
  return conditions;
}

// Logs "<prefix> <key>类型异常: <value>".
void logTypeMismatch(std::string_view key, const Json& value,
                     std::string_view logPrefix = kAdStrategyLog);

// Logs that the element at `index` of the member `key` was skipped.
void logSkippedElement(std::string_view key, int64_t index, const Json& element,
                       std::string_view logPrefix = kAdStrategyLog);

// The records of the objects of an array member, in order, through `parse` (a dictionary to an
// optional record); elements that are not objects, or do not parse, are skipped and logged. A
// member that is not an array is logged and gives none.
template <class Record, class Parse>
std::vector<Record> arrayMember(const Json& dictionary, std::string_view key, Parse parse,
                                std::string_view logPrefix = kAdStrategyLog) {
  std::vector<Record> records;
  const Json* array = member(dictionary, key);
  if (!array) return records;
  if (!array->is_array()) {
    logTypeMismatch(key, *array, logPrefix);
    return records;
  }
  int64_t index = 0;
  for (const Json& element : *array) {
    std::optional<Record> record;
    if (element.is_object()) record = parse(element);
    if (record) {
      records.push_back(std::move(*record));
    } else {
      logSkippedElement(key, index, element, logPrefix);
    }
    ++index;
  }
  return records;
}

}  // namespace orvane::strategy_parsing
