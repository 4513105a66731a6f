#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::strategy_parsing {

// The member readers the ad-strategy records share. Every one reads outside data: a dictionary
// that is not an object reads as empty.

// The member, or null when missing or `dictionary` is not an object.
const Json* member(const Json& dictionary, std::string_view key);

// The member as received, whatever its kind (a present null included); none when missing.
std::optional<Json> receivedMember(const Json& dictionary, std::string_view key);

// The integer value of a text or number member; 0 when missing or of another kind. A member of
// another kind is logged as "[AdStrategy] <key>类型异常: <value>" when `logMismatch` is set.
int64_t integerMember(const Json& dictionary, std::string_view key, bool logMismatch);

// A number member as it is (a boolean counts as a number), a text member as its integer value;
// none for anything else.
std::optional<Json> numberMember(const Json& dictionary, std::string_view key);

// A number as it is, a text by the string-to-boolean rule; none for anything else.
std::optional<Json> booleanNumberMember(const Json& dictionary, std::string_view key);

// Logs "[AdStrategy] <key>类型异常: <value>".
void logTypeMismatch(std::string_view key, const Json& value);

// Logs that the element at `index` of the member `key` was skipped.
void logSkippedElement(std::string_view key, int64_t index, const Json& element);

// The records of the objects of an array member, in order, through `parse` (a dictionary to an
// optional record); elements that are not objects, or do not parse, are skipped and logged. A
// member that is not an array is logged and gives none.
template <class Record, class Parse>
std::vector<Record> arrayMember(const Json& dictionary, std::string_view key, Parse parse) {
  std::vector<Record> records;
  const Json* array = member(dictionary, key);
  if (!array) return records;
  if (!array->is_array()) {
    logTypeMismatch(key, *array);
    return records;
  }
  int64_t index = 0;
  for (const Json& element : *array) {
    std::optional<Record> record;
    if (element.is_object()) record = parse(element);
    if (record) {
      records.push_back(std::move(*record));
    } else {
      logSkippedElement(key, index, element);
    }
    ++index;
  }
  return records;
}

}  // namespace orvane::strategy_parsing
