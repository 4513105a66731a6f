#include "platform/base/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/Description.h"

namespace orvane::format_detail {

Arg Arg::boolean(bool value) {
  Arg a;
  a.kind = Kind::Bool;
  a.i = value ? 1 : 0;
  return a;
}

Arg Arg::character(char value) {
  Arg a;
  a.kind = Kind::Char;
  a.i = static_cast<unsigned char>(value);
  a.bytes = 1;
  return a;
}

Arg Arg::signedInt(int64_t value, int bytes) {
  Arg a;
  a.kind = Kind::Signed;
  a.i = value;
  a.bytes = bytes;
  return a;
}

Arg Arg::unsignedInt(uint64_t value, int bytes) {
  Arg a;
  a.kind = Kind::Unsigned;
  a.u = value;
  a.bytes = bytes;
  return a;
}

Arg Arg::floating(double value) {
  Arg a;
  a.kind = Kind::Double;
  a.d = value;
  return a;
}

Arg Arg::address(const void* value) {
  Arg a;
  a.kind = Kind::Pointer;
  a.pointer = value;
  return a;
}

Arg Arg::string(std::string_view value) {
  Arg a;
  a.text = std::string(value);
  return a;
}

Arg Arg::cString(const char* value) { return string(value ? value : "(null)"); }

Arg Arg::json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return boolean(value.get<bool>());
    case Json::value_t::number_integer:
      return signedInt(value.get<int64_t>(), 8);
    case Json::value_t::number_unsigned:
      return unsignedInt(value.get<uint64_t>(), 8);
    case Json::value_t::number_float:
      return floating(value.get<double>());
    default:
      return string(description(value));
  }
}

namespace {

// Widths and precisions beyond this come from bad input, not from a format someone wrote.
constexpr int kMaxWidth = 4096;

struct Spec {
  std::string flags;
  int width = 0;
  int precision = -1;
  bool leftAlign = false;
};

std::string hexAddress(const void* pointer) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
  return buffer;
}

std::string describe(const Arg& a) {
  switch (a.kind) {
    case Arg::Kind::Bool:
      return a.i ? "1" : "0";
    case Arg::Kind::Char:
      return std::string(1, static_cast<char>(a.i));
    case Arg::Kind::Signed:
      return std::to_string(a.i);
    case Arg::Kind::Unsigned:
      return std::to_string(a.u);
    case Arg::Kind::Double:
      return descriptionOfDouble(a.d);
    case Arg::Kind::Pointer:
      return hexAddress(a.pointer);
    case Arg::Kind::Text:
      break;
  }
  return a.text;
}

// The length of a UTF-8 sequence starting with `lead`; invalid bytes stand alone.
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

// Walks whole characters; returns the byte length of the longest prefix within `limit` units.
size_t prefixWithin(std::string_view text, size_t limit, bool utf16Units, size_t* units) {
  size_t at = 0, count = 0;
  while (at < text.size()) {
    size_t length =
        std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
    size_t cost = utf16Units ? (length == 4 ? 2 : 1) : length;
    if (count + cost > limit) break;
    at += length;
    count += cost;
  }
  if (units) *units = count;
  return at;
}

size_t measure(std::string_view text, bool utf16Units) {
  size_t units = 0;
  prefixWithin(text, SIZE_MAX, utf16Units, &units);
  return units;
}

void appendPadded(std::string& out, std::string_view text, const Spec& spec, bool utf16Units,
                  bool applyPrecision) {
  if (applyPrecision && spec.precision >= 0) {
    text = text.substr(0, prefixWithin(text, spec.precision, utf16Units, nullptr));
  }
  size_t length = measure(text, utf16Units);
  size_t padding =
      spec.width > 0 && length < static_cast<size_t>(spec.width) ? spec.width - length : 0;
  if (!spec.leftAlign) out.append(padding, ' ');
  out.append(text);
  if (spec.leftAlign) out.append(padding, ' ');
}

template <class Value>
void appendPrintf(std::string& out, const Spec& spec, const char* length, char conversion,
                  Value value) {
  std::string f = "%" + spec.flags;
  if (spec.width > 0) f += std::to_string(spec.width);
  if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
  f += length;
  f += conversion;
  char small[64];
  int needed = std::snprintf(small, sizeof small, f.c_str(), value);
  if (needed < 0) return;
  if (static_cast<size_t>(needed) < sizeof small) {
    out.append(small, needed);
    return;
  }
  std::string big(needed + 1, '\0');
  std::snprintf(big.data(), big.size(), f.c_str(), value);
  big.resize(needed);
  out += big;
}

bool isNumber(const Arg& a) { return a.kind != Arg::Kind::Text; }

// Toward zero, clamped to the range of the result.
int64_t toSigned(double d) {
  if (d <= -9223372036854775808.0) return INT64_MIN;
  if (d >= 9223372036854775808.0) return INT64_MAX;
  return static_cast<int64_t>(d);
}

