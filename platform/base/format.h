#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/Json.h"

namespace orvane {

namespace format_detail {

// One argument, reduced to what a conversion can ask of it. Anything without a number's kind is
// kept as its description.
struct Arg {
  enum class Kind { Bool, Char, Signed, Unsigned, Double, Pointer, Text };
  Kind kind = Kind::Text;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  int bytes = 8;  // the size of an integer argument, for %u and %x of negative values
  const void* pointer = nullptr;
  std::string text;

  static Arg boolean(bool value);
  static Arg character(char value);
  static Arg signedInt(int64_t value, int bytes);
  static Arg unsignedInt(uint64_t value, int bytes);
  static Arg floating(double value);
  static Arg address(const void* value);
  static Arg string(std::string_view value);
  static Arg cString(const char* value);  // null is "(null)"
  static Arg json(const Json& value);     // numbers and booleans keep their kind
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
Arg makeArg(const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Json>) {
    return Arg::json(value);
  } else if constexpr (IsOptional<U>::value) {
    return value ? makeArg(*value) : Arg::string("(null)");
  } else if constexpr (std::is_same_v<U, bool>) {
    return Arg::boolean(value);
  } else if constexpr (std::is_same_v<U, char>) {
    return Arg::character(value);
  } else if constexpr (std::is_enum_v<U>) {
    return makeArg(static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    return Arg::signedInt(value, sizeof(U));
  } else if constexpr (std::is_integral_v<U>) {
    return Arg::unsignedInt(value, sizeof(U));
  } else if constexpr (std::is_floating_point_v<U>) {
    return Arg::floating(static_cast<double>(value));
  } else if constexpr (std::is_null_pointer_v<U>) {
    return Arg::string("(null)");
  } else if constexpr (std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char> ||
                       std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    return Arg::cString(value);
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return Arg::string(value);
  } else if constexpr (requires { std::string(value.description()); }) {
    return Arg::string(value.description());
  } else if constexpr (std::is_pointer_v<U>) {
    return Arg::address(value);
  } else {
    return Arg::json(Json(value));
  }
}

std::string render(const char* fmt, std::span<const Arg> args);

}  // namespace format_detail

// printf-style formatting that inspects its arguments' types instead of trusting the format.
//
// Conversions: %@ (any value, by orvane::description; a bool is "1"/"0", an absent optional
// "(null)", a record with description() its description), %d %i %u %x %X %o %c, %f %F %e %E %g %G
// %a %A, %s, %p and %%, with flags (- + space # 0), width and precision (digits, or * taken from
// the arguments) and positions (%2$@). Length modifiers (hh h l ll q z j t L) are accepted and
// ignored: the argument's own type decides.
//
// Mismatches are rendered, never undefined:
//  - a number under another numeric conversion is converted (%d of 2.9 is "2", %f of 3 is
//    "3.000000"); %u, %x and %o show a negative integer as its two's complement in the
//    argument's own size, as printf does;
//  - a value without a number's kind (string, null, object, array, absent) under a numeric
//    conversion, %c or %p renders as its description, with width applied;
//  - a missing argument renders as nothing; extra arguments are ignored;
//  - an unknown conversion is copied as written; %n writes nothing.
// Widths and precisions count bytes for %s (a C string) and UTF-16 units for %@, as the original
// platform does; text is never cut inside a character.
template <class... Args>
std::string format(const char* fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return format_detail::render(fmt, {});
  } else {
    const format_detail::Arg converted[] = {format_detail::makeArg(args)...};
    return format_detail::render(fmt, converted);
  }
}

}  // namespace orvane
