/*
 * Turns JSON values into display text and compares them by value. In text, a string stands bare, a
 * boolean is 1 or 0, and containers become compact JSON. Comparison treats numbers as equal across
 * their storage kinds, so 1, unsigned 1 and 1.0 match even deep inside containers. It converts the
 * double to an integer and not the reverse, because above 2^53 neighbouring integers can round to
 * the same double.
 */
#include "platform/base/Description.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orvane {

namespace {

// Below this magnitude every integral double is exact and short enough to print in full.
constexpr double kIntegralLimit = 1e15;

std::string shortestRoundTrip(double value) {
  char buffer[40];
  // Adds digits until the text reads back as the same double; 17 are enough for any finite one.
  // 0.1 is done at the first digit, while 1.0/3 needs 16.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

// Integral doubles of any magnitude, compared exactly with a 64-bit integer.
bool sameIntegerAndDouble(int64_t i, double d) {
  if (!std::isfinite(d) || std::trunc(d) != d) return false;
  // Checked before the cast, which is undefined for values out of range. -2^63 is allowed as it is
  // a valid int64_t, but 2^63 is one past the largest, hence >= on the upper side.
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  return static_cast<int64_t>(d) == i;
}

bool sameUnsignedAndDouble(uint64_t u, double d) {
  if (!std::isfinite(d) || std::trunc(d) != d) return false;
  if (d < 0 || d >= 18446744073709551616.0) return false;
  return static_cast<uint64_t>(d) == u;
}

bool sameIntegerAndUnsigned(int64_t i, uint64_t u) {
  // The sign is tested first, since -1 cast to uint64_t would equal 18446744073709551615.
  return i >= 0 && static_cast<uint64_t>(i) == u;
}

bool sameNumber(const Json& a, const Json& b) {
  using T = Json::value_t;
  auto ta = a.type(), tb = b.type();
  if (ta == T::number_float && tb == T::number_float) {
    // Ordinary floating-point equality: NaN differs from itself, and 0.0 equals -0.0.
    return a.get<double>() == b.get<double>();
  }
  if (ta == T::number_float || tb == T::number_float) {
    const Json& f = ta == T::number_float ? a : b;
    const Json& other = ta == T::number_float ? b : a;
    double d = f.get<double>();
    return other.is_number_unsigned() ? sameUnsignedAndDouble(other.get<uint64_t>(), d)
                                      : sameIntegerAndDouble(other.get<int64_t>(), d);
  }
  if (ta == T::number_unsigned && tb == T::number_unsigned) {
    return a.get<uint64_t>() == b.get<uint64_t>();
  }
  if (ta == T::number_integer && tb == T::number_integer) {
    return a.get<int64_t>() == b.get<int64_t>();
  }
  // One signed and one unsigned value remain here; this sorts out which is which.
  const Json& s = ta == T::number_integer ? a : b;
  const Json& u = ta == T::number_integer ? b : a;
  return sameIntegerAndUnsigned(s.get<int64_t>(), u.get<uint64_t>());
}

}  // namespace

std::string descriptionOfDouble(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // 3.0 prints as "3" and -0.0 as "-0"; 1e15 is already past the limit and becomes "1e+15".
  if (std::trunc(value) == value && std::fabs(value) < kIntegralLimit) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  return shortestRoundTrip(value);
}

std::string description(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get_ref<const std::string&>();
    case Json::value_t::number_integer:
      return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float:
      return descriptionOfDouble(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? "1" : "0";
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "<null>";
    default:
      // Arrays, objects and binary values, on a single line with non-ASCII characters left as they
      // are. The replace handler substitutes invalid UTF-8, for which dump would otherwise throw.
      return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

bool sameJson(const Json& a, const Json& b) {
  // Comes before the type check, which would tell 1 and 1.0 apart.
  if (a.is_number() && b.is_number()) return sameNumber(a, b);
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // Member order does not matter. With equal sizes and unique keys, finding every member of `a`
    // in `b` also rules out extra ones in `b`.
    for (auto member = a.begin(); member != a.end(); ++member) {
      auto it = b.find(member.key());
      if (it == b.end() || !sameJson(*member, *it)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!sameJson(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace orvane
