#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "platform/base/Json.h"

namespace orvane {

// The one text form of a value, used by %@, signing strings and string conversions:
//   string   as it is
//   integer  decimal
//   double   integral values below 1e15 in magnitude as integers ("3", "-0"); others in the
//            shortest %g form that reads back to the same double ("0.1", "1e+15", "2.5e-07");
//            "nan", "inf", "-inf"
//   boolean  "1" / "0"
//   null     "<null>"
//   object, array  compact JSON, invalid UTF-8 replaced by U+FFFD
std::string description(const Json& value);

// An absent value is "(null)".
template <class T>
std::string description(const std::optional<T>& value) {
  if (!value) return "(null)";
  if constexpr (std::is_same_v<T, Json>) {
    return description(*value);
  } else {
    return description(Json(*value));
  }
}

// The text of a double alone, by the rule above.
std::string descriptionOfDouble(double value);

// Equality of values: object members regardless of order (recursively), arrays in order, numbers
// by value whatever their representation (1 and 1.0 are one number). A boolean is never a number.
bool sameJson(const Json& a, const Json& b);

}  // namespace orvane