uint64_t toUnsigned(double d) {
  if (d < 0) return static_cast<uint64_t>(toSigned(d));
  if (d >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(d);
}

uint64_t twosComplement(int64_t value, int bytes) {
  uint64_t bits = static_cast<uint64_t>(value);
  if (bytes >= 8) return bits;
  return bits & ((uint64_t{1} << (bytes * 8)) - 1);
}

void appendInteger(std::string& out, Spec spec, char conversion, const Arg& a) {
  if (!isNumber(a) || (a.kind == Arg::Kind::Double && !std::isfinite(a.d))) {
    appendPadded(out, describe(a), spec, false, false);
    return;
  }
  bool isSignedConversion = conversion == 'd' || conversion == 'i';
  // printf leaves '#' undefined for decimal conversions.
  if (isSignedConversion || conversion == 'u') std::erase(spec.flags, '#');
  switch (a.kind) {
    case Arg::Kind::Unsigned:
      appendPrintf(out, spec, "ll", isSignedConversion ? 'u' : conversion,
                   static_cast<unsigned long long>(a.u));
      return;
    case Arg::Kind::Pointer:
      appendPrintf(out, spec, "ll", isSignedConversion ? 'u' : conversion,
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.pointer)));
      return;
    case Arg::Kind::Double:
      if (isSignedConversion) {
        appendPrintf(out, spec, "ll", conversion, static_cast<long long>(toSigned(a.d)));
      } else {
        appendPrintf(out, spec, "ll", conversion, static_cast<unsigned long long>(toUnsigned(a.d)));
      }
      return;
    default:
      if (isSignedConversion) {
        appendPrintf(out, spec, "ll", conversion, static_cast<long long>(a.i));
      } else {
        appendPrintf(out, spec, "ll", conversion,
                     static_cast<unsigned long long>(twosComplement(a.i, a.bytes)));
      }
  }
}

void appendFloating(std::string& out, const Spec& spec, char conversion, const Arg& a) {
  double value = 0;
  switch (a.kind) {
    case Arg::Kind::Double:
      value = a.d;
      break;
    case Arg::Kind::Unsigned:
      value = static_cast<double>(a.u);
      break;
    case Arg::Kind::Bool:
    case Arg::Kind::Char:
    case Arg::Kind::Signed:
      value = static_cast<double>(a.i);
      break;
    default:
      appendPadded(out, describe(a), spec, false, false);
      return;
  }
  appendPrintf(out, spec, "", conversion, value);
}

void appendCodePoint(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendCharacter(std::string& out, const Spec& spec, const Arg& a) {
  std::string text;
  if (a.kind == Arg::Kind::Char) {
    text = std::string(1, static_cast<char>(a.i));
  } else if (a.kind == Arg::Kind::Signed) {
    appendCodePoint(text, a.i < 0 || a.i > 0x10FFFF ? 0xFFFD : static_cast<uint32_t>(a.i));
  } else if (a.kind == Arg::Kind::Unsigned) {
    appendCodePoint(text, a.u > 0x10FFFF ? 0xFFFD : static_cast<uint32_t>(a.u));
  } else {
    text = describe(a);
  }
  appendPadded(out, text, spec, false, false);
}

void appendPointer(std::string& out, const Spec& spec, const Arg& a) {
  appendPadded(out, a.kind == Arg::Kind::Pointer ? hexAddress(a.pointer) : describe(a), spec, false,
               false);
}

int readNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    value = std::min(value * 10 + (*p - '0'), kMaxWidth);
    ++p;
  }
  return value;
}

}  // namespace

std::string render(const char* fmt, std::span<const Arg> args) {
  std::string out;
  if (!fmt) return out;
  size_t nextArg = 0;
  auto take = [&](int position) -> const Arg* {
    size_t index = position > 0 ? static_cast<size_t>(position - 1) : nextArg++;
    return index < args.size() ? &args[index] : nullptr;
  };
  auto takeInt = [&]() -> std::optional<int64_t> {
    const Arg* a = take(0);
    if (!a || a->kind == Arg::Kind::Text || a->kind == Arg::Kind::Pointer) return std::nullopt;
    if (a->kind == Arg::Kind::Double) return toSigned(a->d);
    if (a->kind == Arg::Kind::Unsigned)
      return static_cast<int64_t>(std::min<uint64_t>(a->u, kMaxWidth));
    return a->i;
  };

  const char* p = fmt;
  while (*p) {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      size_t length = next ? static_cast<size_t>(next - p) : std::strlen(p);
      out.append(p, length);
      p += length;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    Spec spec;
    int position = 0;
    const char* digits = p;
    int number = readNumber(digits);
    if (digits != p && *digits == '$' && number > 0) {
      position = number;
      p = digits + 1;
    }
    while (*p && std::strchr("-+ #0", *p)) {
      if (*p == '-') spec.leftAlign = true;
      spec.flags += *p++;
    }
    if (*p == '*') {
      ++p;
      int64_t width = takeInt().value_or(0);
      if (width < 0) {
        spec.leftAlign = true;
        spec.flags += '-';
        width = -width;
      }
      spec.width = static_cast<int>(std::min<int64_t>(width, kMaxWidth));
    } else {
      spec.width = readNumber(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        int64_t precision = takeInt().value_or(-1);
        spec.precision =
            precision < 0 ? -1 : static_cast<int>(std::min<int64_t>(precision, kMaxWidth));
      } else {
        spec.precision = readNumber(p);
      }
    }
    while (*p && std::strchr("hlqzjtL", *p)) ++p;
    char conversion = *p;
    if (!conversion) {
      out.append(start, p);
      break;
    }
    ++p;
    if (!std::strchr("@diuxXocCsSpfFeEgGaAn", conversion)) {
      out.append(start, p);
      continue;
    }
    const Arg* a = take(position);
    if (!a) continue;
    switch (conversion) {
      case '@':
        appendPadded(out, describe(*a), spec, true, true);
        break;
      case 's':
      case 'S':
        appendPadded(out, describe(*a), spec, false, true);
        break;
      case 'c':
      case 'C':
        appendCharacter(out, spec, *a);
        break;
      case 'p':
        appendPointer(out, spec, *a);
        break;
      case 'n':
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        appendInteger(out, spec, conversion, *a);
        break;
      default:
        appendFloating(out, spec, conversion, *a);
    }
  }
  return out;
}

}  // namespace orvane::format_detail
